#pragma once
// The thread that turns the driver's update notices into commands for the dialog.
//
// It waits, without using CPU, on its own stop event and on the named event
// "Tapix4GetUserData" (creating that event as manual-reset if the driver has not yet). Each time the
// notice is signalled it resets it, then posts kUserDataUpdatedCommand through the dialog's CommandPoster:
// notices that arrive before the reset merge into one command, one after the reset causes one more.
//
// Once a second it checks that the event it holds is still the one under the name: after the name was
// removed from outside (a clean-up by hand after a crash) a restarted driver signals a new event, so the
// thread opens the name again and posts one command for what it may have missed. While it cannot get the
// event at all it tries again once a second, and NoticeError tells why.

#include <atomic>
#include <memory>
#include <thread>

#include "exchange/command_poster.h"
#include "platform/error.h"
#include "platform/event.h"

namespace vostrel {

class VostrelN3NotiyThread {
 public:
  // `dialog` receives the commands; it must outlive the thread (StopAndDelete ends the thread first).
  explicit VostrelN3NotiyThread(CommandPoster* dialog);
  VostrelN3NotiyThread(const VostrelN3NotiyThread&) = delete;
  VostrelN3NotiyThread& operator=(const VostrelN3NotiyThread&) = delete;
  // Stops and joins a thread that is still running.
  ~VostrelN3NotiyThread();

  // Starts the thread. True when it runs: false when its stop event or the thread itself could not be made
  // (no memory, no address space for a stack); a later call then tries again. Once the thread runs,
  // later calls do nothing and return true.
  bool Start();

  // Stops the thread, waits for it to end and deletes the object, leaving `thread` null. Returns promptly,
  // also while notices keep arriving. Does nothing when `thread` is null.
  static void StopAndDelete(std::unique_ptr<VostrelN3NotiyThread>& thread);

  // Why the thread holds no notice event now (it then hears no notices), or platform::Error::kNone while
  // it holds one or has not tried yet. May be called from any thread.
  platform::Error NoticeError() const { return notice_error_.load(); }

 private:
  void Stop();
  void Run();

  CommandPoster* const dialog_;
  platform::Event stop_event_;
  std::atomic<platform::Error> notice_error_{platform::Error::kNone};
  std::thread thread_;
};

}  // namespace vostrel
