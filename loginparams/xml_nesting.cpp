#include "loginparams/xml_nesting.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace vostrel {

namespace {

// How the parser steps through text and attribute values: byte by byte, or by the length that a UTF-8
// lead byte announces. It reads bytes until the first declaration at the top level, and from then on
// UTF-8 when that declaration names it (or names no coding); a document with a byte-order mark is UTF-8
// throughout.
enum class Coding { kBytes, kUtf8 };

// One pass over the text with the parser's own rules for where each kind of node ends. The depth is kept in
// a counter, never on the stack.
class NestingScan {
 public:
  NestingScan(std::string_view text, Coding first, Coding after_declaration)
      : text_(text), coding_(first), after_declaration_(after_declaration) {}

  int Run() {
    int depth = 0;
    int deepest = 0;
    bool coding_decided = false;
    SkipWhiteSpace();
    while (!AtEnd()) {
      if (At(pos_) != '<') {
        // At the top level the parser ends here; inside an element this is a text node.
        if (depth == 0) break;
        SkipText();
      } else if (depth > 0 && StartsWith("</")) {
        // The element's end tag: its name and white space hold no '>'. A wrong name ends the parse.
        --depth;
        SkipPast(1, ">");
      } else if (StartsWith("<?xml", true)) {
        if (!SkipDeclaration()) break;
        if (depth == 0 && !coding_decided) {
          coding_ = after_declaration_;
          coding_decided = true;
        }
      } else if (StartsWith("<!--")) {
        SkipPast(4, "-->");
      } else if (StartsWith("<![CDATA[")) {
        SkipPast(9, "]]>");
      } else if (StartsWith("<!") || !IsNameStart(At(pos_ + 1))) {
        // Document type, other processing instructions, stray '<': up to the first '>', quotes or not.
        SkipPast(1, ">");
      } else {
        deepest = std::max(deepest, depth + 1);
        const Tag tag = ReadStartTag();
        if (tag == Tag::kError) break;
        if (tag == Tag::kOpen) ++depth;
      }
      SkipWhiteSpace();
    }
    return deepest;
  }

 private:
  enum class Tag { kOpen, kEmpty, kError };

  unsigned char At(std::size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0; }
  bool AtEnd() const { return At(pos_) == 0; }

  bool StartsWith(std::string_view tag, bool ignore_case = false) const {
    for (std::size_t i = 0; i < tag.size(); ++i) {
      unsigned char c = At(pos_ + i);
      if (ignore_case && c < 128) c = static_cast<unsigned char>(std::tolower(c));
      if (c != static_cast<unsigned char>(tag[i])) return false;
    }
    return true;
  }

  static bool IsWhiteSpace(unsigned char c) { return std::isspace(c) != 0 || c == '\n' || c == '\r'; }
  // The parser takes every byte from 127 up as a letter.
  static bool IsNameStart(unsigned char c) { return c >= 127 || std::isalpha(c) != 0 || c == '_'; }
  static bool IsNameChar(unsigned char c) {
    return c >= 127 || std::isalnum(c) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
  }

  // Bytes of the character at the position, as the parser steps over it.
  std::size_t CharLength() const {
    if (At(pos_) == '&') return EntityLength();
    if (coding_ == Coding::kBytes) return 1;
    return static_cast<std::size_t>(std::max(1, TiXmlBase::utf8ByteTable[At(pos_)]));
  }

  // A numeric reference runs to the first ';' behind it, and the parser checks only the digits between that
  // ';' and the nearest 'x' (or '#') before it: "&#x<b>...&#x41;" is one reference, markup and all. Any
  // other '&' is one byte (a named one holds no markup). A malformed reference ends the parse; one step
  // on is as good as any then.
  std::size_t EntityLength() const {
    if (At(pos_ + 1) != '#' || At(pos_ + 2) == 0) return 1;
    const bool hex = At(pos_ + 2) == 'x';
    if (hex && At(pos_ + 3) == 0) return 1;
    const std::size_t semicolon = text_.find(';', pos_ + (hex ? 3 : 2));
    if (semicolon == std::string_view::npos) return 1;
    const unsigned char mark = hex ? 'x' : '#';
    for (std::size_t i = semicolon - 1; At(i) != mark; --i) {
      if (!(hex ? std::isxdigit(At(i)) : std::isdigit(At(i)))) return 1;
    }
    return semicolon + 1 - pos_;
  }

