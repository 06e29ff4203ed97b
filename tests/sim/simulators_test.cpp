// The simulated driver and companion and the headless reader, run as real processes under a prefix of
// their own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/published_data.h"
#include "exchange/published_document.h"
#include "loginparams/login_params.h"
#include "simulators_fixture.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

const std::string kAnotherDriver =
    "vostrel-driver-sim: another driver is running (it holds the driver's instance lock)\n";

const std::string kSampleRecord =
    R"(<?xml version="1.0" encoding="utf-8" ?><VostrelLoginParams Version="1.0">)"
    R"(<AuthenticationName>j&amp;doe</AuthenticationName><AuthenticationPassword>secret</AuthenticationPassword>)"
    R"(<ServerName>srv01</ServerName><ServerPort>8080</ServerPort></VostrelLoginParams>)";

TEST_F(SimulatorsTest, ReaderWithoutDriverSaysTheSegmentIsMissing) {
  const ProgramRun run = RunToEnd(kRead, {});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.output,
      "Shared memory is not existing!\nLooks like the TAPI driver is not loaded (no TAPI application running).\n");
}

TEST_F(SimulatorsTest, PublishedFileIsReadByteForByteAndAsReport) {
  StartDriver({"--record", WriteFile(kSampleRecord)});

  const ProgramRun xml = RunToEnd(kRead, {"--xml", "--show-password"});
  EXPECT_EQ(xml.status, 0);
  EXPECT_EQ(xml.output, kSampleRecord + "\n");

  const ProgramRun report = RunToEnd(kRead, {});
  EXPECT_EQ(report.status, 0);
  EXPECT_NE(report.output.find("AuthenticationName: j&doe\r\n"), std::string::npos) << report.output;
  EXPECT_NE(report.output.find("AuthenticationPassword length: 6\r\n"), std::string::npos);
  EXPECT_NE(report.output.find("ServerPort: 8080\r\n"), std::string::npos);
  EXPECT_EQ(report.output.find("secret"), std::string::npos) << "the password never shows";

  StopDriver();
  EXPECT_EQ(RunToEnd(kRead, {}).status, 2) << "the driver's objects are gone after it ends";
}

TEST_F(SimulatorsTest, ReaderStatusTellsInvalidAndUnpublished) {
  StartDriver({"--record", WriteFile(R"(<Other Version="1.0"/>)")});
  const ProgramRun invalid = RunToEnd(kRead, {});
  EXPECT_EQ(invalid.status, 1);
  EXPECT_NE(invalid.output.find("Data is invalid\r\n"), std::string::npos);
  StopDriver();

  StartDriver({"--record", WriteFile("no XML here")});
  const ProgramRun unpublished = RunToEnd(kRead, {});
  EXPECT_EQ(unpublished.status, 3);
  EXPECT_EQ(unpublished.output, "Could not query information from shared memory\n");
  StopDriver();
}

TEST_F(SimulatorsTest, DriverBuildsRecordFromFieldFlags) {
  StartDriver(
      {"--name", "alice", "--password", "pw\xC3\xA4", "--port", "99", "--lumacord-mode", "1", "--controller", "ctl"});
  const ProgramRun report = RunToEnd(kRead, {});
  EXPECT_EQ(report.status, 0);
  for (const char* line : {"AuthenticationName: alice\r\n", "AuthenticationPassword length: 3\r\n",
                           "ServerPort: 99\r\n", "LumacordMode: enabled (1)\r\n", "LumacordController: ctl\r\n"}) {
    EXPECT_NE(report.output.find(line), std::string::npos) << line << " in\n" << report.output;
  }
  StopDriver();
}

TEST_F(SimulatorsTest, DriverRepublishesOnRequestAndReportsAuthFailed) {
  StartDriver({});
  platform::ChildProcess watcher;
  ASSERT_TRUE(watcher.Start(kRead, {"--watch", "--timeout", "120"}));
  ASSERT_TRUE(WaitForLine(watcher, "LumacordMode:")) << "the first report";

  ASSERT_TRUE(SetNamedEvent(kSetUserDataEventName));
  EXPECT_TRUE(WaitForLine(driver_, "request: Tapix4SetUserData"));
  EXPECT_TRUE(WaitForLine(driver_, "published record"));
  EXPECT_TRUE(WaitForLine(watcher, "Information updated: "));
  EXPECT_TRUE(WaitForLine(watcher, "Data is valid"));

  ASSERT_TRUE(SetNamedEvent(kAuthFailedEventName));
  EXPECT_TRUE(WaitForLine(driver_, "notice: Tapix4AuthFailed"));

  ASSERT_TRUE(watcher.RequestStop());
  EXPECT_EQ(watcher.Wait(), 0) << "a watch asked to stop ends with the status of its last read";
  StopDriver();
}

