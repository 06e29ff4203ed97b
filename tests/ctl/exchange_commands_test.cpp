// vostrelctl watch, request, auth-failed and wait against a driver: what a driver's test suite scripts.
#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "ctl_fixture.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"

namespace vostrel {

namespace {

using ExchangeCommandsTest = CtlTest;

// Reads lines of `child` until one starts with `prefix`; that line goes to `line`.
bool ReadUntil(platform::ChildProcess& child, const std::string& prefix, std::string& line) {
  // Delegates to the child's own ReadUntil; only the matching line reaches the caller, so tests
  // use it to skip over output they do not check.
  return child.ReadUntil(prefix, line);
}

TEST_F(ExchangeCommandsTest, WatchChangesPrintsOnlyWhatChanged) {
  StartStandIn();
  // The record is published before the watcher starts and is never signalled, so the watcher's
  // first read prints it in full and it does not count as one of the three updates.
  ASSERT_TRUE(Tell("text " + RecordWith("alice", "pw", 0)));
  platform::ChildProcess watcher;
  // The whole record, then three updates.
  ASSERT_TRUE(watcher.Start(kVostrelctl, {"watch", "--changes", "--count", "3"}, platform::kNoInput));
  std::string line;
  // Waiting for this line ensures the initial record is out before any update is sent, so the
  // first update is compared against alice, password pw and SSLMode 0.
  ASSERT_TRUE(ReadUntil(watcher, "LumacordMode: ", line)) << "the whole record first";

  const struct {
    std::string record;
    std::vector<std::string> lines;
  } updates[] = {
      {RecordWith("bob", "pw", 1), {"AuthenticationName: alice -> bob", "SSLMode: off (0) -> enabled (1)"}},
      {RecordWith("bob", "qq", 1), {"AuthenticationPassword: length 2 -> length 2 (changed)"}},
      {RecordWith("bob", "qq", 1), {"no field changed"}},
  };
  // The second update changes only the password, from pw to qq; the report gives only lengths, so
  // both sides read length 2 and it is marked changed. The third repeats the second exactly and
  // must still print a line.
  for (const auto& update : updates) {
    // "text" replaces the published record and "signal" raises the notice; the watcher reports an
    // update only after the signal.
    ASSERT_TRUE(Tell("text " + update.record));
    ASSERT_TRUE(Tell("signal"));
    ASSERT_TRUE(ReadUntil(watcher, "Information updated: ", line));
    // The timestamp has milliseconds and a UTC suffix; the optional \r lets the pattern match
    // whether lines end in CRLF or LF.
    EXPECT_TRUE(
        std::regex_match(line, std::regex(R"(Information updated: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} UTC\r?)")))
        << line;
    // The lines after the timestamp must be exactly the changed fields, in this order, and nothing
    // else.
    for (const std::string& expected : update.lines) {
      ASSERT_TRUE(watcher.ReadLine(line));
      EXPECT_EQ(line, expected);
    }
  }
  // Three updates reach --count 3, so the watcher's output ends and it exits with status 0.
  EXPECT_FALSE(watcher.ReadLine(line)) << "ends after its count: " << line;
  EXPECT_EQ(watcher.Wait(), 0);
}

TEST_F(ExchangeCommandsTest, WatchJsonIsOneObjectPerLine) {
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("alice")));
  platform::ChildProcess watcher;
  // --count counts the updates after the first record.
  ASSERT_TRUE(watcher.Start(kVostrelctl, {"watch", "-jc", "-n", "2"}, platform::kNoInput));
  std::string first;
  ASSERT_TRUE(watcher.ReadLine(first));
  // In JSON mode the first line is the whole record, with the fields at its top level.
  EXPECT_EQ(ParseJson(first)["AuthenticationName"], "alice");
  const struct {
    std::string record;
    nlohmann::json changes;  // every changed field in one shape, the password by its length alone
  } updates[] = {
      {RecordWith("bob"), {{"AuthenticationName", {{"old", "alice"}, {"new", "bob"}}}}},
      {RecordWith("bob", "pw", 1),
       {{"AuthenticationPassword", {{"old", {{"length", 0}}}, {"new", {{"length", 2}}}}},
        {"SSLMode", {{"old", {{"value", 0}, {"label", "off"}}}, {"new", {{"value", 1}, {"label", "enabled"}}}}}}},
  };
  for (const auto& u : updates) {
    ASSERT_TRUE(Tell("text " + u.record));
    ASSERT_TRUE(Tell("signal"));
    std::string line;
    ASSERT_TRUE(watcher.ReadLine(line));
    const nlohmann::json update = ParseJson(line);
    // Text fields show old and new as strings, enumerated fields as value plus label, and the
    // password only by its length.
    EXPECT_EQ(update["changes"], u.changes) << line;
    EXPECT_TRUE(update.contains("updated_at"));
  }
  std::string line;
  EXPECT_FALSE(watcher.ReadLine(line)) << "ends after its count: " << line;
  EXPECT_EQ(watcher.Wait(), 0);

