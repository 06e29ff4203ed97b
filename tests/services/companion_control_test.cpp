// The companion check against made-up process tables, and the path helper.
#include "services/companion_control.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_info.h"

namespace vostrel {

namespace {

using platform::ProcessEntry;
using platform::SessionId;

class FakeProcessServices final : public platform::ProcessServices {
 public:
  std::optional<SessionId> ActiveConsoleSession() override { return console; }
  // The table is copied into `out` even when `list_ok` is false, so only the return value tells a
  // caller that the list failed.
  bool ListProcesses(std::vector<ProcessEntry>& out) override {
    ++lists;
    out = processes;
    return list_ok;
  }
  // Reads the same table as `ListProcesses` but ignores `list_ok`. The first entry with the pid
  // gives the name.
  std::optional<std::u16string> ProcessExeName(int pid) override {
    for (const ProcessEntry& process : processes) {
      if (process.pid == pid) return process.exe_name;
    }
    return std::nullopt;
  }
  // Every pid asked for is recorded, including one with no session entry, which answers
  // `std::nullopt`.
  std::optional<SessionId> ProcessSession(int pid) override {
    queried.push_back(pid);
    const auto found = sessions.find(pid);
    if (found == sessions.end()) return std::nullopt;
    return found->second;
  }

  std::optional<SessionId> console;
  bool list_ok = true;
  std::vector<ProcessEntry> processes;
  std::map<int, SessionId> sessions;  // a pid without an entry cannot be read
  std::vector<int> queried;
  int lists = 0;
};

// One row of the detection table; its fields are copied one to one into a fresh fake before the
// check.
struct DetectionCase {
  const char* what;
  std::optional<SessionId> console;
  bool list_ok;
  std::vector<ProcessEntry> processes;
  std::map<int, SessionId> sessions;
  bool expected;
};

// The rows pin down the matching rule: the whole name must equal `vostreln3.exe` in any letter
// case, so the `.bak` suffix, the leading `x` and the cut-off names all fail. A match in another
// session or with an unreadable session does not end the search, as the two rows with pids 11 and
// 12 show.
TEST(CompanionDetectionTest, FindsTheCompanionOnlyInTheConsoleSession) {
  const DetectionCase cases[] = {
      {"in the console session", "2", true, {{10, u"bash"}, {11, u"vostreln3.exe"}}, {{10, "2"}, {11, "2"}}, true},
      {"upper case", "2", true, {{11, u"VOSTRELN3.EXE"}}, {{11, "2"}}, true},
      {"mixed case", "2", true, {{11, u"VostrelN3.Exe"}}, {{11, "2"}}, true},
      {"in another session only", "2", true, {{11, u"vostreln3.exe"}}, {{11, "5"}}, false},
      {"session cannot be read", "2", true, {{11, u"vostreln3.exe"}}, {}, false},
      {"no session at the console", std::nullopt, true, {{11, u"vostreln3.exe"}}, {{11, "2"}}, false},
      {"process list cannot be taken", "2", false, {{11, u"vostreln3.exe"}}, {{11, "2"}}, false},
      {"empty list", "2", true, {}, {}, false},
      {"other session first, then the console",
       "c1",
       true,
       {{11, u"vostreln3.exe"}, {12, u"vostreln3.exe"}},
       {{11, "c2"}, {12, "c1"}},
       true},
      {"unreadable first, then the console",
       "2",
       true,
       {{11, u"vostreln3.exe"}, {12, u"vostreln3.exe"}},
       {{12, "2"}},
       true},
      {"similar names do not count",
       "2",
       true,
       {{11, u"vostreln3.exe.bak"}, {12, u"xvostreln3.exe"}, {13, u"vostreln3"}, {14, u"vostreln3.ex"}},
       {{11, "2"}, {12, "2"}, {13, "2"}, {14, "2"}},
       false},
      {"machine without a login manager",
       SessionId(platform::kSingleSession),
       true,
       {{11, u"vostreln3.exe"}},
       {{11, SessionId(platform::kSingleSession)}},
       true},
  };
  // Each row gets its own fake, so recorded queries and list counts never carry over between rows.
  for (const DetectionCase& c : cases) {
    FakeProcessServices services;
    services.console = c.console;
    services.list_ok = c.list_ok;
    services.processes = c.processes;
    services.sessions = c.sessions;
    EXPECT_EQ(IsProcessRunningInConsoleSession(kCompanionExeName, services), c.expected) << c.what;
  }
}

// Traced: pid 10 is `bash`, so its session is never asked for. Pid 11 matches but is in session 7,
// so the check goes on. Pid 12 matches in session 2 and ends it, so 13 is never asked: `queried`
// is {11, 12}.
TEST(CompanionDetectionTest, AsksForSessionsOfMatchingNamesOnlyAndStopsAtTheFirstMatch) {
  FakeProcessServices services;
  services.console = "2";
  services.processes = {{10, u"bash"}, {11, u"vostreln3.exe"}, {12, u"vostreln3.exe"}, {13, u"vostreln3.exe"}};
  services.sessions = {{10, "2"}, {11, "7"}, {12, "2"}, {13, "2"}};
  EXPECT_TRUE(IsProcessRunningInConsoleSession(kCompanionExeName, services));
  EXPECT_EQ(services.queried, (std::vector<int>{11, 12}));
}

// The repeated check keeps the process it found. Each step changes the machine, then checks once: the
// answer must always be the full check's, and the process list is taken only when the kept process no
// longer answers for the program in the console session.
TEST(ConsoleProcessWatchTest, AnswersAsTheFullCheckAndListsOnlyWhenTheKeptProcessNoLongerCounts) {
  // `change` runs before the check, and `expected` must match both the watch and the full check.
  struct Step {
    const char* what;
    std::function<void(FakeProcessServices&)> change;
    bool expected;
    int lists;  // how often the watch takes the process list at this check
  };
  // The returned change is stored in a `Step` and outlives this call, so both tables are captured
  // by copy.
  const auto set_processes = [](const std::vector<ProcessEntry>& processes, const std::map<int, SessionId>& sessions) {
    return [=](FakeProcessServices& s) {
      s.processes = processes;
      s.sessions = sessions;
    };
  };
  // Traced: at "still running" the kept pid 11 still has the name and the console session, so no
  // list is taken. At "the kept one ends" pid 11 is gone, so one list finds 13. At "its pid now
  // runs another program" pid 13 is kept but named `bash`, so the kept pid's name is checked again
  // and not only its existence.
  const Step steps[] = {
      {"not running", set_processes({{10, u"bash"}}, {{10, "2"}}), false, 1},
      {"started", set_processes({{10, u"bash"}, {11, u"vostreln3.exe"}}, {{10, "2"}, {11, "2"}}), true, 1},
      {"still running", [](FakeProcessServices&) {}, true, 0},
      {"other processes come and go", set_processes({{11, u"vostreln3.exe"}, {12, u"top"}}, {{11, "2"}}), true, 0},
      {"a second instance appears",
       set_processes({{11, u"vostreln3.exe"}, {13, u"vostreln3.exe"}}, {{11, "2"}, {13, "2"}}), true, 0},
      {"the kept one ends, the second remains", set_processes({{13, u"vostreln3.exe"}}, {{13, "2"}}), true, 1},
      {"the second is kept now", [](FakeProcessServices&) {}, true, 0},
      {"its pid now runs another program", set_processes({{13, u"bash"}}, {{13, "2"}}), false, 1},
      {"started again", set_processes({{14, u"vostreln3.exe"}}, {{14, "2"}}), true, 1},
      {"the console moves to another session", [](FakeProcessServices& s) { s.console = "5"; }, false, 1},
      {"an instance in the new console session",
       set_processes({{14, u"vostreln3.exe"}, {15, u"VOSTRELN3.EXE"}}, {{14, "2"}, {15, "5"}}), true, 1},
      {"no session at the console", [](FakeProcessServices& s) { s.console.reset(); }, false, 1},
      {"back at the console, the list cannot be taken",
       [](FakeProcessServices& s) {
         // Pid 15 is in the console session again, yet this check lists and answers false. So the
         // watch must have let go of 15 at the step with no console session, or it would have
         // answered true without listing.
         s.console = "5";
         s.list_ok = false;
       },
       false, 1},
      {"the list can be taken again", [](FakeProcessServices& s) { s.list_ok = true; }, true, 1},
      {"its session can no longer be read", set_processes({{15, u"vostreln3.exe"}}, {}), false, 1},
  };
  // One watch and one fake serve all steps, so each step starts from the state the one before
  // left. Reordering the steps changes the expected counts.
  FakeProcessServices services;
  services.console = "2";
  ConsoleProcessWatch watch(kCompanionExeName);
  for (const Step& step : steps) {
    step.change(services);
    // Only the calls made by the watch count, because the full check below runs after the
    // difference is taken.
    const int lists_before = services.lists;
    EXPECT_EQ(watch.IsRunning(services), step.expected) << step.what;
    EXPECT_EQ(services.lists - lists_before, step.lists) << step.what;
    EXPECT_EQ(IsProcessRunningInConsoleSession(kCompanionExeName, services), step.expected) << step.what;
  }
}

// In a remote session the companion that a start from here made runs in our own session, not the
// console's: that one is found, so that no second is started, and the place is told as outside.
TEST(OwnSessionTest, FindsTheCompanionOfOurOwnSessionAndTellsWhetherThatIsTheConsoles) {
  // The pid of this test process plays our own process in the fake table, so `CurrentSessionPlace`
  // finds its session under it.
  const int self = platform::CurrentProcessId();
  const struct {
    const char* what;
    std::optional<SessionId> console;
    std::map<int, SessionId> sessions;  // ours under `self`, the companion's under 11
    int found;
    bool at_console;
  } cases[] = {
      {"at the console, with a companion", "1", {{self, "1"}, {11, "1"}}, 11, true},
      {"remote, with our own companion", "1", {{self, "3"}, {11, "3"}}, 11, false},
      {"remote, the companion only at the console", "1", {{self, "3"}, {11, "1"}}, 0, false},
      {"no session at the console", std::nullopt, {{self, "3"}, {11, "3"}}, 11, true},
      {"our own session unknown", "1", {{11, "1"}}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcessServices services;
    services.console = c.console;
    // Only the sessions and the console vary by case; the companion is always pid 11, written in
    // upper case.
    services.processes = {{self, u"vostrelctl.exe"}, {11, u"VOSTRELN3.EXE"}};
    services.sessions = c.sessions;
    // A result of 0 means no companion in our own session. The row with no console session still
    // finds 11 and counts as at the console, and so does the row where our own session is unknown.
    EXPECT_EQ(FindProcessInOwnSession(kCompanionExeName, services), c.found);
    EXPECT_EQ(CurrentSessionPlace(services).AtConsole(), c.at_console);
  }
}

// Either kind of slash already ends a path, so `/`, `\` and the paths ending in one stay
// unchanged. An empty path also stays empty, while any other path gets this platform's separator.
TEST(EnsureTrailingBackslashTest, AppendsOneSeparatorWhenNoneEndsThePath) {
  struct Case {
    std::u16string path;
    std::u16string expected;
  };
  const std::u16string sep(1, platform::kPathSeparator);
  const Case cases[] = {
      {u"", u""},
      {u"/usr/lib/vostrel", u"/usr/lib/vostrel" + sep},
      {u"/usr/lib/vostrel/", u"/usr/lib/vostrel/"},
      {u"C:\\Windows\\SysWOW64", u"C:\\Windows\\SysWOW64" + sep},
      {u"C:\\Windows\\SysWOW64\\", u"C:\\Windows\\SysWOW64\\"},
      {u"/", u"/"},
      {u"\\", u"\\"},
      {u"a", u"a" + sep},
  };
  // The helper changes its argument in place, so each case works on a copy.
  for (const Case& c : cases) {
    std::u16string path = c.path;
    EnsureTrailingBackslash(path);
    EXPECT_EQ(path, c.expected);
  }
}

}  // namespace

}  // namespace vostrel