TEST_F(SimulatorsTest, WatchEndsAtItsTimeout) {
  StartDriver({});
  const ProgramRun run = RunToEnd(kRead, {"--watch", "--timeout", "0"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("Data is valid"), std::string::npos);
  StopDriver();
}

TEST_F(SimulatorsTest, DriverRefusesFilesThatDoNotFitAndASecondInstance) {
  const ProgramRun too_big = RunToEnd(kDriver, {"--record", WriteFile(std::string(4000, '<'))});
  EXPECT_EQ(too_big.status, 1);
  EXPECT_EQ(RunToEnd(kDriver, {"--record", "/nonexistent/record.xml"}).status, 1);

  StartDriver({"--record", WriteFile(std::string(3999, '<'))});
  EXPECT_EQ(RunToEnd(kDriver, {}).status, 1) << "a second driver would overwrite the first one's record";
  StopDriver();
}

// Record files the driver refuses, and the largest it publishes.
TEST_F(SimulatorsTest, DriverPublishesOnlySmallRegularRecordFiles) {
  const struct {
    const char* name;
    std::string path;
    const char* refusal;  // none: the driver runs and publishes the file
  } cases[] = {
      {"directory", testing::TempDir(), "is a directory, not a regular file"},
      {"largest that fits", WriteFile(std::string(3999, '<'), ".fits.xml"), nullptr},
      {"one byte too many", WriteFile(std::string(4000, '<'), ".over.xml"), "has 4000 bytes or more"},
      {"missing", "/nonexistent/record.xml", "cannot read record file '/nonexistent/record.xml'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRecordFileOutcome({kDriver, "--record", c.path}, c.refusal);
  }
}

TEST_F(SimulatorsTest, OfTwoDriversStartedTogetherExactlyOneRuns) {
  for (int pair = 0; pair < 20; ++pair) {
    platform::ChildProcess drivers[2];
    for (platform::ChildProcess& driver : drivers) {
      ASSERT_TRUE(driver.Start(kDriver, {}, platform::ChildStreams{.pipe_input = false, .error_to_output = true}));
    }
    // Both have decided before either ends: a driver that is gone leaves the field to the next one.
    int running = 0;
    std::string outputs[2];
    bool published[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
      std::string line;
      while (!published[i] && drivers[i].ReadLine(line)) {
        outputs[i] += line + "\n";
        published[i] = line.find("published record") != std::string::npos;
      }
    }
    for (int i = 0; i < 2; ++i) {
      // A driver that hangs fails the case here, with what it said, rather than holding the run.
      if (published[i]) {
        ++running;
        drivers[i].RequestStop();
        ASSERT_TRUE(drivers[i].WaitForEnd(std::chrono::seconds(60)))
            << "pair " << pair << ", driver " << i << " did not end on a stop request\n"
            << outputs[i];
        EXPECT_EQ(drivers[i].Wait(), 0);
      } else {
        ASSERT_TRUE(drivers[i].WaitForEnd(std::chrono::seconds(60)))
            << "pair " << pair << ", driver " << i << " neither published nor ended\n"
            << outputs[i];
        EXPECT_EQ(drivers[i].Wait(), 1) << outputs[i];
        // One line; where the system tells, it names the running driver as the holder.
        EXPECT_TRUE(outputs[i].starts_with(kAnotherDriver.substr(0, kAnotherDriver.size() - 1))) << outputs[i];
        EXPECT_EQ(outputs[i].find('\n'), outputs[i].size() - 1) << outputs[i];
      }
    }
    ASSERT_EQ(running, 1) << "pair " << pair;
  }
}

// A request that waits for its answer holds the request event, and a reader holds the segment: neither is a
// driver. After a hung driver is killed, a new one starts; a second one beside it is still refused.
TEST_F(SimulatorsTest, ADriverRestartedWhileARequestWaitsStartsAndASecondBesideItIsRefused) {
  StartDriver({});
  const platform::Event pending_request = OpenNamedEvent(kSetUserDataEventName);
  ASSERT_TRUE(pending_request.IsValid());
  ESharedMemory reader;
  ASSERT_EQ(ReadPublishedDocument(reader).outcome, PublishedDocumentOutcome::kDocument);
  driver_.KillHard();
  ASSERT_EQ(driver_.Wait(), platform::kKilledExitCode);

  platform::ChildProcess restarted;
  ASSERT_TRUE(StartCommand(restarted, {kDriver}));
  std::string output;
  std::string line;
  bool published = false;
  while (!published && restarted.ReadLine(line)) {
    output += line + "\n";
    published = line.find("published record") != std::string::npos;
  }
  EXPECT_TRUE(published) << output;

  const ProgramRun second = RunCommand({kDriver});
  EXPECT_EQ(second.status, 1);
  // Where the system tells, the line goes on to name the running driver as the holder.
  EXPECT_TRUE(second.output.starts_with(kAnotherDriver.substr(0, kAnotherDriver.size() - 1))) << second.output;
  restarted.RequestStop();
  // A driver that ignores the stop fails the case here, and is ended, rather than holding the run.
  const bool ended = restarted.WaitForEnd(std::chrono::seconds(60));
  if (!ended) restarted.KillHard();
  EXPECT_TRUE(ended) << "the restarted driver did not end on a stop request\n" << output;
  EXPECT_EQ(restarted.Wait(), ended ? 0 : platform::kKilledExitCode) << output;
}

// Readers only ever open the driver's segment: one that polls just as the driver ends must not make an
// empty segment under its name, which the next driver would take for another driver's and other readers
// for a segment with nothing published.
TEST_F(SimulatorsTest, ADriverRestartedWhileReadersPollAlwaysStarts) {
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> empty_segments{0};
  std::vector<std::thread> readers;
  readers.reserve(2);
  for (int i = 0; i < 2; ++i) {
    readers.emplace_back([&] {
      ESharedMemory segment;
      while (!done.load()) {
        const PublishedDocument read = ReadPublishedDocument(segment);
        if (read.outcome == PublishedDocumentOutcome::kNothingPublished) ++empty_segments;
        ++reads;
      }
    });
  }
  int refused = 0;
  std::string refusal;
  for (int start = 0; start < 80 && refused == 0; ++start) {
    platform::ChildProcess driver;
    // A launch that fails ends the loop, so that the readers are joined; its cause is on standard error.
    if (!StartCommand(driver, {kDriver})) {
      ADD_FAILURE() << "start " << start << ": the driver's process could not be launched";
      break;
    }
    std::string output;
    std::string line;
    bool published = false;
    while (!published && driver.ReadLine(line)) {
      output += line + "\n";
      published = line.find("published record") != std::string::npos;
    }
    if (published) driver.RequestStop();
    if (driver.Wait() != 0 || !published) {
      ++refused;
      refusal = "start " + std::to_string(start) + ": " + output;
    }
  }
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(refused, 0) << refusal;
  EXPECT_EQ(empty_segments.load(), 0) << "of " << reads.load() << " reads";
  EXPECT_GT(reads.load(), 0);
}

// Arguments reach the programs as the user typed them, whatever the system's code page: a value beyond
// ASCII is published as given, and a record file is found by a name beyond ASCII.
TEST_F(SimulatorsTest, ArgumentsAndFileNamesBeyondAsciiArriveWhole) {
  const struct {
    const char* what;
    std::string text;
    bool as_file_name;  // also a file name (quotes are not allowed in Windows file names)
  } cases[] = {
      {"Latin-1", "J\xc3\xb6hn M\xc3\xbcller", true},
      {"CJK", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", true},
      {"an emoji", "smile \xf0\x9f\x98\x80", true},
      {"spaces and quotes", "a \"quoted\" name\\", false},
  };
  const auto published_name = [] {
    ESharedMemory segment;
    VostrelLoginParams record;
    RecordFromDocument(ReadPublishedDocument(segment), record);
    return WideToUtf8(record.AuthenticationName);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartDriver({"--name", c.text});
    EXPECT_EQ(published_name(), c.text);
    StopDriver();
    if (!c.as_file_name) continue;
    VostrelLoginParams record;
    record.DataValid = true;
    record.AuthenticationName = u"from the file";
    std::string document;
    record.ToXml(document, "");
    const std::string path = WriteFile(document, " " + c.text + ".xml");
    StartDriver({"--record", path});
    EXPECT_EQ(published_name(), "from the file");
    StopDriver();
    std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())));
  }
}

