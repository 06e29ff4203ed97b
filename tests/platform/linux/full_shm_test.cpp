// A full /dev/shm: creating or opening an object fails with kOutOfResources; no process ever dies of SIGBUS
// by touching a page of a mapping that tmpfs cannot give. Each case runs in a child process of its own, in a
// private mount name space with a tiny tmpfs over /dev/shm.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "platform/event.h"
#include "platform/linux/event_native.h"
#include "platform/linux/object_path.h"
#include "platform/shared_segment.h"
#include "tests/support/isolated_objects.h"

namespace vostrel {

namespace {

using platform::Error;
using platform::linux_backend::ObjectKind;
using platform::linux_backend::ObjectPath;

constexpr char16_t kFullName[] = u"Global\\Full";
constexpr std::size_t kSegmentSize = std::size_t{64} * 1024;

// Exit codes of a case's child besides 0 (as expected).
constexpr int kNoNamespace = 90;  // no private mount name space or tmpfs for it
constexpr int kSetupFailed = 91;
constexpr int kWrongError = 100;  // + the Error it got
constexpr int kSucceeded = 120;   // succeeded, and every mapped page could be touched

// What stands under the name before /dev/shm fills up.
enum class Leftover { kNothing, kSparseSegment, kSparseEvent };

struct FullCase {
  const char* what;
  Leftover leftover;
  // The operation may also succeed, when every page it maps can then be touched.
  bool may_succeed;
  // Runs the operation and touches every page it maps; returns the error, kNone when it succeeded.
  Error (*run)();
};

// Touches every page, as the driver and the tester do when they first read and write a segment.
void TouchAll(void* data, std::size_t size) {
  auto* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; i += 4096) bytes[i] = static_cast<unsigned char>(bytes[i] + 1);
}

Error CreateOrOpenSegment() {
  Error error = Error::kNone;
  platform::SharedSegment segment = platform::SharedSegment::CreateOrOpen(kFullName, kSegmentSize, nullptr, &error);
  if (!segment.IsValid()) return error;
  TouchAll(segment.data(), segment.size());
  return Error::kNone;
}

Error CreateOrOpenEvent() {
  Error error = Error::kNone;
  platform::Event event =
      platform::Event::CreateOrOpen(kFullName, platform::ResetMode::kManual, false, nullptr, &error);
  if (!event.IsValid()) return error;
  event.Set();
  return Error::kNone;
}

Error OpenEvent() {
  Error error = Error::kNone;
  platform::Event event = platform::Event::Open(kFullName, &error);
  if (!event.IsValid()) return error;
  event.Set();
  return Error::kNone;
}

// A file of this account's under the name, sized but never written, held as a live object.
bool PlantSparse(ObjectKind kind, off_t size) {
  const int fd = open(ObjectPath(kind, kFullName).c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
  // The descriptor stays open: its shared lock makes the file a live object until the child ends.
  return fd >= 0 && fchmod(fd, 0600) == 0 && ftruncate(fd, size) == 0 && flock(fd, LOCK_SH) == 0;
}

// Uses up every page of /dev/shm.
bool FillShm() {
  const int fd = open("/dev/shm/filler", O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  char page[4096] = {};
  while (write(fd, page, sizeof page) > 0) {
  }
  const bool full = errno == ENOSPC;
  close(fd);
  return full;
}

[[noreturn]] void RunCase(const FullCase& c) {
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", "/dev/shm", "tmpfs", MS_NOSUID | MS_NODEV, "size=16k,mode=1777") != 0) {
    _exit(kNoNamespace);
  }
  bool planted = true;
  if (c.leftover == Leftover::kSparseSegment) planted = PlantSparse(ObjectKind::kSegment, kSegmentSize);
  if (c.leftover == Leftover::kSparseEvent) {
    planted = PlantSparse(ObjectKind::kEvent, sizeof(platform::linux_backend::EventBlock));
  }
  if (!planted || !FillShm()) _exit(kSetupFailed);
  const Error error = c.run();
  _exit(error == Error::kNone             ? kSucceeded
        : error == Error::kOutOfResources ? 0
                                          : kWrongError + static_cast<int>(error));
}

class FullShmTest : public IsolatedObjectsTest, public ::testing::WithParamInterface<FullCase> {};

void PrintTo(const FullCase& c, std::ostream* out) { *out << c.what; }

TEST_P(FullShmTest, FailsWithOutOfResourcesInsteadOfSigbus) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs over /dev/shm in a private name space";
  const FullCase& c = GetParam();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) RunCase(c);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << c.what << ": died of " << strsignal(WTERMSIG(status))
                                    << " touching a page that the full /dev/shm could not give";
  ASSERT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  if (code == kNoNamespace) GTEST_SKIP() << "no private mount name space with a tmpfs of its own here";
  ASSERT_NE(code, kSetupFailed) << "could not plant the leftover or fill the small /dev/shm";
  if (code == kSucceeded) {
    EXPECT_TRUE(c.may_succeed) << c.what << " succeeded on a full /dev/shm";
    return;
  }
  EXPECT_EQ(code, 0) << c.what << " failed with "
                     << (code >= kWrongError ? platform::ErrorName(static_cast<Error>(code - kWrongError)) : "?")
                     << " instead of out of resources";
}

INSTANTIATE_TEST_SUITE_P(
    OnFullShm, FullShmTest,
    ::testing::Values(FullCase{"creating a segment", Leftover::kNothing, false, &CreateOrOpenSegment},
                      FullCase{"creating an event", Leftover::kNothing, false, &CreateOrOpenEvent},
                      // A segment file of this account's that no one has written yet: its pages are
                      // allocated at the first touch, also a read, and there is no room for them.
                      FullCase{"opening a sparse segment", Leftover::kSparseSegment, true, &CreateOrOpenSegment},
                      FullCase{"opening a sparse event", Leftover::kSparseEvent, true, &OpenEvent}),
    [](const ::testing::TestParamInfo<FullCase>& param_info) {
      std::string name = param_info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

}  // namespace

}  // namespace vostrel
