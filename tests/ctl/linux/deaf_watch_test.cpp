// Watching while the notice event cannot be opened (here: a file under its name that the layer refuses,
// as it would be another account's): no notice can come, so the watch reads once a second instead, says so
// once, and still shows each change.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "exchange/full_object_name.h"
#include "exchange/object_names.h"
#include "exchange/shared_memory.h"
#include "platform/linux/object_path.h"
#include "tests/ctl/ctl_fixture.h"

namespace vostrel {

namespace {

using DeafWatchTest = CtlTest;

bool Publish(ESharedMemory& segment, const std::string& document) {
  // The appended NUL is part of the write, so readers find the end of the document within the
  // segment.
  const std::string text = document + '\0';
  return segment.Write(text.data(), static_cast<std::uint32_t>(text.size()));
}

TEST_F(DeafWatchTest, WatchWithoutTheNoticeEventReadsOnceASecondAndSaysSoOnce) {
  const std::string event_path = platform::linux_backend::ObjectPath(platform::linux_backend::ObjectKind::kEvent,
                                                                     GlobalObjectName(kGetUserDataEventName));
  // O_EXCL makes the open fail if the path already exists, so a leftover file stops the test here.
  const int fd = open(event_path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << event_path;
  // The mode is set explicitly because the umask can narrow the mode given to open.
  ASSERT_EQ(fchmod(fd, 0644), 0);
  close(fd);

  ESharedMemory segment;
  ASSERT_TRUE(segment.Create(kUserDataSegmentName, kUserDataSegmentSize, true));

  // Both programs run against the same refused event file and the same segment. Each run starts by
  // republishing "first".
  for (const char* program : {"vostrelctl", "vostrel-read"}) {
    SCOPED_TRACE(program);
    ASSERT_TRUE(Publish(segment, RecordWith("first")));
    const bool ctl = std::string(program) == "vostrelctl";
    const std::string err_file = testing::TempDir() + prefix_ + ".err";
    platform::ChildProcess watch;
    const std::vector<std::string> args = ctl ? std::vector<std::string>{"watch", "--count", "1", "--timeout", "20"}
                                              : std::vector<std::string>{"--watch", "--timeout", "6"};
    ASSERT_TRUE(watch.Start(ctl ? kVostrelctl : kVostrelRead, args,
                            platform::ChildStreams{.pipe_input = false, .error_file = err_file.c_str()}));
    // The second record is published only after the first is shown, so the change can reach the
    // output only through a later read.
    ASSERT_TRUE(WaitForLine(watch, "AuthenticationName: first"));
    // No signal is sent, so only the once-a-second reads can pick up this record.
    ASSERT_TRUE(Publish(segment, RecordWith(ctl ? "second" : "third")));
    std::string output;
    std::string line;
    while (watch.ReadLine(line)) output += line + "\n";
    EXPECT_EQ(watch.Wait(), 0) << output;
    EXPECT_NE(output.find(ctl ? "AuthenticationName: second" : "AuthenticationName: third"), std::string::npos)
        << output;
    // find equal to rfind means at most one "Information updated" line: repeated reads of an
    // unchanged record print nothing.
    EXPECT_EQ(output.find("Information updated"), output.rfind("Information updated"))
        << "an unchanged record is not shown again\n"
        << output;
    const std::string err = ReadFile(err_file);
    std::remove(err_file.c_str());
    const std::string told = "reading once a second: the notice event \"Tapix4GetUserData\" could not be opened";
    EXPECT_NE(err.find(told), std::string::npos) << err;
    // The fallback is announced once, not on each read.
    EXPECT_EQ(err.find(told), err.rfind(told)) << "said once\n" << err;
    EXPECT_NE(err.find(event_path), std::string::npos) << "names what stands under the name\n" << err;
  }
  // Removing the file lets a later test's O_EXCL open or event creation succeed under this name.
  unlink(event_path.c_str());
}

}  // namespace

}  // namespace vostrel