// A test changes what the driver publishes without taking the segment away: it rewrites the file and asks.
TEST_F(SimulatorsTest, DriverRereadsItsRecordWhenAskedAndKeepsItWhenTheFileFails) {
  const std::string record = kSampleRecord;
  const std::string path = WriteFile(record);
  StartDriver({"--record", path});
  platform::ChildProcess watcher;
  ASSERT_TRUE(watcher.Start(kRead, {"--watch", "--timeout", "120"}));
  ASSERT_TRUE(WaitForLine(watcher, "AuthenticationName: j&doe"));

  std::string changed = record;
  changed.replace(changed.find("j&amp;doe"), 9, "alice");
  ASSERT_EQ(WriteFile(changed), path);
  const ProgramRun asked = RunToEnd(kDriver, {"--reload"}, kErrorsToOutput);
  EXPECT_EQ(asked.status, 0) << asked.output;
  EXPECT_TRUE(WaitForLine(driver_, "re-read the record"));
  EXPECT_TRUE(WaitForLine(watcher, "Information updated: ")) << "published with a notice";
  EXPECT_TRUE(WaitForLine(watcher, "AuthenticationName: alice"));

  // A file that cannot be read leaves the record as it was.
  std::filesystem::remove(std::filesystem::path(std::u8string(path.begin(), path.end())));
  EXPECT_EQ(RunToEnd(kDriver, {"--reload"}, kErrorsToOutput).status, 0);
  EXPECT_TRUE(WaitForLine(driver_, "re-read failed, the record stays as it was: cannot read record file"));
  EXPECT_NE(RunToEnd(kRead, {}).output.find("AuthenticationName: alice"), std::string::npos);

  ASSERT_TRUE(watcher.RequestStop());
  EXPECT_EQ(watcher.Wait(), 0);
  StopDriver();
  const ProgramRun nobody = RunToEnd(kDriver, {"--reload"}, kErrorsToOutput);
  EXPECT_EQ(nobody.status, 1);
  EXPECT_TRUE(nobody.output.starts_with("vostrel-driver-sim: no simulated driver to ask")) << nobody.output;
}

