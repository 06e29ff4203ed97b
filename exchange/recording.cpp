/*
 * Writes and reads a recording of the exchange as lines of JSON: one header line naming the format
 * and version, then one line per event carrying its microsecond offset. RecordingHeaderLine and
 * RecordedEventLine each build one compact line. ParseRecording reads them back: it checks the
 * header first, then each event's kind and fields, that offsets never decrease, and that nothing
 * follows an end event. Document bytes that JSON cannot hold as text go out as hexadecimal and are
 * decoded on reading.
 */
#include "exchange/recording.h"

#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace vostrel {

namespace {

using Json = nlohmann::ordered_json;

const char* KindName(RecordedEvent::Kind kind) {
  switch (kind) {
    case RecordedEvent::Kind::kDocument:
      return "document";
    case RecordedEvent::Kind::kOutcome:
      return "outcome";
    case RecordedEvent::Kind::kNotice:
      return "notice";
    case RecordedEvent::Kind::kEnd:
      return "end";
  }
  // Only reached for a value outside the four kinds, which is then written as a notice.
  return "notice";
}

// Reverses KindName over the same four kinds, so writer and reader cannot disagree on a name; an
// unknown name leaves `kind` unchanged.
bool KindFromName(std::string_view name, RecordedEvent::Kind& kind) {
  for (const auto candidate : {RecordedEvent::Kind::kDocument, RecordedEvent::Kind::kOutcome,
                               RecordedEvent::Kind::kNotice, RecordedEvent::Kind::kEnd}) {
    if (name == KindName(candidate)) {
      kind = candidate;
      return true;
    }
  }
  return false;
}

// Two lowercase digits per byte, high half first: the byte 0x3C gives "3c".
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    text += kDigits[value >> 4];
    text += kDigits[value & 15];
  }
  return text;
}

// Either case is accepted: "3C41" gives "<A". An odd length or any other character fails, and
// `bytes` may then hold the part decoded so far.
bool FromHex(std::string_view text, std::string& bytes) {
  if (text.size() % 2 != 0) return false;
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

// A string member, or false when it is missing or not a string.
bool StringMember(const Json& object, const char* name, std::string& value) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return false;
  value = found->get<std::string>();
  return true;
}

bool ParseHeader(const Json& line, RecordingHeader& header, std::string& error) {
  std::string format;
  // The format must match exactly; a header without it, or one that is not an object, is refused
  // as no recording at all.
  if (!line.is_object() || !StringMember(line, "format", format) || format != kRecordingFormat) {
    error = "line 1: not a recording of the exchange (no \"format\": \"" + std::string(kRecordingFormat) + "\")";
    return false;
  }
  const auto version = line.find("version");
  // A version written as 1.0 is refused too, since it is not an integer; dump() shows the found
  // value as JSON in the message.
  if (version == line.end() || !version->is_number_integer() || version->get<std::int64_t>() != kRecordingVersion) {
    error = "line 1: a recording of version " + (version == line.end() ? std::string("(none)") : version->dump()) +
            "; this program reads version " + std::to_string(kRecordingVersion);
    return false;
  }
  // The descriptive members are optional: a missing or non-string one leaves that header field as
  // it was.
  StringMember(line, "machine", header.machine);
  StringMember(line, "account", header.account);
  StringMember(line, "tool", header.tool);
  StringMember(line, "started", header.started);
  std::string password;
  // Only the exact text "included" counts; "masked" or anything else means no password.
  header.with_password = StringMember(line, "password", password) && password == "included";
  return true;
}

