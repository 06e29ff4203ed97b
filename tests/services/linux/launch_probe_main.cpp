// Started by the program-launch tests: writes what it was given (arguments, folder, environment,
// inherited descriptor, niceness, whether its output is the null device) into the file that VOSTREL_PROBE_OUT names,
// then ends.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** /*argv*/) {
  const char* out = std::getenv("VOSTREL_PROBE_OUT");
  if (out == nullptr) return 2;
  char cwd[4096] = "";
  if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  const char* token = std::getenv("VOSTREL_PROBE_TOKEN");
  const char* fd_text = std::getenv("VOSTREL_PROBE_FD");
  const bool fd_open = fd_text != nullptr && fcntl(std::atoi(fd_text), F_GETFD) != -1;
  // Whether standard output is the null device: a program started for a script must not hold its output.
  struct stat out_info {
  }, null_info{};
  const bool stdout_null = fstat(1, &out_info) == 0 && stat("/dev/null", &null_info) == 0 &&
                           S_ISCHR(out_info.st_mode) && out_info.st_rdev == null_info.st_rdev;
  errno = 0;
  const int nice_value = getpriority(PRIO_PROCESS, 0);

  // Written to a side file and renamed, so that the test never reads half a file.
  const std::string partial = std::string(out) + ".part";
  FILE* file = std::fopen(partial.c_str(), "w");
  if (file == nullptr) return 3;
  std::fprintf(file, "argc=%d\ncwd=%s\ntoken=%s\nfd_open=%d\nnice=%d\nstdout_null=%d\n", argc, cwd,
               token != nullptr ? token : "", fd_open ? 1 : 0, nice_value, stdout_null ? 1 : 0);
  std::fclose(file);
  return std::rename(partial.c_str(), out) == 0 ? 0 : 4;
}
