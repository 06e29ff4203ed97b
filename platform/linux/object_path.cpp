#include "platform/linux/object_path.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/object_name.h"
#include "platform/linux/sha256.h"
#include "platform/process.h"

namespace platform::linux_backend {
namespace {

constexpr std::size_t kMaxFileName = 255;

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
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
      AppendEscape(out, "%%%02X", byte);
    } else {
      out += c;
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The base name in UTF-8, escaped. Unpaired surrogates keep their own escape instead of the replacement
// character, so that two different names never map to one file.
std::string EscapeName(std::u16string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t unit = name[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (name[i + 1] - 0xDC00u));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendEscape(out, "%%u%04X", unit);
    } else if (unit < 0x80 && NeedsEscape(static_cast<unsigned char>(unit), false)) {
      AppendEscape(out, "%%%02X", unit);
    } else {
      AppendUtf8(out, unit);
    }
  }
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

  std::string file = kind == ObjectKind::kSegment ? "vostrel.seg." : "vostrel.evt.";
  // A readable rest never starts with '~', so a hashed name never equals a readable one.
  file += file.size() + rest.size() <= kMaxFileName ? rest : "~" + Sha256Hex(rest);
  return std::string(kObjectDirectory) + "/" + file;
}

}  // namespace platform::linux_backend
