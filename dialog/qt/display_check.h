#pragma once

namespace vostrel {
// A tester started where no display can be had (over SSH without DISPLAY, say) must end with one line that
// says so, not with the toolkit's abort and a core dump.

// True when the window system Qt will choose (QT_QPA_PLATFORM, unset meaning the default) needs a display
// server and neither DISPLAY nor WAYLAND_DISPLAY names one.
bool DisplayMissing();

// Writes the one line to standard error: no display found, and the command that runs the program on a
// virtual one (xvfb-run and the program as it was started).
void ReportNoDisplay(const char* program_path);

// While it lives, a fatal message of Qt (a display that is named but cannot be reached leaves Qt without a
// platform plugin) ends the process with ReportNoDisplay's line and exit code 1 instead of an abort. Qt's
// other messages meanwhile are held back and written once the application object stands, so that a
// failing start prints that one line only.
class DisplayFailureGuard {
 public:
  explicit DisplayFailureGuard(const char* program_path);
  ~DisplayFailureGuard();
  DisplayFailureGuard(const DisplayFailureGuard&) = delete;
  DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};

}  // namespace vostrel
