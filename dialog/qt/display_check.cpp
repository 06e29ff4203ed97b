#include "dialog/qt/display_check.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QtGlobal>

namespace vostrel {

namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Each entry of the list Qt tries ("xcb", "wayland;xcb", "offscreen", with ':' options) needs a server.
bool PlatformNeedsDisplay(std::string_view platforms) {
  if (platforms.empty()) return true;
  while (!platforms.empty()) {
    const std::size_t end = platforms.find(';');
    const std::string_view entry = platforms.substr(0, end);
    if (!entry.starts_with("xcb") && !entry.starts_with("wayland")) return false;
    platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
  }
  return true;
}

// The guard's state; Qt calls the handler on any thread.
std::mutex g_mutex;
const char* g_program = nullptr;
std::vector<std::string> g_held;
QtMessageHandler g_previous = nullptr;

void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    ReportNoDisplay(g_program);
    std::_Exit(1);
  }
  const std::lock_guard lock(g_mutex);
  g_held.push_back(qFormatLogMessage(type, context, message).toStdString());
}

}  // namespace

bool DisplayMissing() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return PlatformNeedsDisplay(platform != nullptr ? platform : "") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
}

void ReportNoDisplay(const char* program_path) {
  // The advice names the command as it was given, so that it works from where the user is: the installed
  // command as a bare name, a build tree's program by its path. Quoted for the shell when it needs that.
  const std::string command = program_path != nullptr && *program_path != '\0' ? program_path : "vostrelntester";
  const std::string program = command.substr(command.rfind('/') + 1);
  std::string quoted = command;
  if (command.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./+-") !=
      std::string::npos) {
    quoted = "'";
    for (const char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::fprintf(stderr,
               "%s: no display found (DISPLAY=%s, WAYLAND_DISPLAY=%s); run it on a virtual display: xvfb-run %s\n",
               program.c_str(), display != nullptr ? display : "(unset)", wayland != nullptr ? wayland : "(unset)",
               quoted.c_str());
}

DisplayFailureGuard::DisplayFailureGuard(const char* program_path) {
  g_program = program_path;
  g_previous = qInstallMessageHandler(HoldOrEnd);
}

DisplayFailureGuard::~DisplayFailureGuard() {
  qInstallMessageHandler(g_previous);
  std::vector<std::string> held;
  {
    const std::lock_guard lock(g_mutex);
    held.swap(g_held);
  }
  for (const std::string& line : held) std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace vostrel
