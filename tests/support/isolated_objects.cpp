/*
 * Gives each test its own object name prefix, built from the process id and the test's name and
 * set in the environment in SetUp, and at TearDown requires that nothing under it remains before
 * clearing the variable. The constructor adds the exchange's segment and four events to the
 * suite's own names; LeftoverObjects probes each of those names and adds whatever the backend
 * finds under the prefix by itself.
 */
#include "tests/support/isolated_objects.h"

#include <cctype>

#include "exchange/full_object_name.h"
#include "exchange/object_names.h"
#include "platform/event.h"
#include "platform/object_name.h"
#include "platform/shared_segment.h"
#include "platform/system_info.h"
#include "tests/support/backend_objects.h"
#include "textutil/utf_convert.h"

namespace vostrel {

IsolatedObjectsTest::IsolatedObjectsTest(UsedObjectNames used) : used_(std::move(used)) {
  used_.segments.push_back(SegmentObjectName(kUserDataSegmentName, true));
  for (const std::u16string_view event :
       {kGetUserDataEventName, kSetUserDataEventName, kAuthFailedEventName, kShutdownEventName}) {
    used_.events.push_back(GlobalObjectName(event));
  }
}

void IsolatedObjectsTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // Every character that is not a letter or digit becomes '-': suite "Foo" and test "Bar_Baz" give
  // "Foo-Bar-Baz".
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  }
  // The process id keeps tests of separate test processes apart, e.g. "vt1234-Foo-Bar-Baz".
  prefix_ = "vt" + std::to_string(platform::CurrentProcessId()) + "-" + name;
  ASSERT_TRUE(platform::SetEnvironmentValue(platform::kObjectPrefixVariable, prefix_.c_str()));
}

void IsolatedObjectsTest::TearDown() {
  EXPECT_EQ(LeftoverObjects(), std::vector<std::string>()) << "objects left behind";
  platform::SetEnvironmentValue(platform::kObjectPrefixVariable, nullptr);
}

std::vector<std::string> IsolatedObjectsTest::LeftoverObjects() const {
  std::vector<std::string> left;
  for (const std::u16string& name : used_.segments) {
    if (platform::SharedSegment::Exists(name)) left.push_back("segment " + WideToUtf8(name));
  }
  for (const std::u16string& name : used_.events) {
    // An event that can still be opened still exists.
    if (platform::Event::Open(name).IsValid()) left.push_back("event " + WideToUtf8(name));
  }
  for (std::string& object : HeldBackendObjects(prefix_)) left.push_back(std::move(object));
  return left;
}

}  // namespace vostrel
