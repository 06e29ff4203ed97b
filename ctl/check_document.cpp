// The checks of the published document as bytes and as XML: where it starts and ends, its coding, that it
// is plain XML, and its root.
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "ctl/check.h"
#include "exchange/object_names.h"
#include "loginparams/xml_nesting.h"

namespace vostrel {

namespace {

constexpr const char* kRootElement = "VostrelLoginParams";

// The document parsed as the record's reader parses it; `error` tells why not.
bool ParseDocument(std::string_view text, TiXmlDocument& document, std::string& error) {
  // The parser recurses once per nested element: a deep enough text would run it out of stack.
  const int depth = XmlNestingDepth(text);
  // Measured on the raw text before parsing, so a deeply nested text is refused without any
  // recursion.
  if (depth > kMaxXmlNesting) {
    error = "elements nested " + std::to_string(depth) + " deep; a record has 2 levels";
    return false;
  }
  std::string padded(text);
  // The parser steps over the whole length a UTF-8 lead byte announces, even at the text's end.
  padded.append(4, '\0');
  // The text ends before the first NUL, so c_str ends where the text does and the padding only
  // gives the parser bytes to read past the end. TIXML_ENCODING_UNKNOWN leaves the choice of
  // encoding to the parser.
  document.Parse(padded.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
  if (!document.Error()) return true;
  error = std::string(document.ErrorDesc()) + " at line " + std::to_string(document.ErrorRow()) + ", column " +
          std::to_string(document.ErrorCol());
  return false;
}

}  // namespace

bool IsWellFormedXml(std::string_view text, std::string& error) {
  // The parsed tree is thrown away; only whether the text parsed matters.
  TiXmlDocument document;
  return ParseDocument(text, document, error);
}

bool IsValidUtf8(std::string_view text, std::size_t& offset) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    char32_t value = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes C0 and C1 can only start overlong two-byte forms, so they fall to the else
    // branch. Bytes F5 and above, and lone continuation bytes 80 to BF, fail the same way.
    if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2;
      value = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      value = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      value = byte & 0x07u;
    } else {
      // offset always points at the lead byte of the failing sequence, inside the text.
      offset = i;
      return false;
    }
    // A sequence cut off by the end of the text fails at its lead byte.
    if (i + length > text.size()) {
      offset = i;
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      // Every byte after the lead must have the form 10xxxxxx, and each adds six bits to value.
      if ((next & 0xC0u) != 0x80u) {
        offset = i;
        return false;
      }
      value = (value << 6) | (next & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF.
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    // For example, E0 80 80 decodes to 0, below 0x800, so it is overlong; ED A0 80 is 0xD800, a
    // surrogate; F4 90 80 80 is 0x110000, past the limit. The lead-byte ranges have already ruled
    // out two-byte overlongs.
    if (overlong || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
      offset = i;
      return false;
    }
    i += length;
  }
  return true;
}

bool LooksEncrypted(std::string_view text) {
  // At most one marker is removed; a 0xA7 byte counts only when a digit follows it, and then both
  // bytes go.
  if (text.starts_with('$') || text.starts_with('#')) {
    text.remove_prefix(1);
  } else if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xA7 &&
             std::isdigit(static_cast<unsigned char>(text[1])) != 0) {
    text.remove_prefix(2);
  }
  // "$" alone or an empty text is not a cipher text. "$3fA0" and "#12" are, as is any text made
  // only of hexadecimal digits.
  if (text.empty()) return false;
  return std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

CheckResult CheckDocumentFirstByte(CheckContext& context) {
  const SegmentLook& look = context.Segment();
  // Looks at the whole settled copy, not text(), so a NUL at byte 0 shows here as 0x00.
  if (!look.settled) return Fail("the segment changed between every two copies: the driver never stopped writing");
  if (look.bytes.empty()) return Fail("the segment holds no bytes");
  const auto first = static_cast<unsigned char>(look.bytes[0]);
  if (first == '<') return Pass("byte 0 is " + ByteText(first));
  return Fail("byte 0 is " + ByteText(first) + ", expected '<' (0x3C): the tester sees nothing published");
}

CheckResult CheckDocumentTerminated(CheckContext& context) {
  const SegmentLook& look = context.Segment();
  if (look.has_nul()) {
    // text() ends at the first NUL, so its size is the NUL's index: a 300-byte document reports
    // byte 300.
    return Pass("NUL at byte " + std::to_string(look.text().size()) + " of " + std::to_string(kUserDataSegmentSize));
  }
  return Fail("no NUL within the first " + std::to_string(kUserDataSegmentSize) +
              " bytes: the document has no end inside the segment");
}

CheckResult CheckDocumentUtf8(CheckContext& context) {
  const std::string_view text = context.Segment().text();
  std::size_t offset = 0;
  if (IsValidUtf8(text, offset)) return Pass(std::to_string(text.size()) + " bytes of valid UTF-8");
  // offset is a lead byte inside the text, so text[offset] is in range.
  return Fail("invalid UTF-8 at byte " + std::to_string(offset) + " (" +
              ByteText(static_cast<unsigned char>(text[offset])) + ")");
}

CheckResult CheckDocumentPlain(CheckContext& context) {
  const SegmentLook& look = context.Segment();
  if (LooksEncrypted(look.text())) {
    return Fail("the segment holds a passphrase-protected cipher text (" + std::to_string(look.text().size()) +
                " bytes); the tester reads plain XML only");
  }
  return Pass("not a cipher text");
}

CheckResult CheckDocumentWellFormed(CheckContext& context) {
  TiXmlDocument document;
  std::string error;
  if (!ParseDocument(context.Segment().text(), document, error)) return Fail("not well-formed XML: " + error);
  return Pass("well-formed XML");
}

CheckResult CheckDocumentRoot(CheckContext& context) {
  TiXmlDocument document;
  std::string error;
  ParseDocument(context.Segment().text(), document, error);
  // Finds the first top-level element with this name, not merely the first element; when it is
  // absent, the first element, if there is one, is named instead.
  const TiXmlElement* root = document.FirstChildElement(kRootElement);
  if (root == nullptr) {
    const TiXmlElement* first = document.FirstChildElement();
    return Fail(std::string("no top-level element ") + kRootElement + "; found " +
                (first != nullptr ? "<" + std::string(first->Value()) + ">" : std::string("no element")));
  }
  const char* version = root->Attribute("Version");
  if (version == nullptr) return Fail(std::string("<") + kRootElement + "> has no Version, expected \"1.0\"");
  // Compared exactly, so "1.00" and " 1.0" both fail.
  if (std::strcmp(version, "1.0") != 0) {
    return Fail(std::string("Version is \"") + version + "\", expected \"1.0\"");
  }
  return Pass(std::string("<") + kRootElement + " Version=\"1.0\">");
}

}  // namespace vostrel