  void SkipWhiteSpace() {
    for (;;) {
      // In UTF-8 the parser also steps over byte-order marks and the two non-characters U+FFFE and U+FFFF.
      if (coding_ == Coding::kUtf8 && At(pos_) == 0xEF &&
          ((At(pos_ + 1) == 0xBB && At(pos_ + 2) == 0xBF) ||
           (At(pos_ + 1) == 0xBF && (At(pos_ + 2) == 0xBE || At(pos_ + 2) == 0xBF)))) {
        pos_ += 3;
      } else if (IsWhiteSpace(At(pos_))) {
        ++pos_;
      } else {
        return;
      }
    }
  }

  // From `skip` bytes on, byte by byte to behind `end` (or to the end of the text).
  void SkipPast(std::size_t skip, std::string_view end) {
    pos_ += skip;
    while (!AtEnd() && !StartsWith(end)) ++pos_;
    if (!AtEnd()) pos_ += end.size();
  }

  // A text node runs to the first '<' at a character boundary: a lead byte may swallow one.
  void SkipText() {
    while (!AtEnd() && At(pos_) != '<') pos_ += CharLength();
  }

  bool ReadName() {
    if (!IsNameStart(At(pos_))) return false;
    while (IsNameChar(At(pos_))) ++pos_;
    return true;
  }

  // name = "value", 'value' or a bare value. False where the parser fails.
  bool ReadAttribute() {
    SkipWhiteSpace();
    if (!ReadName() || AtEnd()) return false;
    SkipWhiteSpace();
    if (At(pos_) != '=') return false;
    ++pos_;
    SkipWhiteSpace();
    const unsigned char quote = At(pos_);
    if (quote == 0) return false;
    if (quote == '"' || quote == '\'') {
      // '>' and '/' inside count for nothing; a lead byte may swallow the closing quote.
      ++pos_;
      while (!AtEnd() && At(pos_) != quote) pos_ += CharLength();
      if (AtEnd()) return false;
      ++pos_;
      return true;
    }
    while (!AtEnd() && !IsWhiteSpace(At(pos_)) && At(pos_) != '/' && At(pos_) != '>') {
      if (At(pos_) == '"' || At(pos_) == '\'') return false;
      ++pos_;
    }
    return true;
  }

  // At '<' of a start tag: to behind its '>' or "/>".
  Tag ReadStartTag() {
    ++pos_;
    SkipWhiteSpace();
    if (!ReadName()) return Tag::kError;
    for (;;) {
      SkipWhiteSpace();
      if (AtEnd()) return Tag::kError;
      if (At(pos_) == '/') {
        if (At(pos_ + 1) != '>') return Tag::kError;
        pos_ += 2;
        return Tag::kEmpty;
      }
      if (At(pos_) == '>') {
        ++pos_;
        return Tag::kOpen;
      }
      if (!ReadAttribute() || AtEnd()) return Tag::kError;
    }
  }

  // At "<?xml": only its version, encoding and standalone attributes are read as attributes (quoted
  // values may hold '>'); anything else is skipped up to white space or the closing '>'.
  bool SkipDeclaration() {
    pos_ += 5;
    while (!AtEnd()) {
      if (At(pos_) == '>') {
        ++pos_;
        return true;
      }
      SkipWhiteSpace();
      if (StartsWith("version", true) || StartsWith("encoding", true) || StartsWith("standalone", true)) {
        if (!ReadAttribute()) return false;
      } else {
        while (!AtEnd() && At(pos_) != '>' && !IsWhiteSpace(At(pos_))) ++pos_;
      }
    }
    return false;
  }

  const std::string_view text_;
  Coding coding_;
  const Coding after_declaration_;
  std::size_t pos_ = 0;
};

}  // namespace

int XmlNestingDepth(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  // Which coding the parser picks depends on the declaration; the deepest reading of the three counts. A
  // text in valid UTF-8 reads alike in all of them.
  return std::max({NestingScan(text, Coding::kBytes, Coding::kBytes).Run(),
                   NestingScan(text, Coding::kBytes, Coding::kUtf8).Run(),
                   NestingScan(text, Coding::kUtf8, Coding::kUtf8).Run()});
}

}  // namespace vostrel
