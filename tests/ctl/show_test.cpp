// vostrelctl show, xml and the older vostrel-read: what a script gets for each state of the segment.
#include <algorithm>
#include <regex>
#include <sstream>

#include "ctl_fixture.h"
#include "loginparams/login_params_fields.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using ShowTest = CtlTest;

// Text without its system line ends: what is left of a "\r" then is one that does not belong.
std::string WithoutLineEnds(std::string text) {
  for (std::size_t at = 0; (at = text.find(kLineEnd, at)) != std::string::npos;) text.erase(at, kLineEnd.size());
  return text;
}

// Each case publishes one record, or none, and checks vostrelctl show and vostrel-read against it,
// stopping its driver before the next case.
TEST_F(ShowTest, EachStateHasItsStatusAndItsMessage) {
  const struct {
    const char* name;
    // For the "no driver" case no record is written, so the segment is absent.
    std::string record;  // published by the driver; empty: no driver
    int status;
    std::string out_part;
    std::string err_part;
  } cases[] = {
      {"no driver", "", 2, "", "vostrelctl: Shared memory is not existing! Looks like the TAPI driver"},
      {"valid record", RecordWith("jdoe", "s3cret"), 0, "AuthenticationName: jdoe" + kLineEnd, ""},
      {"invalid record", R"(<Other Version="1.0"/>)", 1, "Data is invalid" + kLineEnd, ""},
      {"nothing published", "no XML here", 3, "", "vostrelctl: Could not query information from shared memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty record means no driver is started, so show reads a segment that does not exist.
    if (!c.record.empty()) {
      // The file holds the record's bytes exactly ("wb"), and the simulated driver publishes them
      // as they are.
      const std::string path = testing::TempDir() + prefix_ + ".xml";
      std::FILE* file = std::fopen(path.c_str(), "wb");
      std::fwrite(c.record.data(), 1, c.record.size(), file);
      std::fclose(file);
      StartDriverSim({"--record", path});
    }
    const ScriptRun run = Run({"show"});
    // As the table maps it, the status is 0 for a valid record, 1 for an invalid one, 2 with no
    // segment and 3 when the segment holds no document.
    EXPECT_EQ(run.status, c.status);
    // An empty part is found at position 0, so an empty out_part or err_part checks nothing here;
    // the empty-stderr case is checked just below instead.
    EXPECT_NE(run.out.find(c.out_part), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
    if (c.err_part.empty()) {
      EXPECT_EQ(run.err, "");
    }
    // The password value never reaches standard output, whatever the state.
    EXPECT_EQ(run.out.find("s3cret"), std::string::npos);
    // Only the system line end may carry a "\r"; any other "\r" would mean mixed line ends in the
    // report.
    EXPECT_EQ(WithoutLineEnds(run.out).find('\r'), std::string::npos) << "one kind of line end";

    // The older reader gives the same status, with the dialog's texts and bytes on standard output; --crlf
    // gives those bytes too.
    const ScriptRun old = Run({}, kVostrelRead);
    EXPECT_EQ(old.status, c.status);
    // Only a read that found a document has text to compare; statuses 2 and 3 carry their message
    // on stderr only.
    if (c.status <= 1) {
      // The expected line loses its system line end and takes "\r\n": "Data is invalid" followed
      // by kLineEnd becomes "Data is invalid\r\n", the ending the older reader writes.
      EXPECT_NE(old.out.find(c.out_part.substr(0, c.out_part.size() - kLineEnd.size()) + "\r\n"), std::string::npos);
      // show --crlf must match the older reader byte for byte, not just contain the same line.
      EXPECT_EQ(Run({"show", "--crlf"}).out, old.out);
    }
    // Only cases that started a driver stop it, and it must end with status 0, so the next case
    // starts from its own state.
    if (driver_.id() > 0) {
      driver_.RequestStop();
      EXPECT_EQ(driver_.Wait(), 0);
    }
  }
}

TEST_F(ShowTest, JsonHasEveryFieldTheValueSetsLabelledAndThePasswordsLengthOnly) {
  StartDriverSim(
      {"--name", "jdoe", "--password", "s3cret", "--ssl-mode", "1", "--port", "8080", "--host-location", "2"});
  const ScriptRun run = Run({"show", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The password is absent from the raw text, not only from the parsed fields.
  EXPECT_EQ(run.out.find("s3cret"), std::string::npos);
  const nlohmann::json json = ParseJson(run.out);
  ASSERT_TRUE(json.is_object()) << run.out;
  EXPECT_EQ(json["outcome"], "document");
  EXPECT_EQ(json["valid"], true);
  // read_at is a UTC time with milliseconds and a trailing Z.
  EXPECT_TRUE(
      std::regex_match(json["read_at"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  EXPECT_EQ(json["AuthenticationName"], "jdoe");
  // Only the length is given: "s3cret" has 6 characters.
  EXPECT_EQ(json["AuthenticationPassword"], nlohmann::json({{"length", 6}}));
  EXPECT_EQ(json["ServerPort"], 8080);
  // Fields with a set of values carry both the number and its label, so 1 shows as "enabled".
  EXPECT_EQ(json["SSLMode"], nlohmann::json({{"value", 1}, {"label", "enabled"}}));
  EXPECT_EQ(json["HostLocation"], nlohmann::json({{"value", 2}, {"label", "dns"}}));
  EXPECT_EQ(json["ClientLoginOption"]["label"], "USERIMPLICIT");
  // Every field of the table has a key under its UTF-8 name, the password included, as an object
  // holding its length.
  for (const LoginParamsField& field : LoginParamsFields()) {
    EXPECT_TRUE(json.contains(WideToUtf8(field.name))) << WideToUtf8(field.name);
  }

  driver_.RequestStop();
  driver_.Wait();
  // With the driver stopped the segment is gone, and --json still writes a JSON object on standard
  // output.
  const ScriptRun missing = Run({"show", "--json"});
  // This is the same status 2 that plain show gives with no driver.
  EXPECT_EQ(missing.status, 2);
  const nlohmann::json none = ParseJson(missing.out);
  EXPECT_EQ(none["outcome"], "segment-missing");
  EXPECT_EQ(none["valid"], false);
  // A missing segment has no field keys, only outcome and valid.
  EXPECT_FALSE(none.contains("AuthenticationName"));
}

TEST_F(ShowTest, XmlMasksThePasswordUnlessAsked) {
  StartStandIn();
  ASSERT_TRUE(Tell("text " + RecordWith("jdoe", "s3cret")));
  const ScriptRun masked = Run({"xml"});
  EXPECT_EQ(masked.status, 0);
  // The mask keeps the length: six characters become six asterisks.
  EXPECT_EQ(masked.out, RecordWith("jdoe", "******") + kLineEnd);
  const ScriptRun shown = Run({"xml", "--show-password"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, RecordWith("jdoe", "s3cret") + kLineEnd);

  // A document's own line ends are its bytes, kept on every system.
  driver_.CloseInput();
  ASSERT_EQ(driver_.Wait(), 0);
  std::string document = RecordWith("jdoe");
  // The + 2 steps past "?>", so the "\r\n" goes straight after the declaration.
  document.insert(document.find("?>") + 2, "\r\n");
  // A lone "\n" before the root's closing tag makes the document mix two kinds of line end.
  document.insert(document.find("</VostrelLoginParams>"), "\n");
  const std::string path = testing::TempDir() + prefix_ + ".xml";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(document.data(), 1, document.size(), file);
  std::fclose(file);
  StartDriverSim({"--record", path});
  // xml writes the document's bytes unchanged, both line ends included, and adds only the system
  // line end after them.
  EXPECT_EQ(Run({"xml"}).out, document + kLineEnd);
  std::remove(path.c_str());
}

TEST_F(ShowTest, FieldPrintsOneValueAsWaitNamesIt) {
  StartStandIn();
  // The name holds a space, to show that a value is printed as it is, not cut at the space.
  ASSERT_TRUE(Tell("text " + RecordWith("j doe", "s3cret", 1)));
  const struct {
    const char* name;
    std::string out;
  } cases[] = {
      {"AuthenticationName", "j doe"},        {"authenticationname", "j doe"}, {"SSLMode", "enabled"},
      {"VostrelLoginOption", "USEREXPLICIT"}, {"ServerPort", "7220"},          {"ServerName", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptRun run = Run({"show", "--field", c.name});
    EXPECT_EQ(run.status, 0) << run.err;
    // Exactly the value and one line end, with no label.
    EXPECT_EQ(run.out, c.out + kLineEnd);
    EXPECT_EQ(run.err, "");
  }
  // A value outside its set shows as its number, which wait takes back.
  ASSERT_TRUE(Tell("text " + RecordWith("jdoe", "", 7)));
  // -f is the short form of --field.
  EXPECT_EQ(Run({"show", "-f", "SSLMode"}).out, "7" + kLineEnd);

  // An invalid record holds no values; no record, the read's own status.
  ASSERT_TRUE(Tell("text <Other Version=\"1.0\"/>"));
  const ScriptRun invalid = Run({"show", "--field", "AuthenticationName"});
  // An invalid record gives status 1, nothing on standard output and a message on stderr.
  EXPECT_EQ(invalid.status, 1);
  EXPECT_EQ(invalid.out, "");
  EXPECT_NE(invalid.err.find("invalid"), std::string::npos) << invalid.err;
  driver_.CloseInput();
  ASSERT_EQ(driver_.Wait(), 0);
  const ScriptRun missing = Run({"show", "--field", "AuthenticationName"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
}

TEST_F(ShowTest, DumpShowsTheBytesAsXxdWithThePasswordMasked) {
  StartStandIn();
  ASSERT_TRUE(Tell("text not a document"));
  const ScriptRun plain = Run({"dump"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  // This is the xxd layout: an eight-digit offset, then up to 16 bytes as 4-digit pairs split by
  // spaces, padded to 39 characters, then two spaces and the text; "not a document" is 14 bytes.
  EXPECT_EQ(plain.out, "00000000: 6e6f 7420 6120 646f 6375 6d65 6e74       not a document" + kLineEnd);

  // The printable column of every line, joined: what the bytes spell, across line breaks.
  const auto spelled = [](const std::string& out) {
    std::string text;
    std::stringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      // getline splits at "\n", so with "\r\n" line ends the "\r" is dropped here and stays out of
      // the joined text.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The text column starts at 10 + 39 + 2 = 51; min keeps a shorter line from throwing in
      // substr.
      text += line.substr(std::min(line.size(), std::size_t{51}));
    }
    return text;
  };

  // A document, then a short text over it: --length shows the document's rest too, its password masked.
  ASSERT_TRUE(Tell("text " + RecordWith("jdoe", "s3cret-long-password")));
  // "x" overwrites only the start of the longer document, and its remaining bytes stay in the
  // segment.
  ASSERT_TRUE(Tell("text x"));
  // Plain dump shows one byte here: "78", 37 spaces of padding, then the text column.
  EXPECT_EQ(Run({"dump"}).out, "00000000: 78" + std::string(37, ' ') + "  x" + kLineEnd);
  const ScriptRun whole = Run({"dump", "--length", "4000"});
  EXPECT_EQ(whole.status, 0) << whole.err;
  // --length 4000 gives the whole segment: 4000 / 16 = 250 lines.
  EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 250) << "4000 bytes, 16 a line";
  // Even in the bytes left after the short text, where no whole document is read, the password's
  // content is masked.
  EXPECT_NE(spelled(whole.out).find("<AuthenticationPassword>*****"), std::string::npos) << whole.out;
  EXPECT_EQ(spelled(whole.out).find("s3cret"), std::string::npos) << whole.out;

  ASSERT_TRUE(Tell("text " + RecordWith("jdoe", "s3cret")));
  const ScriptRun document = Run({"dump"});
  EXPECT_EQ(document.status, 0) << document.err;
  EXPECT_NE(spelled(document.out).find(">******<"), std::string::npos) << document.out;
  EXPECT_EQ(spelled(document.out).find("s3cret"), std::string::npos) << document.out;
  // --show-password leaves the bytes as they are.
  EXPECT_NE(spelled(Run({"dump", "--show-password"}).out).find(">s3cret<"), std::string::npos);

  driver_.CloseInput();
  ASSERT_EQ(driver_.Wait(), 0);
  // With no segment, dump writes nothing on standard output and fails with status 2.
  const ScriptRun missing = Run({"dump"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("Shared memory is not existing!"), std::string::npos) << missing.err;
}

TEST_F(ShowTest, UsageErrorsAreOneLineAndPointToTheCommandsHelp) {
  const struct {
    std::vector<std::string> args;
    std::string message;
    std::string help;  // the command named in "Try 'vostrelctl ... --help'."
  } cases[] = {
      {{}, "a command is needed", ""},
      {{"frobnicate"}, "unknown command 'frobnicate'", ""},
      {{"--frobnicate"}, "unknown option '--frobnicate'", ""},
      {{"--version", "show"}, "--version takes nothing after it", ""},
      {{"help", "frobnicate"}, "unknown command 'frobnicate'", ""},
      {{"help", "show", "xml"}, "help takes one command", ""},
      {{"show", "--xml"}, "unknown option '--xml'", " show"},
      {{"show", "-x"}, "unknown option '-x'", " show"},
      {{"show", "-jx"}, "unknown option '-x'", " show"},
      {{"show", "extra"}, "unexpected argument 'extra'", " show"},
      {{"show", "--", "-j"}, "unexpected argument '-j'", " show"},
      {{"show", "--json=yes"}, "option '--json' takes no value", " show"},
      {{"xml", "-j"}, "unknown option '-j'", " xml"},
      {{"watch", "--timeout"}, "option '--timeout' needs a value", " watch"},
      {{"watch", "-t"}, "option '-t' needs a value", " watch"},
      {{"watch", "--timeout", "soon"}, "--timeout needs a number of seconds, got 'soon' (or with a unit: ", " watch"},
      {{"watch", "--timeout=-1"}, "--timeout needs a number of seconds, got '-1'", " watch"},
      {{"watch", "-t", "5h"}, "--timeout needs a number of seconds, got '5h'", " watch"},
      {{"watch", "-n", "0"}, "--count needs a whole number of at least 1, got '0'", " watch"},
      {{"request", "-t", "1e3"}, "--timeout needs a number of seconds, got '1e3'", " request"},
      {{"auth-failed", "now"}, "unexpected argument 'now'", " auth-failed"},
      {{"wait"}, "nothing to wait for", " wait"},
      {{"wait", "Nobody=x"}, "unknown field 'Nobody' (fields: ClientLoginOption, ", " wait"},
      {{"wait", "AuthenticationPassword=x"}, "the password is not compared", " wait"},
      {{"wait", "jdoe"}, "expected FIELD=VALUE, got 'jdoe'", " wait"},
      {{"wait", "SSLMode=maybe"},
       "SSLMode has no value 'maybe' (values: off, enabled, forced, other, or a number)",
       " wait"},
      {{"wait", "SSLMode=enabled", "SSLMode=off"},
       "'SSLMode=enabled' and 'SSLMode=off' can never hold together",
       " wait"},
      {{"wait", "--valid", "--invalid"}, "--valid and --invalid exclude each other", " wait"},
      {{"companion"}, "expected one of status, start, stop", " companion"},
      {{"companion", "restart"}, "unknown action 'restart'", " companion"},
      {{"companion", "stop", "--json"}, "--json goes with status only", " companion"},
      {{"objects", "--legend"}, "unknown option '--legend'", " objects"},
      {{"show", "--field", "Nobody"}, "unknown field 'Nobody' (fields: ClientLoginOption, ", " show"},
      {{"show", "-f", "AuthenticationPassword"}, "the password is not shown", " show"},
      {{"show", "--field", "SSLMode", "--json"}, "--field and --json exclude each other", " show"},
      {{"request", "--count", "0"}, "--count needs a whole number of at least 1, got '0'", " request"},
      {{"request", "--quiet", "--json"}, "--json and --quiet exclude each other", " request"},
      {{"dump", "--length", "4001"}, "--length goes up to the segment's 4000 bytes", " dump"},
      {{"dump", "-l", "x"}, "--length needs a whole number of at least 1, got 'x'", " dump"},
  };
  for (const auto& c : cases) {
    // The first and the last argument name each case; a case with no arguments is labelled
    // "(nothing)".
    const std::string label = c.args.empty() ? "(nothing)" : c.args[0] + " " + c.args.back();
    SCOPED_TRACE(label);
    const ScriptRun run = Run(c.args);
    // Every usage error here exits with status 64.
    EXPECT_EQ(run.status, 64);
    // The message must be one line: everything after its first "\n" is the hint line alone.
    const std::size_t end = run.err.find('\n');
    ASSERT_NE(end, std::string::npos) << run.err;
    EXPECT_TRUE(run.err.starts_with("vostrelctl: " + c.message)) << run.err;
    // An empty help gives "Try 'vostrelctl --help'."; " show" gives "Try 'vostrelctl show
    // --help'.".
    EXPECT_EQ(run.err.substr(end + 1), "Try 'vostrelctl" + c.help + " --help'." + kLineEnd);
    // Usage errors write nothing to standard output.
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ShowTest, HelpAndVersionGoToStandardOutput) {
  const ScriptRun general = Run({"--help"});
  EXPECT_EQ(general.status, 0);
  EXPECT_TRUE(general.out.starts_with("usage: vostrelctl COMMAND")) << general.out;
  // help, -h and --help all print the same general text, and help --help does too.
  EXPECT_EQ(Run({"help"}).out, general.out);
  EXPECT_EQ(Run({"-h"}).out, general.out);
  EXPECT_EQ(Run({"help", "--help"}).out, general.out);
  for (const char* command :
       {"show", "xml", "watch", "request", "auth-failed", "wait", "companion", "objects", "dump"}) {
    SCOPED_TRACE(command);
    const ScriptRun help = Run({command, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with(std::string("usage: vostrelctl ") + command)) << help.out;
    // help COMMAND, COMMAND --help and COMMAND -h print identical text, all on standard output.
    EXPECT_EQ(Run({"help", command}).out, help.out);
    EXPECT_EQ(Run({command, "-h"}).out, help.out);
    EXPECT_EQ(help.err, "");
  }
  const ScriptRun version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  // The whole output must be the name, a space, a number with at least one dot, and "\n".
  EXPECT_TRUE(std::regex_match(version.out, std::regex(R"(vostrelctl \d+(\.\d+)+\n)"))) << version.out;
  const ScriptRun read_version = Run({"--version"}, kVostrelRead);
  EXPECT_EQ(read_version.status, 0);
  // vostrel-read prints the same version text with its own name in front: everything after
  // "vostrelctl" is reused.
  EXPECT_EQ(read_version.out, "vostrel-read" + version.out.substr(std::string("vostrelctl").size()));
}

}  // namespace

}  // namespace vostrel
