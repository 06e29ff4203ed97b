/*
 * Builds the document the simulated driver publishes, either from a login record or from a file
 * read whole. Two tables pair each field flag with a pointer to a member of VostrelLoginParams.
 * RecordFlagOptions lists those flags for the help, and ApplyRecordFlag uses the same tables to
 * write a value through the pointer, so a new field needs only a table row. The two enum fields
 * sit outside the tables and are handled by name. LoadRecordFile checks what kind of file it is
 * before opening it, and reads at most `max_size` bytes.
 */
#include "sim/driver_record.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/current_account.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

// A flag whose text value goes to `field` through the pointer-to-member, so one loop serves every
// text field; `help` is shown beside the flag.
struct TextFlag {
  const char* flag;
  std::u16string VostrelLoginParams::*field;
  const char* help;
};

struct NumberFlag {
  const char* flag;
  std::int32_t VostrelLoginParams::*field;
  const char* help;
};

const TextFlag kTextFlags[] = {
    {"--name", &VostrelLoginParams::AuthenticationName, "AuthenticationName"},
    {"--password", &VostrelLoginParams::AuthenticationPassword, "AuthenticationPassword (never printed)"},
    {"--computer", &VostrelLoginParams::ComputerName, "ComputerName"},
    {"--domain", &VostrelLoginParams::DomainName, "DomainName"},
    {"--sid", &VostrelLoginParams::DomainSID, "DomainSID"},
    {"--server", &VostrelLoginParams::ServerName, "ServerName"},
    {"--vennet-id", &VostrelLoginParams::LumacordVennetID, "LumacordVennetID"},
    {"--controller", &VostrelLoginParams::LumacordController, "LumacordController"},
};

const NumberFlag kNumberFlags[] = {
    {"--port", &VostrelLoginParams::ServerPort, "ServerPort"},
    {"--host-location", &VostrelLoginParams::HostLocation, "HostLocation (0 remote, 1 local, 2 dns)"},
    {"--ssl-mode", &VostrelLoginParams::SSLMode, "SSLMode (0 off, 1 enabled, 2 forced)"},
    {"--lumacord-mode", &VostrelLoginParams::LumacordMode, "LumacordMode (0 off, 1 enabled, 2 forced)"},
};

// Accepts only a whole decimal int32 with an optional '-' sign. "12x" fails because `ptr` stops
// short of `end`, "" fails as invalid, and "3000000000" fails as out of range; a '+' or
// surrounding spaces also fail.
bool ParseInt32(std::string_view text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// What a file that is not a regular one is, for the message that refuses it.
std::string FileKind(std::filesystem::file_type type) {
  using std::filesystem::file_type;
  switch (type) {
    case file_type::directory:
      return "a directory";
    case file_type::fifo:
      return "a FIFO";
    case file_type::character:
      return "a character device";
    case file_type::block:
      return "a block device";
    case file_type::socket:
      return "a socket";
    default:
      return "of an unknown kind";
  }
}

}  // namespace

void FillRecordFromMachine(VostrelLoginParams& record) {
  // Reset first, so a field that nothing below sets keeps the record's default rather than an
  // earlier value.
  record.Reset();
  record.DataValid = true;
  record.ClientLoginOption = LoginOption::USERIMPLICIT;
  record.ClientLoginParamsSource = LoginParamsSource::VOSTRELN3;
  platform::CurrentAccount account = platform::ReadCurrentAccount();
  record.AuthenticationName = std::move(account.user_name);
  record.ComputerName = std::move(account.computer_name);
  record.DomainName = std::move(account.domain_name);
  record.DomainSID = std::move(account.sid);
  record.ServerName = u"localhost";
  record.HostLocation = static_cast<std::int32_t>(HostLocationKind::local);
}

std::vector<vostrel::cmdline::Option> RecordFlagOptions() {
  std::vector<vostrel::cmdline::Option> options;
  for (const TextFlag& f : kTextFlags) options.push_back({f.flag, 0, "TEXT", f.help});
  for (const NumberFlag& f : kNumberFlags) options.push_back({f.flag, 0, "N", f.help});
  // These two fields are enums, not int32 members, so no table row can point at them; they are
  // added by hand with the same "N" value type.
  options.push_back({"--login-option", 0, "N", "ClientLoginOption (1 USEREXPLICIT .. 4 COMPUTERIMPLICIT)"});
  options.push_back({"--source", 0, "N", "ClientLoginParamsSource (1 VOSTRELN3 .. 4 PALVERON)"});
  return options;
}

