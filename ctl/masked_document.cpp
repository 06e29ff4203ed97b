#include "ctl/masked_document.h"

#include "loginparams/login_params.h"

namespace vostrel {

namespace {

constexpr std::string_view kOpen = "<AuthenticationPassword";
constexpr std::string_view kClose = "</AuthenticationPassword";

// Characters in a run of UTF-8 element content, with "&...;" counted once.
std::size_t CharacterCount(std::string_view content) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < content.size(); ++count) {
    if (content[i] == '&') {
      const std::size_t end = content.find(';', i);
      i = end == std::string_view::npos ? content.size() : end + 1;
    } else {
      ++i;
      while (i < content.size() && (static_cast<unsigned char>(content[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return count;
}

// The '>' that ends the tag whose attributes start at `from`, skipping quoted attribute values.
std::size_t TagEnd(std::string_view document, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < document.size(); ++i) {
    const char c = document[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

// The password of the record read from `document`; empty when it holds no valid record or no password.
std::u16string PasswordOf(const std::string& document) {
  VostrelLoginParams record;
  record.FromXml(document.c_str(), "");
  return record.DataValid ? record.AuthenticationPassword : std::u16string();
}

bool AllStars(const std::u16string& text) { return text.find_first_not_of(u'*') == std::u16string::npos; }

std::string MaskInText(std::string_view document) {
  std::string out;
  std::size_t done = 0;
  for (;;) {
    std::size_t start = document.find(kOpen, done);
    if (start == std::string_view::npos) break;
    const std::size_t after_name = start + kOpen.size();
    // Another element whose name merely begins the same way.
    if (after_name < document.size() && document[after_name] != '>' && document[after_name] != ' ' &&
        document[after_name] != '\t' && document[after_name] != '\r' && document[after_name] != '\n' &&
        document[after_name] != '/') {
      out.append(document.substr(done, after_name - done));
      done = after_name;
      continue;
    }
    const std::size_t tag_end = TagEnd(document, after_name);
    if (tag_end == std::string_view::npos) {
      // A tag that never ends: what follows cannot be told apart from the password; hide it all.
      out.append(document.substr(done, after_name - done));
      out.append(CharacterCount(document.substr(after_name)), '*');
      done = document.size();
      break;
    }
    out.append(document.substr(done, tag_end + 1 - done));
    done = tag_end + 1;
    if (document[tag_end - 1] == '/') continue;  // <AuthenticationPassword/>: nothing to hide
    // Without an end tag everything to the end is its content, and hidden.
    const std::size_t close = document.find(kClose, done);
    const std::size_t content_end = close == std::string_view::npos ? document.size() : close;
    out.append(CharacterCount(document.substr(done, content_end - done)), '*');
    done = content_end;
  }
  out.append(document.substr(done));
  return out;
}

}  // namespace

std::string MaskPassword(std::string_view document, bool* rewritten) {
  if (rewritten != nullptr) *rewritten = false;
  std::string masked = MaskInText(document);
  const std::string original(document);
  const std::u16string password = PasswordOf(original);
  if (password.empty() || (AllStars(PasswordOf(masked)) && !PasswordOf(masked).empty())) return masked;
  VostrelLoginParams record;
  record.FromXml(original.c_str(), "");
  record.AuthenticationPassword.assign(password.size(), u'*');
  record.ToXml(masked, "");
  if (rewritten != nullptr) *rewritten = true;
  return masked;
}

}  // namespace vostrel
