// Private process spaces on Linux: a PID namespace with its own /proc (unshare --pid --mount-proc), so
// that the companion check, which reads /proc, sees the test's processes only.
#include "tests/support/private_processes.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/companion_control.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr const char* kApartVariable = "VOSTREL_TEST_PROCESS_SPACE";

// Runs `argv` and returns its exit status, -1 when it could not run or did not exit.
int RunToEnd(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool RanInPrivateProcessSpace() {
  if (std::getenv(kApartVariable) != nullptr || geteuid() != 0) return false;
  // A system (or container) that refuses the namespace: the test runs here.
  if (RunToEnd({"unshare", "--pid", "--fork", "--mount-proc", "true"}) != 0) return false;
  char self[PATH_MAX] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return false;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  setenv(kApartVariable, "1", 1);
  const int status = RunToEnd(
      {"unshare", "--pid", "--fork", "--mount-proc", std::string(self, static_cast<std::size_t>(length)), filter});
  unsetenv(kApartVariable);
  EXPECT_EQ(status, 0) << "the test failed in its private PID namespace (its output is above)";
  return true;
}

std::string ForeignProcessNote(std::u16string_view exe_name) {
  const int pid = FindProcessInConsoleSession(exe_name, platform::SystemProcessServices());
  if (pid == 0) return {};
  return "a " + WideToUtf8(exe_name) + " that is not this test's runs (pid " + std::to_string(pid) +
         "); run the tests as root to give them a PID namespace of their own";
}

}  // namespace vostrel
