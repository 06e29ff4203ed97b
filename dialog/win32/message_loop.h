#pragma once
// The message loops that run the framework's dialogs: the modal loop, the application's loop and the test
// driver's loop all hand each message to DispatchLoopMessage, so that keys reach a dialog the same way
// whichever loop runs.

#include <windows.h>

// Marks a window as one of the framework's dialogs (a window property).
void MarkFrameworkDialog(HWND dialog);
void UnmarkFrameworkDialog(HWND dialog);

// Enter goes to the dialog as IDOK wherever the focus is, also in a multi-line edit field (Ctrl+Enter there
// starts a new line instead); everything else goes through the dialog manager (IsDialogMessageW) for the
// framework's dialogs, and is translated and dispatched as usual for other windows.
void DispatchLoopMessage(MSG& message);

// Handles the messages queued now and returns. False when WM_QUIT came (it is posted again for the
// outer loop).
bool DispatchPendingMessages();

// The application's loop: runs until WM_QUIT, which comes when the last visible dialog of the framework is
// hidden or destroyed. Returns the exit code that WM_QUIT carries.
int RunApplicationLoop();

// Called by a dialog when it was hidden or is being destroyed: ends the application's loop (if it runs)
// once no other dialog of the framework is visible.
void OnFrameworkDialogClosed(HWND dialog);
