// The tester started where no display can be had ends with one line that says so and exit code 1, never
// with the toolkit's abort.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/helper_program.h"

namespace vostrel {

namespace {

// Sets or unsets an environment variable for the children started while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(TesterWithoutDisplay, EndsWithOneLineAndExitCodeOne) {
  const struct {
    const char* name;
    const char* platform;
    const char* display;
  } cases[] = {
      {"no display named, default platform", nullptr, nullptr},
      {"no display named, X11 asked for", "xcb", nullptr},
      {"no display named, Wayland or X11 asked for", "wayland;xcb", nullptr},
      {"a display without a server", nullptr, ":987"},
      {"a display without a server, X11 asked for", "xcb", ":987"},
  };
  for (const auto& c : cases) {
    const ScopedVariable platform("QT_QPA_PLATFORM", c.platform);
    const ScopedVariable display("DISPLAY", c.display);
    const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
    platform::ChildProcess tester;
    ASSERT_TRUE(tester.Start(HelperProgram(VOSTREL_TESTER), {},
                             platform::ChildStreams{.pipe_input = false, .error_to_output = true}));
    std::string output;
    std::string line;
    while (tester.ReadLine(line)) output += line + "\n";
    tester.KillHard();  // one that waits for something is ended here, and fails below
    EXPECT_EQ(tester.Wait(), 1) << c.name << ":\n" << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.name << ":\n" << output;
    EXPECT_TRUE(output.starts_with("vostrelntester: no display found (DISPLAY=")) << c.name << ":\n" << output;
    EXPECT_NE(output.find("WAYLAND_DISPLAY="), std::string::npos) << c.name;
    // The advice runs the program as it was started, wherever that is; an installed tester knows no source tree.
    EXPECT_TRUE(output.ends_with("; run it on a virtual display: xvfb-run " + HelperProgram(VOSTREL_TESTER) + "\n"))
        << c.name << ":\n"
        << output;
    EXPECT_EQ(output.find("scripts/"), std::string::npos) << c.name;
  }
}

}  // namespace

}  // namespace vostrel