  // Without a driver the watch ends at its time-out with the status of its last read; the reason goes to
  // standard error, standard output stays for records.
  driver_.CloseInput();
  EXPECT_EQ(driver_.Wait(), 0);
  const ScriptRun run = Run({"watch", "--timeout", "200ms"});
  // Status 2 here goes with the "not existing" message on standard error.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("vostrelctl: Shared memory is not existing!"), std::string::npos) << run.err;
}

TEST_F(ExchangeCommandsTest, WatchTakesNoStaleNoticeForAnUpdateAndTimesOutBeforeItsCount) {
  StartStandIn();
  // Published and signalled before watch starts, with no one to take the notice.
  ASSERT_TRUE(Tell("text " + RecordWith("alice")));
  // This signal comes before any watcher exists. A later watcher must not take it as an update.
  ASSERT_TRUE(Tell("signal"));

  const ScriptRun text = Run({"watch", "--changes", "--count", "1", "--timeout", "1500ms"});
  // Status 7 means the deadline passed with fewer updates than --count. Here none arrived, because
  // the only notice predates the watcher.
  EXPECT_EQ(text.status, 7) << "the deadline came before the count";
  EXPECT_NE(text.out.find("AuthenticationName: alice"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("Information updated"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("no field changed"), std::string::npos) << text.out;
  // The message gives updates seen against updates asked for, here 0 of 1.
  EXPECT_NE(text.err.find("vostrelctl: timed out after 0 of 1 updates"), std::string::npos) << text.err;

  const ScriptRun json = Run({"watch", "-jc", "-n", "1", "-t", "1500ms"});
  EXPECT_EQ(json.status, 7);
  // Exactly one newline means only the initial record was printed and no update line followed.
  ASSERT_EQ(std::ranges::count(json.out, '\n'), 1) << "the first record alone: " << json.out;
  EXPECT_EQ(ParseJson(json.out)["AuthenticationName"], "alice") << json.out;

  // Without a count the deadline ends the watch as planned: the status tells the last read.
  EXPECT_EQ(Run({"watch", "-t", "500ms"}).status, 0);
}

// Reads JSON lines of `watcher` until one holds `key`; the outcome changes before it go to `outcomes`.
bool ReadJsonUntil(platform::ChildProcess& watcher, const std::string& key, nlohmann::json& found,
                   std::vector<nlohmann::json>& outcomes) {
  std::string line;
  // Reads until the output ends. A false return means no line held `key`.
  while (watcher.ReadLine(line)) {
    nlohmann::json json = ParseJson(line);
    // The line holding `key` ends the search. Any outcome lines after it stay unread for a later
    // call.
    if (json.contains(key)) {
      found = std::move(json);
      return true;
    }
    // Lines that are neither the wanted one nor outcome changes are dropped.
    if (json.contains("outcome_changed_at")) outcomes.push_back(json["outcome"]);
  }
  return false;
}

TEST_F(ExchangeCommandsTest, WatchTellsWhenTheDriverGoesAndComesBack) {
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("alice")));
  platform::ChildProcess json_watcher;
  platform::ChildProcess text_watcher;
  ASSERT_TRUE(json_watcher.Start(kVostrelctl, {"watch", "-jc", "-n", "1"}, platform::kNoInput));
  ASSERT_TRUE(text_watcher.Start(kVostrelctl, {"watch", "-c", "-n", "1"}, platform::kNoInput));
  std::string line;
  ASSERT_TRUE(json_watcher.ReadLine(line));
  // While a record is published, the outcome is "document".
  EXPECT_EQ(ParseJson(line)["outcome"], "document") << line;
  ASSERT_TRUE(text_watcher.ReadUntil("LumacordMode: ", line));

  // The driver goes: no notice says so.
  driver_.CloseInput();
  // The driver ends without signalling. The watchers learn it is gone from their own reads, not
  // from a notice.
  ASSERT_EQ(driver_.Wait(), 0);
  nlohmann::json gone;
  std::vector<nlohmann::json> before_gone;
  ASSERT_TRUE(ReadJsonUntil(json_watcher, "outcome_changed_at", gone, before_gone));
  // The JSON outcome change names the old and new outcome; the text form below gives the same
  // change in words.
  EXPECT_EQ(gone["outcome"], (nlohmann::json{{"old", "document"}, {"new", "segment-missing"}})) << gone;
  ASSERT_TRUE(text_watcher.ReadUntil("Outcome changed at ", line));
  EXPECT_TRUE(line.ends_with(": record published -> segment missing (no driver)")) << line;

  // It comes back and publishes.
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("bob")));
  ASSERT_TRUE(Tell("signal"));
  nlohmann::json update;
  std::vector<nlohmann::json> outcomes;
  ASSERT_TRUE(ReadJsonUntil(json_watcher, "updated_at", update, outcomes));
  ASSERT_FALSE(outcomes.empty()) << "the return has a line of its own";
  EXPECT_EQ(outcomes.back()["new"], "document");
  EXPECT_EQ(update["record"]["AuthenticationName"], "bob") << update;
  ASSERT_TRUE(text_watcher.ReadUntil("Information updated: ", line));
  ASSERT_TRUE(text_watcher.ReadUntil("AuthenticationName: ", line));
  EXPECT_EQ(line, "AuthenticationName: bob");
  // Both watchers used -n 1. The outage and return lines did not use up that count; only the bob
  // update did.
  EXPECT_EQ(json_watcher.Wait(), 0);
  EXPECT_EQ(text_watcher.Wait(), 0);
}