TEST_F(SimulatorsTest, UsageErrorsNameTheProblem) {
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {kDriver, {"--port", "eighty"}, "vostrel-driver-sim: --port needs a 32-bit integer, got 'eighty'"},
      {kDriver, {"--republish-every", "0"}, "vostrel-driver-sim: --republish-every needs a positive number"},
      {kDriver, {"--record"}, "vostrel-driver-sim: option '--record' needs a value"},
      {kDriver, {"--no-such-field", "x"}, "vostrel-driver-sim: unknown option '--no-such-field'"},
      {kDriver, {"--bogus"}, "vostrel-driver-sim: unknown option '--bogus'"},
      {kDriver, {"--reload", "--name", "x"}, "vostrel-driver-sim: --reload goes alone"},
      {kCompanion, {"--bogus"}, "vostreln3.exe: unknown option '--bogus'"},
      {kCompanion, {"now"}, "vostreln3.exe: unexpected argument 'now'"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunToEnd(c.program, c.args, kErrorsToOutput);
    EXPECT_EQ(run.status, 64) << c.program << " " << c.args[0];
    EXPECT_TRUE(run.output.starts_with(c.message)) << run.output;
  }
}

TEST_F(SimulatorsTest, CompanionEndsOnTheShutdownEvent) {
  platform::ChildProcess companion;
  ASSERT_TRUE(companion.Start(kCompanion, {}));
  ASSERT_TRUE(WaitForLine(companion, "waiting for TapixShutDownNotifyForInstallUninstall"));
  ASSERT_TRUE(SetNamedEvent(kShutdownEventName));
  EXPECT_TRUE(WaitForLine(companion, "shutdown requested"));
  EXPECT_EQ(companion.Wait(), 0);
  EXPECT_FALSE(SetNamedEvent(kShutdownEventName)) << "its event is gone with it";
}

// One companion per session: a second one leaves the shutdown event, and the session, to the first, so
// that one shutdown request ends the companion.
TEST_F(SimulatorsTest, SecondCompanionRefusesToRun) {
  platform::ChildProcess first;
  ASSERT_TRUE(first.Start(kCompanion, {}));
  ASSERT_TRUE(WaitForLine(first, "waiting for TapixShutDownNotifyForInstallUninstall"));
  const ProgramRun second = RunCommand({kCompanion});
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_EQ(second.output, "vostreln3.exe: another vostreln3.exe runs in this session (its shutdown event exists)\n");
  ASSERT_TRUE(SetNamedEvent(kShutdownEventName));
  EXPECT_TRUE(WaitForLine(first, "shutdown requested"));
  EXPECT_EQ(first.Wait(), 0);
}

}  // namespace

}  // namespace vostrel