// The event of one line after the header; `error` without the line's number.
bool ParseEvent(const Json& line, RecordedEvent& event, std::string& error) {
  std::string kind;
  if (!line.is_object() || !StringMember(line, "event", kind) || !KindFromName(kind, event.kind)) {
    error = "no known \"event\" (document, outcome, notice or end)";
    return false;
  }
  const auto offset = line.find("offset_us");
  if (offset == line.end() || !offset->is_number_integer() || offset->get<std::int64_t>() < 0) {
    error = "no \"offset_us\" of zero or more microseconds";
    return false;
  }
  event.offset_us = offset->get<std::int64_t>();
  StringMember(line, "time", event.time);
  // A missing or non-boolean "notice" keeps the event's default; it is read for every kind, though
  // only documents and outcomes write it.
  if (const auto notice = line.find("notice"); notice != line.end() && notice->is_boolean()) event.notice = *notice;
  if (event.kind == RecordedEvent::Kind::kDocument) {
    std::string hex;
    // "document_hex" wins when both members are present.
    if (StringMember(line, "document_hex", hex)) {
      if (!FromHex(hex, event.document)) {
        error = "\"document_hex\" is not hexadecimal bytes";
        return false;
      }
    } else if (!StringMember(line, "document", event.document)) {
      error = "a document event without \"document\"";
      return false;
    }
  } else if (event.kind == RecordedEvent::Kind::kOutcome || event.kind == RecordedEvent::Kind::kEnd) {
    // An end event's "reason" is optional; only an outcome event without "outcome" fails. Notice
    // events carry nothing more.
    if (!StringMember(line, event.kind == RecordedEvent::Kind::kEnd ? "reason" : "outcome", event.outcome) &&
        event.kind == RecordedEvent::Kind::kOutcome) {
      error = "an outcome event without \"outcome\"";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string RecordingHeaderLine(const RecordingHeader& header) {
  Json line;
  line["format"] = kRecordingFormat;
  line["version"] = kRecordingVersion;
  line["machine"] = header.machine;
  line["account"] = header.account;
  line["tool"] = header.tool;
  line["started"] = header.started;
  line["password"] = header.with_password ? "included" : "masked";
  // The replace handler puts U+FFFD for invalid UTF-8 instead of throwing, so the header is always
  // written, though such bytes do not come back unchanged.
  return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string RecordedEventLine(const RecordedEvent& event) {
  Json line;
  line["time"] = event.time;
  line["offset_us"] = event.offset_us;
  line["event"] = KindName(event.kind);
  if (event.kind == RecordedEvent::Kind::kDocument || event.kind == RecordedEvent::Kind::kOutcome) {
    line["notice"] = event.notice;
  }
  if (event.kind == RecordedEvent::Kind::kOutcome) line["outcome"] = event.outcome;
  if (event.kind == RecordedEvent::Kind::kEnd) line["reason"] = event.outcome;
  // The other event kinds carry only text fields, written with the same replacing handler.
  if (event.kind != RecordedEvent::Kind::kDocument) return line.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The bytes must come back unchanged: text that JSON cannot hold as it is goes in hexadecimal.
  try {
    line["document"] = event.document;
    // The default handler throws on invalid UTF-8, which sends such a document to the hexadecimal
    // branch below.
    return line.dump();
  } catch (const nlohmann::json::exception&) {
    line.erase("document");
    line["document_hex"] = Hex(event.document);
    return line.dump();
  }
}

bool ParseRecording(std::string_view text, Recording& recording, std::string& error) {
  // Reset first; on a failure it keeps the events read before the bad line.
  recording = {};
  std::size_t number = 0;
  std::int64_t last_offset = 0;
  bool ended = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string where = "line " + std::to_string(number) + ": ";
    // Parsing without exceptions yields a discarded value for any line that is not one complete
    // JSON value.
    const Json json = Json::parse(line, nullptr, false);
    if (json.is_discarded()) {
      error = where + (line.empty() ? "empty" : "not a line of JSON (damaged or cut short)");
      return false;
    }
    if (number == 1) {
      if (!ParseHeader(json, recording.header, error)) return false;
      continue;
    }
    RecordedEvent event;
    if (!ParseEvent(json, event, error)) {
      error.insert(0, where);
      return false;
    }
    // Checked after the line is parsed, so a damaged line after the end reports its own fault
    // first.
    if (ended) {
      error = where + "an event after the recording's end";
      return false;
    }
    // Equal offsets are accepted; only a step back fails.
    if (event.offset_us < last_offset) {
      error = where + "offset " + std::to_string(event.offset_us) + " us is earlier than the line before it";
      return false;
    }
    last_offset = event.offset_us;
    event.line = number;
    ended = event.kind == RecordedEvent::Kind::kEnd;
    recording.events.push_back(std::move(event));
  }
  // Reached only for empty text, which never enters the loop.
  if (number == 0) {
    error = "line 1: empty; a recording begins with its header line";
    return false;
  }
  return true;
}

std::string UtcMicrosecondTime() {
  using namespace std::chrono;
  const auto now = time_point_cast<microseconds>(system_clock::now());
  // Flooring to days splits the time point into a calendar date and the microseconds since
  // midnight, so hh_mm_ss's subseconds are microseconds and print as six digits.
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss clock(now - day);
  // The result is 27 characters, so 40 leaves room.
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%06lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()), static_cast<long long>(clock.subseconds().count()));
  return text;
}

}  // namespace vostrel
