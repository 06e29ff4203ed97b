#include "platform/linux/object_path.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/linux/sha256.h"
#include "platform/object_name.h"
#include "platform/process.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace platform::linux_backend {
namespace {

constexpr std::size_t kMaxFileName = 255;

// `prefix`, then `value` as `width` upper-case hexadecimal digits.
void AppendEscape(std::string& out, std::string_view prefix, unsigned value, int width) {
  out += prefix;
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4) out += "0123456789ABCDEF"[(value >> shift) & 0xFu];
}

bool NeedsEscape(unsigned char byte, bool escape_dot) {
  return byte < 0x20 || byte == 0x7F || byte == '%' || byte == '/' || (escape_dot && byte == '.');
}

// Bytes of the environment or the login manager, escaped.
std::string EscapeBytes(std::string_view text, bool escape_dot) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (NeedsEscape(byte, escape_dot)) {
      AppendEscape(out, "%", byte, 2);
    } else {
      out += c;
    }
  }
  return out;
}

// The base name in UTF-8, escaped. Unpaired surrogates keep their own escape instead of the replacement
// character, so that two different names never map to one file.
std::string EscapeName(std::u16string_view name) {
  std::string out;
  // Runs of units that need no escape are converted whole.
  std::size_t run = 0;
  const auto flush = [&](std::size_t end) {
    out += WideToUtf8(name.substr(run, end - run));
    run = end + 1;
  };
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      ++i;  // a pair stays in the run
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      flush(i);
      AppendEscape(out, "%u", unit, 4);
    } else if (unit < 0x80 && NeedsEscape(static_cast<unsigned char>(unit), false)) {
      flush(i);
      AppendEscape(out, "%", unit, 2);
    }
  }
  if (run < name.size()) flush(name.size());
  return out;
}

std::string SessionScope() {
  std::string scope = "s" + std::to_string(geteuid()) + ".";
  const std::optional<SessionId> session = SystemProcessServices().ProcessSession(static_cast<int>(getpid()));
  scope += EscapeBytes(session ? std::string_view(*session) : std::string_view("none"), true);
  return scope;
}

}  // namespace

std::string ObjectPath(ObjectKind kind, std::u16string_view full_name, Error* error) {
  const std::optional<ObjectName> name = ParseObjectName(full_name);
  if (!name) {
    SetError(error, Error::kInvalidName);
    return {};
  }
  const char* prefix = std::getenv(kObjectPrefixVariable);
  std::string rest = name->scope == NameScope::kGlobal ? std::string("g") : SessionScope();
  rest += '.';
  rest += EscapeBytes(prefix != nullptr ? prefix : "", true);
  rest += '.';
  rest += EscapeName(name->base);

  std::string file = kind == ObjectKind::kSegment ? "vostrel.seg."
                     : kind == ObjectKind::kEvent ? "vostrel.evt."
                                                  : "vostrel.lck.";
  // A readable rest never starts with '~', so a hashed name never equals a readable one.
  file += file.size() + rest.size() <= kMaxFileName ? rest : "~" + Sha256Hex(rest);
  return std::string(kObjectDirectory) + "/" + file;
}

}  // namespace platform::linux_backend

}  // namespace vostrel
