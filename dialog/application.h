#pragma once

namespace vostrel {
// The application object: sets up the window system and runs the program's start-up hook.

class Application {
 public:
  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application() = default;

  // The start-up hook. True to run the application's own event loop afterwards, false to end the process.
  virtual bool InitInstance() = 0;
};

// Sets up the window system, calls app.InitInstance() and, when it returns true, runs the event loop until
// the last window closes. Only the program's path is passed to the window system, never the command line.
// Returns the process's exit code.
int RunApplication(Application& app, const char* program_path);

}  // namespace vostrel
