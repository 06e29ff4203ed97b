#pragma once

namespace vostrel {
// Delivery of a command number to a window's thread from any other thread.
//
// The notification thread posts through this; the dialog framework implements it. A post after the window
// is gone is dropped, never delivered to a destroyed object.

class CommandPoster {
 public:
  virtual ~CommandPoster() = default;
  // Queues `command_id` for the window's own thread and returns at once. Safe from any thread. Returns
  // false when the command was dropped because the window no longer exists.
  virtual bool PostCommand(int command_id) = 0;
};

}  // namespace vostrel
