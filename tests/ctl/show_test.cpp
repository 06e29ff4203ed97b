// vostrelctl show, xml and the older vostrel-read: what a script gets for each state of the segment.
#include <regex>

#include "ctl_fixture.h"

namespace {

using ShowTest = CtlTest;

TEST_F(ShowTest, EachStateHasItsStatusAndItsMessage) {
  const struct {
    const char* name;
    std::string record;  // published by the driver; empty: no driver
    int status;
    std::string out_part;
    std::string err_part;
  } cases[] = {
      {"no driver", "", 2, "", "vostrelctl: Shared memory is not existing! Looks like the TAPI driver"},
      {"valid record", RecordWith("jdoe", "s3cret"), 0, "AuthenticationName: jdoe\r\n", ""},
      {"invalid record", R"(<Other Version="1.0"/>)", 1, "Data is invalid\r\n", ""},
      {"nothing published", "no XML here", 3, "", "vostrelctl: Could not query information from shared memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.record.empty()) {
      const std::string path = testing::TempDir() + prefix_ + ".xml";
      std::FILE* file = std::fopen(path.c_str(), "wb");
      std::fwrite(c.record.data(), 1, c.record.size(), file);
      std::fclose(file);
      StartDriverSim({"--record", path});
    }
    const ScriptRun run = Run({"show"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.out.find(c.out_part), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    if (c.err_part.empty()) {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(run.out.find("s3cret"), std::string::npos);

    // The older reader gives the same status, with the dialog's texts on standard output.
    const ScriptRun old = Run({}, kVostrelRead);
    EXPECT_EQ(old.status, c.status);
    if (driver_.id() > 0) {
      driver_.RequestStop();
      EXPECT_EQ(driver_.Wait(), 0);
    }
  }
}

TEST_F(ShowTest, JsonHasEveryFieldTheValueSetsLabelledAndThePasswordsLengthOnly) {
  StartDriverSim({"--name", "jdoe", "--password", "s3cret", "--ssl-mode", "1", "--port", "8080", "--host-location",
                  "2"});
  const ScriptRun run = Run({"show", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("s3cret"), std::string::npos);
  const nlohmann::json json = ParseJson(run.out);
  ASSERT_TRUE(json.is_object()) << run.out;
  EXPECT_EQ(json["outcome"], "document");
  EXPECT_EQ(json["valid"], true);
  EXPECT_TRUE(std::regex_match(json["read_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  EXPECT_EQ(json["AuthenticationName"], "jdoe");
  EXPECT_EQ(json["AuthenticationPassword"], nlohmann::json({{"length", 6}}));
  EXPECT_EQ(json["ServerPort"], 8080);
  EXPECT_EQ(json["SSLMode"], nlohmann::json({{"value", 1}, {"label", "enabled"}}));
  EXPECT_EQ(json["HostLocation"], nlohmann::json({{"value", 2}, {"label", "dns"}}));
  EXPECT_EQ(json["ClientLoginOption"]["label"], "USERIMPLICIT");
  for (const char* field : {"ClientLoginParamsSource", "ComputerName", "DomainName", "DomainSID", "ServerName",
                            "LumacordMode", "LumacordVennetID", "LumacordController"}) {
    EXPECT_TRUE(json.contains(field)) << field;
  }

  driver_.RequestStop();
  driver_.Wait();
  const ScriptRun missing = Run({"show", "--json"});
  EXPECT_EQ(missing.status, 2);
  const nlohmann::json none = ParseJson(missing.out);
  EXPECT_EQ(none["outcome"], "segment-missing");
  EXPECT_EQ(none["valid"], false);
  EXPECT_FALSE(none.contains("AuthenticationName"));
}

TEST_F(ShowTest, XmlMasksThePasswordUnlessAsked) {
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("jdoe", "s3cret")));
  const ScriptRun masked = Run({"xml"});
  EXPECT_EQ(masked.status, 0);
  EXPECT_EQ(masked.out, RecordWith("jdoe", "******") + "\n");
  const ScriptRun shown = Run({"xml", "--show-password"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, RecordWith("jdoe", "s3cret") + "\n");
}

TEST_F(ShowTest, UsageErrorsNameTheProblem) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{}, "vostrelctl: a command is needed"},
      {{"frobnicate"}, "vostrelctl: unknown command 'frobnicate'"},
      {{"--frobnicate"}, "vostrelctl: unknown option '--frobnicate'"},
      {{"show", "--xml"}, "vostrelctl: unknown option '--xml'"},
      {{"show", "extra"}, "vostrelctl: unexpected argument 'extra'"},
      {{"show", "--json=yes"}, "vostrelctl: option '--json' takes no value"},
      {{"watch", "--timeout"}, "vostrelctl: option '--timeout' needs a value"},
      {{"watch", "--timeout", "soon"}, "vostrelctl: --timeout needs a number of seconds, got 'soon'"},
      {{"watch", "--timeout=-1"}, "vostrelctl: --timeout needs a number of seconds, got '-1'"},
      {{"watch", "--count", "0"}, "vostrelctl: --count needs a number of at least 1, got '0'"},
      {{"wait"}, "vostrelctl: nothing to wait for"},
      {{"wait", "Nobody=x"}, "vostrelctl: unknown field 'Nobody' (fields: ClientLoginOption, "},
      {{"wait", "AuthenticationPassword=x"}, "vostrelctl: the password is not compared"},
      {{"wait", "jdoe"}, "vostrelctl: expected FIELD=VALUE, got 'jdoe'"},
      {{"wait", "--valid", "--invalid"}, "vostrelctl: --valid and --invalid exclude each other"},
      {{"companion"}, "vostrelctl: expected one of status, start, stop"},
      {{"companion", "restart"}, "vostrelctl: unknown action 'restart'"},
      {{"companion", "stop", "--json"}, "vostrelctl: --json goes with status only"},
  };
  for (const auto& c : cases) {
    const ScriptRun run = Run(c.args);
    EXPECT_EQ(run.status, 64) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_TRUE(run.err.starts_with(c.message)) << run.err;
    EXPECT_EQ(run.out, "");
  }
  for (const char* command : {"show", "xml", "watch", "request", "auth-failed", "wait", "companion", "objects"}) {
    const ScriptRun help = Run({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_TRUE(help.out.starts_with(std::string("usage: vostrelctl ") + command)) << help.out;
  }
}

}  // namespace
