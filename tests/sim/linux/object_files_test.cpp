// The simulators where the Linux backend's file for an object cannot be made, and SIGINT to a watch.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/linux/object_path.h"
#include "platform/object_diagnostics.h"
#include "platform/shared_segment.h"
#include "tests/sim/simulators_fixture.h"
#include "tests/support/wait_until.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using SimulatorObjectFilesTest = SimulatorsTest;

TEST_F(SimulatorObjectFilesTest, DriverNamesTheObjectItCannotCreateAndWhy) {
  const struct {
    platform::ObjectType type;
    platform::linux_backend::ObjectKind kind;
    std::u16string full_name;
    const char* what;
  } cases[] = {
      {platform::ObjectType::kSegment, platform::linux_backend::ObjectKind::kSegment,
       SegmentObjectName(kUserDataSegmentName, true), "segment"},
      {platform::ObjectType::kEvent, platform::linux_backend::ObjectKind::kEvent,
       GlobalObjectName(kSetUserDataEventName), "event"},
  };
  for (const auto& c : cases) {
    // A directory where the object's file belongs: nothing of this account's can be made there.
    const std::string path = platform::linux_backend::ObjectPath(c.kind, c.full_name);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path;
    platform::Error error = platform::Error::kNone;
    if (c.type == platform::ObjectType::kSegment) {
      EXPECT_FALSE(platform::SharedSegment::CreateOrOpen(c.full_name, 4000, nullptr, &error).IsValid());
    } else {
      EXPECT_FALSE(CreateNamedEvent(kSetUserDataEventName, false, false, &error).IsValid());
    }
    const std::string description = platform::DescribeNamedObject(c.type, c.full_name);

    const ProgramRun run = RunCommand({kDriver});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, std::string("vostrel-driver-sim: cannot create the ") + c.what + " \"" +
                              WideToUtf8(c.full_name) + "\": " + platform::ErrorName(error) +
                              (description.empty() ? "" : " (" + description + ")") + "\n");
    EXPECT_NE(error, platform::Error::kNone);
    rmdir(path.c_str());
  }
}
// An interrupt from the terminal (SIGINT) ends a watch as a stop request does.
// SIGHUP asks the driver to re-read its record, as daemons do; it does not end it.
TEST_F(SimulatorObjectFilesTest, HangUpMakesTheDriverRereadItsRecord) {
  StartDriver({"--name", "jdoe"});
  kill(driver_.id(), SIGHUP);
  EXPECT_TRUE(WaitForLine(driver_, "re-read the record"));
  EXPECT_TRUE(WaitForLine(driver_, "published record"));
  EXPECT_NE(RunToEnd(kRead, {}).output.find("AuthenticationName: jdoe"), std::string::npos);
  StopDriver();
}

TEST_F(SimulatorObjectFilesTest, InterruptedWatchEndsWithTheStatusOfItsLastRead) {
  StartDriver({});
  platform::ChildProcess watcher;
  ASSERT_TRUE(watcher.Start(kRead, {"--watch", "--timeout", "120"}));
  ASSERT_TRUE(WaitForLine(watcher, "LumacordMode:")) << "the first report";
  kill(watcher.id(), SIGINT);
  EXPECT_EQ(watcher.Wait(), 0) << "an interrupted watch ends with the status of its last read";
  StopDriver();
}

}  // namespace

namespace {

// The files under /dev/shm deleted by hand while the companion runs: it makes its shutdown event anew
// under the name, so that a shutdown request still reaches it.
TEST_F(SimulatorObjectFilesTest, CompanionWhoseEventWasRemovedStillHearsTheShutdown) {
  platform::ChildProcess companion;
  ASSERT_TRUE(companion.Start(kCompanion, {}));
  ASSERT_TRUE(WaitForLine(companion, "waiting for TapixShutDownNotifyForInstallUninstall"));
  const std::string path = platform::linux_backend::ObjectPath(platform::linux_backend::ObjectKind::kEvent,
                                                               GlobalObjectName(kShutdownEventName));
  ASSERT_EQ(unlink(path.c_str()), 0);
  EXPECT_TRUE(WaitUntil([] { return SetNamedEvent(kShutdownEventName); }, std::chrono::seconds(30)));
  EXPECT_TRUE(WaitForLine(companion, "shutdown requested"));
  EXPECT_EQ(companion.Wait(), 0);
}

}  // namespace

}  // namespace vostrel
