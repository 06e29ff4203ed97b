// Who may open the events the exchange creates on Windows: the notice event, which the telephony service
// (NetworkService, not SYSTEM) create-or-opens after a tester that started first and which every signed-in
// user's tester waits on, admits the service accounts and lets Everyone wait on it and reset it; an event as
// the simulators make it stays the owner's.
#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/win32/native_name.h"
#include "platform/win32/unique_handle.h"
#include "tests/support/isolated_objects.h"
#include "tests/support/win32/access_list.h"

namespace vostrel {

namespace {

using NoticeEventSecurityTest = IsolatedObjectsTest;

TEST_F(NoticeEventSecurityTest, CreatedEventsAdmitExactlyTheirRows) {
  const std::vector<AccessRow> owner = {
      {"user", EVENT_ALL_ACCESS}, {"SYSTEM", EVENT_ALL_ACCESS}, {"Administrators", EVENT_ALL_ACCESS}};
  std::vector<AccessRow> services = owner;
  services.push_back({"NetworkService", EVENT_ALL_ACCESS});
  services.push_back({"LocalService", EVENT_ALL_ACCESS});
  services.push_back({"Everyone", SYNCHRONIZE | EVENT_MODIFY_STATE});

  const struct {
    const char* what;
    std::u16string_view name;
    std::function<platform::Event()> create;
    std::vector<AccessRow> rows;
  } cases[] = {
      {"the notice event as the tester and vostrelctl create it", kGetUserDataEventName,
       [] { return CreateNoticeEvent(); }, services},
      {"the notice event as the simulated driver creates it", kGetUserDataEventName,
       [] { return CreateNamedEvent(kGetUserDataEventName, true, false); }, owner},
      {"the companion's shutdown event as the simulated companion creates it", kShutdownEventName,
       [] { return CreateNamedEvent(kShutdownEventName, false, false); }, owner},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const platform::Event event = c.create();
    ASSERT_TRUE(event.IsValid());
    const platform::win32::UniqueHandle object(
        OpenEventW(READ_CONTROL, FALSE, platform::win32::NativeObjectName(GlobalObjectName(c.name)).c_str()));
    ASSERT_TRUE(object.IsValid()) << GetLastError();
    std::string owner_name;
    std::vector<AccessRow> rows;
    ASSERT_TRUE(ReadAccessList(object.get(), owner_name, rows)) << "a null DACL grants everyone everything";
    EXPECT_EQ(owner_name, "user");
    EXPECT_EQ(rows, c.rows);
  }
}

}  // namespace

}  // namespace vostrel
