// Every program of ours answers --help and --version and refuses an unknown option, without doing its work:
// the companion does not start, the tester opens no dialog, the driver publishes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/ctl/ctl_fixture.h"

namespace vostrel {

namespace {

struct Program {
  const char* name;  // as it names itself in messages
  std::string path;
};

std::vector<Program> Programs() {
  std::vector<Program> programs = {
      {"vostrelctl", kVostrelctl},
      {"vostrel-read", kVostrelRead},
      {"vostrel-driver-sim", kDriverSim},
      {"vostreln3.exe", HelperProgram(VOSTREL_COMPANION_SIM)},
  };
#ifdef VOSTREL_TESTER
  programs.push_back({"vostrelntester", HelperProgram(VOSTREL_TESTER)});
#endif
  return programs;
}

class ProgramConventionsTest : public CtlTest, public testing::WithParamInterface<Program> {};

TEST_P(ProgramConventionsTest, AnswersHelpAndVersionAndRefusesAnUnknownOption) {
  const Program& program = GetParam();
  const ScriptRun help = Run({"--help"}, program.path);
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_TRUE(help.out.starts_with("usage: " + std::string(program.name))) << help.out;
  EXPECT_EQ(help.err, "");

  const ScriptRun version = Run({"--version"}, program.path);
  EXPECT_EQ(version.status, 0) << version.err;
  // The option parser's own answers end in a line feed on every system.
  EXPECT_EQ(version.out, std::string(program.name) + " " VOSTREL_VERSION "\n");
  EXPECT_EQ(version.err, "");

  const ScriptRun bogus = Run({"--bogus"}, program.path);
  EXPECT_EQ(bogus.status, 64);
  EXPECT_EQ(bogus.out, "");
  // One line (vostrelctl's and vostrel-read's end as the system's lines do), then the pointer to --help.
  EXPECT_TRUE(bogus.err.starts_with(std::string(program.name) + ": unknown option '--bogus'")) << bogus.err;
  EXPECT_EQ(std::count(bogus.err.begin(), bogus.err.end(), '\n'), 2) << bogus.err;
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ProgramConventionsTest, testing::ValuesIn(Programs()),
                         [](const testing::TestParamInfo<Program>& param_info) {
                           std::string name;
                           for (const char c : std::string(param_info.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace

}  // namespace vostrel
