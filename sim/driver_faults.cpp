/*
 * Keeps the table of faults a simulated driver can inject, parses fault arguments into a
 * DriverFaults set, builds help text from the table, and rewrites a login document to carry the
 * chosen faults. FaultedDocument applies the document faults in a fixed order, checks the result
 * against the segment size, and finally pads away the terminator when asked.
 */
#include "sim/driver_faults.h"

#include <charconv>
#include <regex>

#include "loginparams/passphrase_cipher.h"

namespace vostrel {

namespace {

// This order sets both the help listing and the name search, where the first match wins.
constexpr DriverFaultInfo kFaults[] = {
    {"no-nul", DriverFault::kNoNul, "fill the whole segment: no NUL ends the document"},
    {"segment-size", DriverFault::kSegmentSize, "make the segment 8192 bytes instead of 4000"},
    {"encrypted", DriverFault::kEncrypted, "publish the document passphrase-protected"},
    {"invalid-utf8", DriverFault::kInvalidUtf8, "put a Latin-1 byte (0xE9) into the user name"},
    {"not-well-formed", DriverFault::kNotWellFormed, "leave out the root element's end tag"},
    {"wrong-root", DriverFault::kWrongRoot, "name the root element LoginParams"},
    {"bad-port", DriverFault::kBadPort, "publish ServerPort 0"},
    {"unknown-value", DriverFault::kUnknownValue, "publish SSLMode 7, no value of its set"},
    {"extra-element", DriverFault::kExtraElement, "add an element the record does not know"},
    {"early-notice", DriverFault::kEarlyNotice, "on a request, signal the notice before the document is written"},
    {"no-answer", DriverFault::kNoAnswer, "leave every request unanswered"},
    {"slow-answer", DriverFault::kSlowAnswer, "answer each request after MS milliseconds (slow-answer=MS; 2000)"},
    {"auto-reset-notice", DriverFault::kAutoResetNotice, "make \"Tapix4GetUserData\" an automatic-reset event"},
    {"no-notice-event", DriverFault::kNoNoticeEvent, "make no \"Tapix4GetUserData\" (and signal nothing)"},
    {"no-auth-failed-event", DriverFault::kNoAuthFailedEvent, "make no \"Tapix4AuthFailed\""},
};

// Inserts `text` before the root element's end tag (the last "</"), or at the end when there is none.
void InsertBeforeEnd(std::string& document, const std::string& text) {
  // The last "</" counts as the root's end tag, which holds only when no other markup follows that
  // tag.
  const std::size_t end = document.rfind("</");
  document.insert(end == std::string::npos ? document.size() : end, text);
}

}  // namespace

std::span<const DriverFaultInfo> DriverFaultTable() { return kFaults; }

bool ParseDriverFault(std::string_view text, DriverFaults& faults, std::string& error) {
  std::string_view name = text;
  std::string_view value;
  // Only the first '=' splits the text, so "slow-answer=2=3" gets the value "2=3" and fails the
  // number check.
  if (const std::size_t equals = text.find('='); equals != std::string_view::npos) {
    name = text.substr(0, equals);
    value = text.substr(equals + 1);
  }
  for (const DriverFaultInfo& info : kFaults) {
    if (info.name != name) continue;
    // slow-answer with no value keeps whatever answer_delay the set already holds. "slow-answer="
    // has an empty value, so it falls to the branch below and is refused.
    if (info.fault == DriverFault::kSlowAnswer && !value.empty()) {
      int ms = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
      // The whole value must parse to a number above 0, so "0", "-5", "12ms" and numbers beyond
      // int range are rejected.
      if (ec != std::errc() || end != value.data() + value.size() || ms <= 0) {
        error = "slow-answer=MS needs a positive number of milliseconds, got '";
        error.append(value).append("'");
        return false;
      }
      faults.answer_delay = std::chrono::milliseconds(ms);
    } else if (text.size() != name.size()) {
      error = "the fault ";
      error.append(name).append(" takes no value");
      return false;
    }
    // A set ignores duplicates, so naming the same fault twice is harmless.
    faults.active.insert(info.fault);
    return true;
  }
  error = "unknown fault '" + std::string(name) + "' (see --help)";
  return false;
}

std::string DriverFaultHelp() {
  std::string help = "\nFaults (--fault NAME, repeatable), each a way a driver can break what the tester relies on:\n";
  for (const DriverFaultInfo& info : kFaults) {
    // Names are padded to column 22; a name of 22 characters or more still gets one space.
    help.append("  ").append(info.name).append(info.name.size() < 22 ? 22 - info.name.size() : 1, ' ');
    help.append(info.help).append("\n");
  }
  return help;
}

bool FaultedDocument(const DriverFaults& faults, std::size_t segment_size, std::string& document, std::string& error) {
  if (faults.Has(DriverFault::kWrongRoot)) {
    // Every occurrence is replaced, the end tag included, so the document stays well formed under
    // the new root name.
    document = std::regex_replace(document, std::regex("VostrelLoginParams"), "LoginParams");
  }
  if (faults.Has(DriverFault::kBadPort)) {
    document = std::regex_replace(document, std::regex("<ServerPort>[^<]*</ServerPort>"), "<ServerPort>0</ServerPort>");
  }
  if (faults.Has(DriverFault::kUnknownValue)) {
    document = std::regex_replace(document, std::regex("<SSLMode>[^<]*</SSLMode>"), "<SSLMode>7</SSLMode>");
  }
  if (faults.Has(DriverFault::kExtraElement)) InsertBeforeEnd(document, "<ExtraSetting>1</ExtraSetting>");
  if (faults.Has(DriverFault::kInvalidUtf8)) {
    // A driver that writes its user name in Latin-1: "é" as the one byte 0xE9.
    const std::size_t name = document.find("<AuthenticationName>");
    if (name != std::string::npos) {
      // The byte goes right after the opening tag, so it starts the user name. Without that
      // element it goes into a comment, so the document still carries the byte.
      document.insert(name + std::string_view("<AuthenticationName>").size(), "\xE9");
    } else {
      InsertBeforeEnd(document, "<!-- \xE9 -->");
    }
  }
  if (faults.Has(DriverFault::kNotWellFormed)) {
    // This runs after the insertions, which sit before the root's end tag, so it still cuts the
    // root's end tag and not theirs.
    const std::size_t end = document.rfind("</");
    if (end != std::string::npos) document.resize(end);
  }
  if (faults.Has(DriverFault::kEncrypted)) {
    // Encryption comes after every textual fault, so those faults are encrypted too, and the size
    // check below measures the encrypted form.
    document = EncryptString(document.c_str(), "simulated passphrase", CipherFormat::Aes256WithMac);
  }
  // One byte must stay free for the NUL; a 4000-byte segment takes at most 3999 bytes.
  if (document.size() >= segment_size) {
    error = "the faulted document has " + std::to_string(document.size()) + " bytes; the segment holds at most " +
            std::to_string(segment_size - 1);
    return false;
  }
  // Trailing white space keeps the XML as it is; only the terminating NUL is gone.
  if (faults.Has(DriverFault::kNoNul)) document.resize(segment_size, ' ');
  return true;
}

}  // namespace vostrel
