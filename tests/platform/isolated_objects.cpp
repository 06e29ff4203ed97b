#include "isolated_objects.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "platform/object_name.h"
#include "tests/support/helper_program.h"

void IsolatedObjectsTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  }
  prefix_ = "vt" + std::to_string(getpid()) + "-" + name;
  setenv(platform::kObjectPrefixVariable, prefix_.c_str(), 1);
}

void IsolatedObjectsTest::TearDown() {
  EXPECT_EQ(ObjectFiles(), std::vector<std::string>()) << "objects left behind";
  unsetenv(platform::kObjectPrefixVariable);
}

std::vector<std::string> IsolatedObjectsTest::ObjectFiles() const {
  std::vector<std::string> files;
  DIR* dir = opendir("/dev/shm");
  if (dir == nullptr) return files;
  const std::string marker = "." + prefix_ + ".";
  while (const dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    if (!file.starts_with("vostrel.") || file.find(marker) == std::string::npos) continue;
    // A file that nobody holds is what a killed holder leaves: no open or probe finds it any more. Tidy
    // it away; only a held file is an object that still exists.
    const std::string path = "/dev/shm/" + file;
    // O_NONBLOCK: a FIFO that a test left under the name must not keep us waiting for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      unlink(path.c_str());
    } else {
      files.push_back(file);
    }
    if (fd >= 0) close(fd);
  }
  closedir(dir);
  return files;
}

std::string PlatformHelper() { return HelperProgram(VOSTREL_PLATFORM_HELPER); }
