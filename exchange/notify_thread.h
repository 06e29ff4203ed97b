#pragma once
// The thread that turns the driver's update notices into commands for the dialog.
//
// It waits, without time-out and without using CPU, on its own stop event and on the named event
// "Tapix4GetUserData" (creating that event as manual-reset if the driver has not yet). Each time the
// notice is signalled it resets it, then posts kUserDataUpdatedCommand through the dialog's CommandPoster:
// notices that arrive before the reset merge into one command, one after the reset causes one more.

#include <memory>
#include <thread>

#include "exchange/command_poster.h"
#include "platform/event.h"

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

 private:
  void Stop();
  void Run();

  CommandPoster* const dialog_;
  platform::Event stop_event_;
  std::thread thread_;
};
