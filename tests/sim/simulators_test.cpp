// The simulated driver and companion and the headless reader, run as real processes under a prefix of
// their own.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "textutil/utf_convert.h"
#include "exchange/full_object_name.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "isolated_objects.h"
#include "program_run.h"
#include "platform/object_diagnostics.h"
#include "platform/linux/object_path.h"
#include "platform/shared_segment.h"
#include "tests/support/helper_program.h"
#include "tests/support/sanitizer_build.h"

namespace {

const std::string kDriver = HelperProgram(VOSTREL_DRIVER_SIM);
const std::string kCompanion = HelperProgram(VOSTREL_COMPANION_SIM);
const std::string kRead = HelperProgram(VOSTREL_READ);

// The command that runs `program` with `args` after the shell's `ulimit` with each of `limits` (for
// example "-v 1048576"), without them in sanitizer builds, which cannot run under an address-space limit.
std::vector<std::string> Limited(const std::vector<std::string>& limits, const std::string& program,
                                 const std::vector<std::string>& args) {
  std::string script;
  for (const std::string& limit : limits) script += "ulimit " + limit + " && ";
  std::vector<std::string> command = {program};
  if (!kSanitizerBuild) command = {"/bin/sh", "-c", script + "exec \"$0\" \"$@\"", program};
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

// Starts a command (program first) with its standard error on the output pipe.
bool StartCommand(platform::ChildProcess& child, const std::vector<std::string>& command) {
  return child.Start(command.front(), {command.begin() + 1, command.end()},
                     platform::ChildStreams{.pipe_input = false, .error_to_output = true});
}

class SimulatorsTest : public IsolatedObjectsTest {
 protected:
  // Starts the driver and waits for its first publication.
  void StartDriver(const std::vector<std::string>& args) {
    ASSERT_TRUE(driver_.Start(kDriver, args));
    ASSERT_TRUE(WaitForLine(driver_, "published record"));
  }

  std::string WriteFile(const std::string& content, const std::string& suffix = ".xml") {
    const std::string path = testing::TempDir() + prefix_ + suffix;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  void StopDriver() {
    driver_.RequestStop();
    EXPECT_EQ(driver_.Wait(), 0) << "the driver ends cleanly on SIGTERM";
  }

  platform::ChildProcess driver_;
};

const std::string kSampleRecord =
    R"(<?xml version="1.0" encoding="utf-8" ?><VostrelLoginParams Version="1.0">)"
    R"(<AuthenticationName>j&amp;doe</AuthenticationName><AuthenticationPassword>secret</AuthenticationPassword>)"
    R"(<ServerName>srv01</ServerName><ServerPort>8080</ServerPort></VostrelLoginParams>)";

TEST_F(SimulatorsTest, ReaderWithoutDriverSaysTheSegmentIsMissing) {
  const ProgramRun run = RunToEnd(kRead, {});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output,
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
  StartDriver({"--name", "alice", "--password", "pw\xC3\xA4", "--port", "99", "--lumacord-mode", "1", "--controller",
               "ctl"});
  const ProgramRun report = RunToEnd(kRead, {});
  EXPECT_EQ(report.status, 0);
  for (const char* line : {"AuthenticationName: alice\r\n", "AuthenticationPassword length: 3\r\n", "ServerPort: 99\r\n",
                           "LumacordMode: enabled (1)\r\n", "LumacordController: ctl\r\n"}) {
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

  kill(watcher.id(), SIGINT);
  EXPECT_EQ(watcher.Wait(), 0) << "an interrupted watch ends with the status of its last read";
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

TEST_F(SimulatorsTest, DriverPublishesOnlySmallRegularRecordFiles) {
  const std::string fifo = testing::TempDir() + prefix_ + ".fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string path;
    const char* refusal;  // none: the driver runs and publishes the file
  } cases[] = {
      {"directory", testing::TempDir(), "is a directory, not a regular file"},
      {"endless device", "/dev/zero", "is a character device, not a regular file"},
      {"FIFO without a writer", fifo, "is a FIFO, not a regular file"},
      {"largest that fits", WriteFile(std::string(3999, '<'), ".fits.xml"), nullptr},
      {"one byte too many", WriteFile(std::string(4000, '<'), ".over.xml"), "has 4000 bytes or more"},
      {"missing", "/nonexistent/record.xml", "cannot read record file '/nonexistent/record.xml'"},
  };
  for (const auto& c : cases) {
    // A driver that reads without bound runs into the limit instead of taking the machine's memory.
    platform::ChildProcess driver;
    ASSERT_TRUE(StartCommand(driver, Limited({"-v 1048576"}, kDriver, {"--record", c.path}))) << c.name;
    std::string output;
    std::string line;
    bool published = false;
    while (!published && driver.ReadLine(line)) {
      output += line + "\n";
      published = line.find("published record (3999 bytes)") != std::string::npos;
    }
    // A driver that hangs is ended here.
    if (c.refusal == nullptr) {
      driver.RequestStop();
    } else {
      driver.KillHard();
    }
    const int status = driver.Wait();
    if (c.refusal == nullptr) {
      EXPECT_TRUE(published) << c.name << ":\n" << output;
      EXPECT_EQ(status, 0) << c.name;
    } else {
      EXPECT_EQ(status, 1) << c.name << ":\n" << output;
      EXPECT_TRUE(output.starts_with("vostrel-driver-sim: ")) << c.name << ":\n" << output;
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.name << ":\n" << output;
      EXPECT_NE(output.find(c.refusal), std::string::npos) << c.name << ":\n" << output;
    }
  }
  unlink(fifo.c_str());
}

// Output and exit code of a command run to its end, standard error included.
ProgramRun RunCommand(const std::vector<std::string>& command) {
  platform::ChildProcess child;
  ProgramRun run;
  if (!StartCommand(child, command)) return run;
  std::string line;
  while (child.ReadLine(line)) run.output += line + "\n";
  run.status = child.Wait();
  return run;
}

TEST_F(SimulatorsTest, SimulatorsThatCannotStartTheirSignalThreadSaySoAndEnd) {
  if (kSanitizerBuild) GTEST_SKIP() << "address-space limits do not work under the sanitizers";
  // A thread's stack is as large as the stack limit; with that above the address-space limit no thread
  // can be made, while the process itself, whose main stack grows as it needs, still starts.
  const std::vector<std::string> no_threads = {"-v 524288", "-s 1048576"};
  const struct {
    std::string program;
    const char* message;
  } cases[] = {
      {kDriver, "vostrel-driver-sim: cannot start the thread that waits for SIGINT and SIGTERM\n"},
      {kCompanion, "vostreln3.exe: cannot start the thread that waits for SIGINT and SIGTERM\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunCommand(Limited(no_threads, c.program, {}));
    EXPECT_EQ(run.status, 1) << c.program << ":\n" << run.output;
    EXPECT_EQ(run.output, c.message);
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
      if (published[i]) {
        ++running;
        drivers[i].RequestStop();
        EXPECT_EQ(drivers[i].Wait(), 0);
      } else {
        EXPECT_EQ(drivers[i].Wait(), 1) << outputs[i];
        EXPECT_EQ(outputs[i], "vostrel-driver-sim: the user-data segment exists already: another driver is running\n");
      }
    }
    ASSERT_EQ(running, 1) << "pair " << pair;
  }
}

TEST_F(SimulatorsTest, DriverNamesTheObjectItCannotCreateAndWhy) {
  const struct {
    platform::ObjectType type;
    platform::linux_backend::ObjectKind kind;
    std::u16string full_name;
    const char* what;
  } cases[] = {
      {platform::ObjectType::kSegment, platform::linux_backend::ObjectKind::kSegment,
       SegmentObjectName(kUserDataSegmentName, true), "segment"},
      {platform::ObjectType::kEvent, platform::linux_backend::ObjectKind::kEvent, GlobalObjectName(kSetUserDataEventName),
       "event"},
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

TEST_F(SimulatorsTest, UsageErrorsNameTheProblem) {
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {kRead, {"--timeout", "5"}, "vostrel-read: --timeout needs --watch"},
      {kRead, {"--watch", "--timeout", "soon"}, "vostrel-read: --timeout needs a number of seconds, got 'soon'"},
      {kRead, {"--xml", "--watch"}, "vostrel-read: --xml and --watch exclude each other"},
      {kDriver, {"--port", "eighty"}, "vostrel-driver-sim: --port needs a 32-bit integer, got 'eighty'"},
      {kDriver, {"--republish-every", "0"}, "vostrel-driver-sim: --republish-every needs a positive number"},
      {kDriver, {"--record"}, "vostrel-driver-sim: option '--record' needs a value"},
      {kDriver, {"--no-such-field", "x"}, "vostrel-driver-sim: unknown option '--no-such-field'"},
      {kDriver, {"--bogus"}, "vostrel-driver-sim: unknown option '--bogus'"},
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

}  // namespace
