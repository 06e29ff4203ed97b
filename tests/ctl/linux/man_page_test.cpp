// The manual pages against the programs' own help, which is made from the code's tables: the same commands,
// each with the same options, and the same exit statuses with the same meanings. Manual pages are installed
// on Linux only.
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "loginparams/login_params_fields.h"
#include "tests/ctl/ctl_fixture.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using ManPageTest = CtlTest;

std::string ReadManPage(const std::string& name) {
  std::ifstream file(std::string(VOSTREL_MAN_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// A line of roff as it reads: "\-" as "-", font changes, quotes and the apostrophe escape gone.
std::string Plain(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
  line = std::regex_replace(line, std::regex(R"(\\\(aq)"), "'");
  line = std::regex_replace(line, std::regex(R"(^\.(B|BR|BI|RB|I|IR)\s+)"), "");
  line = std::regex_replace(line, std::regex(R"(")"), "");
  return line;
}

// "-j, --json" or "--crlf": the options a line names, as the help's table writes them.
std::string OptionsOf(const std::string& line) {
  std::smatch match;
  const std::string plain = Plain(line);
  std::string result;
  if (std::regex_search(plain, match, std::regex(R"((^|[\s,])-([a-zA-Z])\b)"))) result = "-" + match[2].str() + ", ";
  if (std::regex_search(plain, match, std::regex(R"(--[a-z][a-z-]*)"))) return result + match[0].str();
  return {};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The lines of one section, from after ".SH NAME" to the next ".SH".
std::vector<std::string> Section(const std::string& page, const std::string& name) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : Lines(page)) {
    if (line.starts_with(".SH")) {
      inside = line == ".SH " + name;
    } else if (inside) {
      section.push_back(line);
    }
  }
  return section;
}

// Each item of a ".TP" list: its tag line and the text up to the next ".TP", ".RS" or ".RE", on one line.
// `depth` is the .RS nesting the items are taken from; `on_item` gets the tag and the text.
template <typename OnItem>
void ForEachItem(const std::vector<std::string>& section, int depth, OnItem on_item) {
  int level = 0;
  for (std::size_t i = 0; i < section.size(); ++i) {
    if (section[i] == ".RS") ++level;
    if (section[i] == ".RE") --level;
    if (section[i] != ".TP" || level != depth || i + 1 >= section.size()) continue;
    std::string text;
    for (std::size_t j = i + 2; j < section.size() && section[j] != ".TP" && section[j] != ".RS" && section[j] != ".RE";
         ++j) {
      text += (text.empty() ? "" : " ") + Plain(section[j]);
    }
    on_item(section[i + 1], text);
  }
}

// The exit statuses of a page, "N meaning" with the meaning as the help writes it: no capital, no full stop.
std::set<std::string> ManExitStatuses(const std::string& page) {
  std::set<std::string> statuses;
  ForEachItem(Section(page, "EXIT STATUS"), 0, [&statuses](const std::string& tag, std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    if (text.ends_with('.')) text.pop_back();
    statuses.insert(Plain(tag) + " " + text);
  });
  return statuses;
}

std::set<std::string> HelpExitStatuses(const std::string& help) {
  std::set<std::string> statuses;
  bool inside = false;
  for (const std::string& line : Lines(help)) {
    std::smatch match;
    if (line == "Exit status:") {
      inside = true;
    } else if (inside && std::regex_match(line, match, std::regex(R"(  (\d+)\s+(.*))"))) {
      statuses.insert(match[1].str() + " " + match[2].str());
    }
  }
  return statuses;
}

// The options of a help text's table, "--help" left out.
std::set<std::string> HelpOptions(const std::string& help) {
  std::set<std::string> options;
  for (const std::string& line : Lines(help)) {
    std::smatch match;
    if (std::regex_search(line, match, std::regex(R"(^  (-\w, |    )(--[a-z][a-z-]*))")) && match[2] != "--help") {
      options.insert((match[1] == "    " ? "" : match[1].str()) + match[2].str());
    }
  }
  return options;
}

TEST_F(ManPageTest, VostrelctlPageHasTheHelpsCommandsOptionsAndStatuses) {
  const std::string page = ReadManPage("vostrelctl.1");
  ASSERT_FALSE(page.empty()) << VOSTREL_MAN_DIR;
  const ScriptRun help = Run({"--help"});
  ASSERT_EQ(help.status, 0);

  std::set<std::string> help_commands;
  bool in_commands = false;
  for (const std::string& line : Lines(help.out)) {
    std::smatch match;
    if (line == "Commands:") in_commands = true;
    if (line.empty()) in_commands = false;
    if (in_commands && std::regex_match(line, match, std::regex(R"(  ([a-z-]+)\s+.*)"))) help_commands.insert(match[1]);
  }
  EXPECT_EQ(help_commands.size(), 11u) << help.out;

  // The page's commands and, under each, its options.
  std::map<std::string, std::set<std::string>> page_commands;
  const std::vector<std::string> section = Section(page, "COMMANDS");
  std::string current;
  int level = 0;
  for (std::size_t i = 0; i + 1 < section.size(); ++i) {
    if (section[i] == ".RS") ++level;
    if (section[i] == ".RE") --level;
    if (section[i] != ".TP") continue;
    if (level == 0) {
      std::smatch match;
      const std::string tag = Plain(section[i + 1]);
      ASSERT_TRUE(std::regex_search(tag, match, std::regex(R"(^[a-z-]+)"))) << section[i + 1];
      current = match[0];
      page_commands[current];
    } else {
      const std::string option = OptionsOf(section[i + 1]);
      if (!option.empty()) page_commands[current].insert(option);
    }
  }
  std::set<std::string> names;
  for (const auto& [name, options] : page_commands) names.insert(name);
  EXPECT_EQ(names, help_commands);

  for (const std::string& command : help_commands) {
    SCOPED_TRACE(command);
    const ScriptRun command_help = Run({command, "--help"});
    ASSERT_EQ(command_help.status, 0);
    EXPECT_EQ(page_commands[command], HelpOptions(command_help.out)) << command_help.out;
  }

  const std::set<std::string> statuses = HelpExitStatuses(help.out);
  EXPECT_EQ(statuses.size(), 11u) << help.out;
  EXPECT_EQ(ManExitStatuses(page), statuses);
}

TEST_F(ManPageTest, VostrelReadPageHasTheHelpsOptionsAndStatuses) {
  const std::string page = ReadManPage("vostrel-read.1");
  ASSERT_FALSE(page.empty()) << VOSTREL_MAN_DIR;
  const ScriptRun help = Run({"--help"}, kVostrelRead);
  ASSERT_EQ(help.status, 0);

  std::set<std::string> page_options;
  ForEachItem(Section(page, "OPTIONS"), 0, [&page_options](const std::string& tag, const std::string&) {
    const std::string option = OptionsOf(tag);
    if (option != "-h, --help") page_options.insert(option);
  });
  EXPECT_EQ(page_options, HelpOptions(help.out));

  const std::set<std::string> statuses = HelpExitStatuses(help.out);
  EXPECT_EQ(statuses.size(), 9u) << help.out;
  EXPECT_EQ(ManExitStatuses(page), statuses);
}

// The fields that wait compares, as the page lists them, against the record's field table: every field but
// the password, under its element name and the name the report prints.
TEST_F(ManPageTest, VostrelctlPageListsTheFieldsWaitCompares) {
  const std::string page = ReadManPage("vostrelctl.1");
  const std::size_t wait = page.find(".B wait ");
  ASSERT_NE(wait, std::string::npos);
  const std::string intro = "or the label the report prints, in any case:\n";
  const std::size_t from = page.find(intro, wait);
  ASSERT_NE(from, std::string::npos) << "the wait command's paragraph no longer introduces its fields so";
  const std::size_t to = page.find("\nA number field", from);
  ASSERT_NE(to, std::string::npos);
  const std::string list = page.substr(from + intro.size(), to - from - intro.size());
  std::set<std::string> listed;
  const std::regex name(R"([A-Z][A-Za-z0-9]+)");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), name); it != std::sregex_iterator(); ++it) {
    listed.insert(it->str());
  }

  std::set<std::string> compared;
  for (const LoginParamsField& field : LoginParamsFields()) {
    if (field.secret) continue;
    compared.insert(WideToUtf8(field.name));
    compared.insert(WideToUtf8(ReportName(field)));
  }
  EXPECT_EQ(listed, compared) << list;
}

TEST_F(ManPageTest, PagesNameTheSegmentByItsName) {
  for (const char* name : {"vostrelctl.1", "vostrelntester.1"}) {
    SCOPED_TRACE(name);
    const std::string page = ReadManPage(name);
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find("segment\n.RB \\(dq Tapix4UserDataSharedMemory \\(dq"), std::string::npos);
    EXPECT_EQ(page.find("segment\n.RB \\(dq Tapix4GetUserData"), std::string::npos);
  }
}

}  // namespace

}  // namespace vostrel
