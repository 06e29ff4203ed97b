// What the tools make of the segment's bytes: the copy agreed on, the report the dialog shows, the document
// with its password masked, and the text made safe for a terminal.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "ctl/masked_document.h"
#include "exchange/published_data.h"
#include "fuzz/record_checks.h"
#include "loginparams/login_params.h"
#include "textutil/shown_text.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

constexpr std::size_t kSegmentSize = 4000;

// Invisible or a line break, and never kept as text: the joiners and variation selectors may stay.
bool IsHiddenWhenRaw(char32_t c) {
  const bool may_join = c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
                        (c >= 0x180B && c <= 0x180F && c != 0x180E);
  return c == 0x2028 || c == 0x2029 || (IsInvisibleFormatCharacter(c) && !may_join);
}

// No control character but tab, line feed and a carriage return before a line feed is left raw, no line or
// paragraph separator, no invisible character but the joiners and variation selectors, and all is UTF-8.
bool SafeForTerminal(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F) return false;
    if (byte == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0) return false;
    if (const Utf8Sequence sequence = ReadUtf8Sequence(std::string_view(text).substr(i));
        sequence.length > 1 && (IsHiddenWhenRaw(sequence.code_point))) {
      return false;
    }
  }
  // Only well-formed UTF-8 survives the round trip unchanged.
  return WideToUtf8(Utf8ToWide(text)) == text;
}

}  // namespace

}  // namespace vostrel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vostrel;
  // The segment as a stable copy shows it: the fuzzer's bytes, zero after them.
  std::string segment(kSegmentSize, '\0');
  std::copy_n(reinterpret_cast<const char*>(data), std::min(size, kSegmentSize), segment.begin());
  const PublishedDocument read = AgreeOnCopies(
      kSegmentSize,
      [&](std::span<char> buffer) {
        std::copy(segment.begin(), segment.end(), buffer.begin());
        return SegmentCopy::kCopied;
      },
      [] {});
  fuzz::Require(read.outcome == (segment[0] == '<' ? PublishedDocumentOutcome::kDocument
                                                   : PublishedDocumentOutcome::kNothingPublished));
  if (read.outcome != PublishedDocumentOutcome::kDocument) {
    fuzz::Require(!PublishedDataText(read).empty());
    return 0;
  }
  fuzz::Require(read.document == segment.substr(0, segment.find('\0')));
  VostrelLoginParams record;
  RecordFromDocument(read, record);
  const std::u16string text = ReportText(record);
  fuzz::Require(!text.empty());

  // A password that the record reads must not come back from the masked document.
  const std::string masked = MaskPassword(read.document);
  if (record.DataValid && !record.AuthenticationPassword.empty()) {
    VostrelLoginParams masked_record;
    fuzz::Require(masked_record.FromXml(masked.c_str(), "") && masked_record.DataValid);
    fuzz::Require(!masked_record.AuthenticationPassword.empty() &&
                  masked_record.AuthenticationPassword.find_first_not_of(u'*') == std::u16string::npos);
  }
  fuzz::Require(SafeForTerminal(ShowHiddenCharacters(WideToUtf8(text))));
  fuzz::Require(SafeForTerminal(ShowHiddenCharacters(masked)));
  // Shown to a person, the report has its own lines and no more, whatever the values hold.
  const std::u16string shown = ShownReportText(record);
  const auto lines = std::count(shown.begin(), shown.end(), u'\n');
  fuzz::Require(lines == (record.LumacordMode != 0 ? 16 : 14));
  fuzz::Require(SafeForTerminal(ShowHiddenCharacters(WideToUtf8(shown))));
  return 0;
}