// Tries the text table, then the number table, then the two enum flags, and the first match wins.
// Text values are converted from UTF-8 to the record's UTF-16 strings.
bool ApplyRecordFlag(VostrelLoginParams& record, std::string_view flag, std::string_view value, std::string& error) {
  for (const TextFlag& f : kTextFlags) {
    if (flag == f.flag) {
      record.*f.field = Utf8ToWide(value);
      return true;
    }
  }
  for (const NumberFlag& f : kNumberFlags) {
    if (flag == f.flag) {
      if (!ParseInt32(value, record.*f.field)) {
        error = std::string(flag) + " needs a 32-bit integer, got '" + std::string(value) + "'";
        return false;
      }
      return true;
    }
  }
  std::int32_t number = 0;
  // The number is parsed once and then stored as whichever enum the flag names.
  if (flag == "--login-option" || flag == "--source") {
    if (!ParseInt32(value, number)) {
      error = std::string(flag) + " needs a 32-bit integer, got '" + std::string(value) + "'";
      return false;
    }
    if (flag == "--login-option") {
      record.ClientLoginOption = static_cast<LoginOption>(number);
    } else {
      record.ClientLoginParamsSource = static_cast<LoginParamsSource>(number);
    }
    return true;
  }
  error = "unknown option '" + std::string(flag) + "'";
  return false;
}

bool LoadRecordFile(const std::string& path, std::size_t max_size, std::string& document, std::string& error) {
  // The kind first, so that a FIFO without a writer or a device is never opened: opening one may wait.
  std::error_code failure;
  // The name is UTF-8: taken as such, it reaches the system's wide file API on Windows.
  const std::filesystem::path file_path(std::u8string(path.begin(), path.end()));
  // status follows symbolic links, so a link to a regular file passes the kind check below.
  const std::filesystem::file_status status = std::filesystem::status(file_path, failure);
  if (failure || status.type() == std::filesystem::file_type::not_found) {
    // A missing file can come back as not_found without an error code, so one is supplied to keep
    // a reason in the message.
    if (!failure) failure = std::make_error_code(std::errc::no_such_file_or_directory);
    error = "cannot read record file '" + path + "': " + failure.message();
    return false;
  }
  if (status.type() != std::filesystem::file_type::regular) {
    error = "record file '" + path + "' is " + FileKind(status.type()) + ", not a regular file";
    return false;
  }
  // The C++ library leaves the reason for a failed open (no permission, say) in errno.
  errno = 0;
  std::ifstream file(file_path, std::ios::binary);
  if (!file) {
    // EIO stands in when the failed open left errno at zero.
    error = "cannot read record file '" + path + "': " + std::generic_category().message(errno != 0 ? errno : EIO);
    return false;
  }
  // Reading up to `max_size` bytes tells a file that is too large, whatever size it claims or grows to.
  std::string content(max_size, '\0');
  file.read(content.data(), static_cast<std::streamsize>(max_size));
  // bad() rather than fail(): a file shorter than `max_size` ends the read with eofbit and failbit
  // set, which is the normal case here.
  if (file.bad()) {
    error = "cannot read record file '" + path + "': " + std::make_error_code(std::errc::io_error).message();
    return false;
  }
  const auto length = static_cast<std::size_t>(file.gcount());
  // With `max_size` 4096, a file of 4095 bytes gives a gcount of 4095 and is accepted. A file of
  // 4096 bytes or more fills the buffer and is refused, since the NUL would not fit.
  if (length >= max_size) {
    error = "record file '" + path + "' has " + std::to_string(max_size) +
            " bytes or more; the segment holds at most " + std::to_string(max_size - 1) +
            " bytes and a terminating NUL";
    return false;
  }
  // Trims the buffer to the bytes actually read, so the document carries no padding NULs.
  content.resize(length);
  document = std::move(content);
  return true;
}

}  // namespace vostrel
