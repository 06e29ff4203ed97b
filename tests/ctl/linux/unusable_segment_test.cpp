// What the tools tell when the segment's name is taken by something they may not use: another account's
// file (planted before the driver, or left by a killed process of that account), something that is not a
// segment, or a holder stopped while it holds the object's lock. None of it may be called "no driver",
// nor block the tool.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "exchange/full_object_name.h"
#include "exchange/object_names.h"
#include "planted_file.h"
#include "platform/linux/object_path.h"
#include "tests/ctl/ctl_fixture.h"

namespace vostrel {

namespace {

using UnusableSegmentTest = CtlTest;

TEST_F(UnusableSegmentTest, EachCauseIsNamedWithItsOwnStatus) {
  std::string why;
  const std::optional<Account> other = OtherAccount(&why);
  const std::string other_name = OtherAccountName();
  const std::string path = platform::linux_backend::ObjectPath(platform::linux_backend::ObjectKind::kSegment,
                                                               SegmentObjectName(kUserDataSegmentName, true));
  const struct {
    const char* name;
    bool other_account;
    PlantOptions plant;
    int status;
    std::string message;  // also in the older reader's output
  } cases[] = {
      {"another account's segment",
       true,
       {.mode = 0600, .size = 4000},
       4,
       "it belongs to another account or is open to other accounts (file " + path + ", owned by account " + other_name},
      {"another account's segment, held",
       true,
       {.mode = 0644, .size = 4000, .lock = HeldLock::kShared},
       4,
       "owned by account " + other_name},
      {"a directory",
       false,
       {.type = FileType::kDirectory, .mode = 0700},
       4,
       "its name is taken by an object that is not a segment (directory " + path},
      {"a holder stopped with the lock",
       false,
       {.mode = 0600, .size = 4000, .lock = HeldLock::kExclusive, .stopped = true},
       5,
       "Shared memory is busy: another process holds it locked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.other_account && !other) {
      std::printf("skipped '%s': %s\n", c.name, why.c_str());
      continue;
    }
    PlantedFile planted;
    ASSERT_TRUE(planted.Plant(path, c.other_account ? *other : OwnAccount(), c.plant, &why)) << why;

    const ScriptRun show = Run({"show"});
    EXPECT_EQ(show.status, c.status);
    EXPECT_NE(show.err.find(c.message), std::string::npos) << show.err;
    EXPECT_EQ(show.err.find("not loaded"), std::string::npos);

    const ScriptRun old = Run({}, kVostrelRead);
    EXPECT_EQ(old.status, c.status);
    EXPECT_NE(old.out.find(c.message), std::string::npos) << old.out;

    // A driver started now cannot publish under the name, and says why instead of publishing elsewhere.
    const ProgramRun driver = RunToEnd(kDriverSim, {}, kErrorsToOutput);
    EXPECT_EQ(driver.status, 1);
    EXPECT_NE(driver.output.find("cannot create the segment \"Global\\Tapix4UserDataSharedMemory\""), std::string::npos)
        << driver.output;

    const ScriptRun objects = Run({"objects", "--json"});
    const nlohmann::json segment = ParseJson(objects.out)[0];
    EXPECT_NE(segment["state"], "present") << segment.dump();
    if (c.other_account) {
      EXPECT_EQ(segment["owner"]["name"], other_name) << segment.dump();
    }
  }
}

}  // namespace

}  // namespace vostrel