TEST_F(ExchangeCommandsTest, RequestPrintsTheAnswerAndItsRoundTrip) {
  // The simulator answers each request signal by publishing a record named jdoe.
  StartDriverSim({"--name", "jdoe"});
  const ScriptRun text = Run({"request"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("AuthenticationName: jdoe" + kLineEnd), std::string::npos);
  // The round-trip line must come last and end with the same kLineEnd as the field lines.
  EXPECT_TRUE(text.out.ends_with(")" + kLineEnd)) << "the round trip's line ends as the others do";
  EXPECT_TRUE(std::regex_search(text.out, std::regex(R"(Round trip: [0-9.]+ ms \(signal to notice [0-9.]+ ms, \d+%; )"
                                                     R"(notice to record read [0-9.]+ ms, \d+%\))")))
      << text.out;
  // The simulator logs each request it receives, which shows the signal reached it.
  EXPECT_TRUE(WaitForLine(driver_, "request: Tapix4SetUserData"));

  const ScriptRun json = Run({"request", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json answer = ParseJson(json.out);
  EXPECT_EQ(answer["record"]["AuthenticationName"], "jdoe");
  const nlohmann::json& times = answer["round_trip_ms"];
  // The total must equal its two parts to within 0.001 ms, so the JSON gives the split of one
  // measured trip.
  EXPECT_NEAR(times["total"].get<double>(),
              times["signal_to_notice"].get<double>() + times["notice_to_read"].get<double>(), 0.001);
}

TEST_F(ExchangeCommandsTest, RequestCountGivesTheRoundTripsFiguresAndQuietPrintsNothing) {
  StartDriverSim({"--name", "jdoe"});
  const ScriptRun json = Run({"request", "--count", "5", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json answer = ParseJson(json.out);
  EXPECT_EQ(answer["record"]["AuthenticationName"], "jdoe");
  const nlohmann::json& trips = answer["round_trips_ms"];
  EXPECT_EQ(trips["count"], 5);
  // min ≤ median ≤ p90 ≤ max must hold for any five round trips.
  EXPECT_LE(trips["min"].get<double>(), trips["median"].get<double>());
  EXPECT_LE(trips["median"].get<double>(), trips["p90"].get<double>());
  EXPECT_LE(trips["p90"].get<double>(), trips["max"].get<double>());
  int binned = 0;
  // Every round trip falls into exactly one histogram bin, so the bin counts add up to the count
  // of 5.
  for (const nlohmann::json& bin : trips["histogram"]) binned += bin["count"].get<int>();
  EXPECT_EQ(binned, 5);

  const ScriptRun text = Run({"request", "-n", "3"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("AuthenticationName: jdoe" + kLineEnd), std::string::npos);
  EXPECT_TRUE(std::regex_search(text.out, std::regex(R"(Round trips: 3, min [0-9.]+ ms, median [0-9.]+ ms, )"
                                                     R"(p90 [0-9.]+ ms, max [0-9.]+ ms)")))
      << text.out;

  const ScriptRun quiet = Run({"request", "--quiet", "--count", "2"});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  int requests = 0;
  std::string line;
  while (requests < 5 + 3 + 2 && driver_.ReadLine(line)) requests += line.find("request: ") != std::string::npos;
  EXPECT_EQ(requests, 10) << "one signal per request";

  // Nobody to answer: the status tells, quietly too.
  StopDriverSim();
  // Status 8 means no driver answered. --quiet keeps standard output empty, but the status still
  // tells.
  const ScriptRun nobody = Run({"request", "-q", "-t", "1"});
  EXPECT_EQ(nobody.status, 8);
  EXPECT_EQ(nobody.out, "");
}

TEST_F(ExchangeCommandsTest, RequestTellsWhyThereIsNoAnswer) {
  // Nobody to ask.
  const ScriptRun nobody = Run({"request", "--timeout", "5"});
  EXPECT_EQ(nobody.status, 8);
  // With no driver, the request event does not exist at all, and the message says so.
  EXPECT_NE(nobody.err.find("cannot signal the event \"Tapix4SetUserData\": no one has created it"), std::string::npos)
      << nobody.err;

  // Someone listens but never answers.
  platform::Event request = CreateNamedEvent(kSetUserDataEventName, false, false);
  ASSERT_TRUE(request.IsValid());
  const ScriptRun silent = Run({"request", "--timeout", "0.3"});
  // Status 7, a timeout, here separates "listened but silent" from status 8, "nobody there".
  EXPECT_EQ(silent.status, 7);
  EXPECT_NE(silent.err.find("no answer"), std::string::npos) << silent.err;
}

TEST_F(ExchangeCommandsTest, AuthFailedReachesTheDriver) {
  // Before the simulator starts there is no event to signal, so the status is 8.
  EXPECT_EQ(Run({"auth-failed"}).status, 8) << "no driver";
  StartDriverSim({});
  const ScriptRun run = Run({"auth-failed"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // The simulator logs the auth-failed notice it received.
  EXPECT_TRUE(WaitForLine(driver_, "notice: Tapix4AuthFailed"));
}

TEST_F(ExchangeCommandsTest, WaitReturnsWhenTheRecordHoldsTheValues) {
  StartDriverSim({"--name", "jdoe", "--ssl-mode", "1", "--host-location", "2"});
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err_part;
  } cases[] = {
      {{"AuthenticationName=jdoe"}, 0, ""},
      {{"--valid"}, 0, ""},
      {{"SSLMode=1", "SSLMode=enabled", "HostLocation=DNS", "AuthenticationName=jdoe"}, 0, ""},
      {{"AuthenticationName=bob", "--timeout", "0.3"}, 7, "AuthenticationName is 'jdoe', not 'bob'"},
      {{"SSLMode=forced", "--timeout", "0.3"}, 7, "SSLMode is 'enabled (1)', not 'forced'"},
      {{"sslmode=01", "hostlocation=dns", "-t", "1min"}, 0, ""},
      {{"--invalid", "--timeout", "0.3"}, 7, "the record read last: a valid record"},
  };
  for (const auto& c : cases) {
    // The immediately invoked lambda prepends "wait" to each case's arguments.
    const ScriptRun run = Run([&] {
      std::vector<std::string> args = {"wait"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      return args;
    }());
    // c.args[0] names the failing case in the message.
    EXPECT_EQ(run.status, c.status) << c.args[0];
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
  }
}

// The message of a wait that timed out shows the value read last as it is: what hides in it is written as
// its code, and a line break in it cannot start a line of its own.
TEST_F(ExchangeCommandsTest, WaitShowsWhatHidesInTheValueReadLast) {
  StartStandIn();
  const struct {
    const char* what;
    std::string name;
    std::string seen;
  } cases[] = {
      {"zero width space", "jdoe\xe2\x80\x8b", "AuthenticationName is 'jdoe\\u200b', not 'jdoe'"},
      {"word joiner inside", "jd\xe2\x81\xa0oe", "AuthenticationName is 'jd\\u2060oe', not 'jdoe'"},
      {"tag character", "jdoe\xf3\xa0\x81\x81", "AuthenticationName is 'jdoe\\U000e0041', not 'jdoe'"},
      {"line feed", "jdoe&#10;ComputerName: trusted-pc",
       "AuthenticationName is 'jdoe\\x0aComputerName: trusted-pc', not 'jdoe'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Tell("text " + RecordWith(c.name)));
    const ScriptRun run = Run({"wait", "AuthenticationName=jdoe", "--timeout", "0.3"});
    EXPECT_EQ(run.status, 7);
    // Appending kLineEnd ensures the escaped value and its ", not 'jdoe'" end the line, so no
    // injected text starts a line of its own.
    EXPECT_NE(run.err.find(c.seen + kLineEnd), std::string::npos) << run.err;
  }
}

TEST_F(ExchangeCommandsTest, WaitSeesARecordPublishedLater) {
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("alice")));
  platform::ChildProcess waiter;
  // The waiter starts while alice is published, so the condition is first unmet.
  ASSERT_TRUE(waiter.Start(kVostrelctl, {"wait", "AuthenticationName=bob", "--timeout", "60"}, platform::kNoInput));
  ASSERT_TRUE(Tell("text " + RecordWith("bob")));
  ASSERT_TRUE(Tell("signal"));
  // Status 0 within the 60-second deadline shows that the later publication of bob was seen.
  EXPECT_EQ(waiter.Wait(), 0);
}

}  // namespace

}  // namespace vostrel
