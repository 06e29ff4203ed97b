// What a person sees on a terminal: vostrelctl show and vostrel-read with standard output on a
// pseudo-terminal show a value's line breaks and hidden characters as their codes, so that no value forges
// a line of the report; into a pipe the report's bytes stay as the dialog has them.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/ctl/ctl_fixture.h"

namespace vostrel {

namespace {

struct TerminalRun {
  int status = -1;
  std::string out;
};

// Runs `program` with `args`, its standard output on a new pseudo-terminal in raw mode (so that the
// terminal translates no line end), and collects what it wrote there.
TerminalRun RunOnTerminal(const std::string& program, const std::vector<std::string>& args) {
  TerminalRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char name[128] = {};
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
    if (master >= 0) close(master);
    return run;
  }
  const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios mode{};
  if (slave < 0 || tcgetattr(slave, &mode) != 0) {
    ADD_FAILURE() << "cannot open " << name << ": " << std::strerror(errno);
    close(master);
    if (slave >= 0) close(slave);
    return run;
  }
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(null_input, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(slave);
  close(null_input);
  // The terminal's end reads an error (EIO) once the child's side is closed, at its end.
  char buffer[4096];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 120'000) <= 0) {
      ADD_FAILURE() << program << " wrote nothing for two minutes";
      kill(pid, SIGKILL);
      break;
    }
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    run.out.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

struct ForgedLineCase {
  const char* name;
  std::string value;  // the AuthenticationName element's content in the published XML
  std::string shown;  // what a terminal shows of it
  std::string bytes;  // what a pipe gets of it from vostrel-read (the report's bytes)
};

class TerminalOutputTest : public CtlTest, public testing::WithParamInterface<ForgedLineCase> {};

TEST_P(TerminalOutputTest, AValueCannotForgeAReportLine) {
  const ForgedLineCase& c = GetParam();
  const std::string path = testing::TempDir() + prefix_ + ".xml";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string record = RecordWith(c.value);
    std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
  }
  StartDriverSim({"--record", path});
  std::remove(path.c_str());

  // vostrelctl ends its lines as the system does, vostrel-read keeps the dialog's CR LF.
  const struct {
    std::string program;
    std::vector<std::string> args;
    std::string line_end;
  } programs[] = {{kVostrelctl, {"show"}, kLineEnd}, {kVostrelRead, {}, "\r\n"}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.program);
    const TerminalRun run = RunOnTerminal(p.program, p.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("AuthenticationName: " + c.shown + p.line_end), std::string::npos) << run.out;
    // The report's own lines and no more; one ComputerName line, empty as published.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 14) << run.out;
    EXPECT_NE(run.out.find("\nComputerName: " + p.line_end), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("\nComputerName: trusted-pc"), std::string::npos) << run.out;
  }

  // Into a pipe: the dialog's bytes, the value as it stands.
  const ScriptRun piped = Run({}, kVostrelRead);
  EXPECT_EQ(piped.status, 0);
  EXPECT_NE(piped.out.find("AuthenticationName: " + c.bytes + "\r\n"), std::string::npos) << piped.out;
  EXPECT_EQ(Run({"show", "--crlf"}).out, piped.out);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TerminalOutputTest,
    testing::Values(ForgedLineCase{"LineFeed", "mallory&#10;ComputerName: trusted-pc",
                                   "mallory\\x0aComputerName: trusted-pc", "mallory\r\nComputerName: trusted-pc"},
                    ForgedLineCase{"LineFeedInCdata", "<![CDATA[mallory\nComputerName: trusted-pc]]>",
                                   "mallory\\x0aComputerName: trusted-pc", "mallory\r\nComputerName: trusted-pc"},
                    ForgedLineCase{"CarriageReturnAndLineFeed", "mallory&#13;&#10;ComputerName: trusted-pc",
                                   "mallory\\x0d\\x0aComputerName: trusted-pc",
                                   "mallory\r\r\nComputerName: trusted-pc"},
                    ForgedLineCase{"LoneCarriageReturn", "mallory&#13;ComputerName: trusted-pc",
                                   "mallory\\x0dComputerName: trusted-pc", "mallory\rComputerName: trusted-pc"},
                    ForgedLineCase{"LineSeparator",
                                   "mallory\xe2\x80\xa8"
                                   "ComputerName: trusted-pc",
                                   "mallory\\u2028ComputerName: trusted-pc",
                                   "mallory\xe2\x80\xa8"
                                   "ComputerName: trusted-pc"},
                    ForgedLineCase{"ParagraphSeparator", "mallory&#x2029;ComputerName: trusted-pc",
                                   "mallory\\u2029ComputerName: trusted-pc",
                                   "mallory\xe2\x80\xa9"
                                   "ComputerName: trusted-pc"},
                    ForgedLineCase{"NextLine", "mallory&#x85;ComputerName: trusted-pc",
                                   "mallory\\u0085ComputerName: trusted-pc",
                                   "mallory\xc2\x85"
                                   "ComputerName: trusted-pc"},
                    ForgedLineCase{"ZeroWidthSpace", "jdoe&#x200B;", "jdoe\\u200b", "jdoe\xe2\x80\x8b"},
                    ForgedLineCase{"TagCharacter", "jdoe&#xE0041;", "jdoe\\U000e0041", "jdoe\xf3\xa0\x81\x81"}),
    [](const testing::TestParamInfo<ForgedLineCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace

}  // namespace vostrel
