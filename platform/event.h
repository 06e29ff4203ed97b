#pragma once
// Events: unnamed ones for one process, and named ones shared by every process that opens the name.
//
// An event is signalled or not. Set signals it; Reset clears it. A manual-reset event stays signalled
// until reset and releases every waiter; an automatic-reset event releases exactly one waiter per Set and
// is clear again once it has. Setting a signalled event changes nothing. Waiting is in platform/wait.h.
//
// A named event exists exactly while some process holds an Event of it; a process that ends, however it
// ends, lets go of its events. Names follow platform/object_name.h.

#include <memory>
#include <string_view>

#include "platform/error.h"

namespace vostrel::platform {

enum class ResetMode { kManual, kAutomatic };

// Who may open a named event that this process creates (an event that exists already keeps its own list).
enum class EventAccess {
  // The creating account, and the system's own account and administrators where the system has them.
  kOwner,
  // Also the accounts the system runs its services under (on Windows NetworkService and LocalService), with
  // the rights their own create-or-open of the event asks for, and every other account with the rights to
  // wait on it, set it and reset it, but not to change who may: for an event that the driver's service must
  // open after we created it and that every user's programs wait on. Where every program of the exchange
  // runs under the user's own account, the same as kOwner.
  kEveryAccount,
};

// What a process does with an event it opens. The open asks for the rights of that use alone, so that an
// event whose list grants just those (a service's events often let users only set them) still opens.
enum class EventUse {
  // Set and Reset only: waits, PeekSignaled and mode() do not tell anything about such an event.
  kSetOrReset,
  // Waits only: Set and Reset fail, and the mode reads as automatic.
  kWait,
  // Everything: set, reset, wait, and a look at the state where the system grants it.
  kAll,
};

class Event {
 public:
  // Backend state, shared with the wait functions of the same backend.
  struct Native;

  Event() noexcept;
  Event(Event&& other) noexcept;
  Event& operator=(Event&& other) noexcept;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event();

  // A new event of this process only.
  static Event CreateUnnamed(ResetMode mode, bool signaled, Error* error = nullptr);

  // Creates the named event with `mode` and initial state `signaled`, or opens the existing one, which
  // keeps its own mode and state (the two arguments then have no effect). `existed`, when given, tells
  // which of the two happened.
  static Event CreateOrOpen(std::u16string_view name, ResetMode mode, bool signaled, bool* existed = nullptr,
                            Error* error = nullptr);
  // The same, with `access` for an event it creates (the one above: EventAccess::kOwner).
  static Event CreateOrOpen(std::u16string_view name, ResetMode mode, bool signaled, EventAccess access,
                            bool* existed = nullptr, Error* error = nullptr);

  // Opens the existing named event for `use`; fails with Error::kNotFound, creating nothing, when there is
  // none.
  static Event Open(std::u16string_view name, EventUse use, Error* error = nullptr);
  // The same for EventUse::kAll.
  static Event Open(std::u16string_view name, Error* error = nullptr);

  bool IsValid() const { return native_ != nullptr; }

  // Signals the event. False on an invalid event.
  bool Set();
  // Clears the event. False on an invalid event.
  bool Reset();

  // The event's reset mode; kAutomatic for an invalid event.
  ResetMode mode() const;
  // Tells through `signaled` whether the event is signalled, without consuming a Set. False, telling
  // nothing, when the backend cannot look without consuming it (an automatic-reset event on systems whose
  // only look is a wait) or the event is invalid.
  bool PeekSignaled(bool& signaled) const;

  // False when this named event is no longer the object under its name: its name was removed from outside
  // while the event was held (a clean-up by hand after a crash), so that a new creator makes another event
  // under it and Sets on the name no longer reach this one. A long-lived holder then opens the name again.
  // True otherwise: also for an unnamed or invalid event, and where a held object keeps its name (Windows).
  bool IsStillNamed() const;

  // Lets go of the event. Closing an invalid event does nothing.
  void Close();

  Native* native() const { return native_.get(); }

 private:
  std::unique_ptr<Native> native_;
};

}  // namespace vostrel::platform
