#pragma once
// The message loops that run the framework's dialogs: the modal loop, the application's loop and the test
// driver's loop all hand each message to DispatchLoopMessage, so that keys reach a dialog the same way
// whichever loop runs.

#include <windows.h>

#include <functional>

namespace vostrel {

// Marks a window as one of the framework's dialogs (a window property).
void MarkFrameworkDialog(HWND dialog);
void UnmarkFrameworkDialog(HWND dialog);

// Enter goes to the dialog as IDOK wherever the focus is, also in a multi-line edit field (Ctrl+Enter there
// starts a new line instead), except on a focused push button, which it presses; everything else goes through the
// dialog manager (IsDialogMessageW) for the framework's dialogs, and is translated and dispatched as usual for other
// windows.
void DispatchLoopMessage(MSG& message);

// GetMessageW for the framework's loops: a timer that is due comes first. The system makes WM_TIMER only
// when no posted message waits, so a thread that posts commands as fast as they are handled (a storm of
// update notices) would otherwise stop every timer.
BOOL GetLoopMessage(MSG& message);

// Handles the messages queued now, and those they queue, and returns once none is left or, after a
// message, `stop` (when given) holds: a thread that posts commands as fast as they are handled keeps the
// queue from ever being empty. False when WM_QUIT came (it is posted again for the outer loop).
bool DispatchPendingMessages(const std::function<bool()>& stop = nullptr);

// The application's loop: runs until WM_QUIT, which comes when the last visible dialog of the framework is
// hidden or destroyed. Returns the exit code that WM_QUIT carries.
int RunApplicationLoop();

// Called by a dialog when it was hidden or is being destroyed: ends the application's loop (if it runs)
// once no other dialog of the framework is visible.
void OnFrameworkDialogClosed(HWND dialog);

}  // namespace vostrel
