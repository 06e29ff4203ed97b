#include "sim/driver_record.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "textutil/utf_convert.h"

namespace {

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

bool ParseInt32(std::string_view text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

std::string CurrentUserName() {
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  return "uid" + std::to_string(getuid());
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Closes the descriptor it owns when it goes.
struct FileDescriptor {
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
  const int fd;
};

// What a file that is not a regular one is, for the message that refuses it.
std::string FileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "of an unknown kind";
}

std::string DomainName() {
  char name[256] = {};
  if (getdomainname(name, sizeof name - 1) != 0) return {};
  const std::string domain = name;
  return domain == "(none)" ? std::string() : domain;
}

}  // namespace

void FillRecordFromMachine(VostrelLoginParams& record) {
  record.Reset();
  record.DataValid = true;
  record.ClientLoginOption = LoginOption::USERIMPLICIT;
  record.ClientLoginParamsSource = LoginParamsSource::VOSTRELN3;
  record.AuthenticationName = Utf8ToWide(CurrentUserName());
  record.ComputerName = Utf8ToWide(HostName());
  record.DomainName = Utf8ToWide(DomainName());
  // The identifier space that maps Unix user ids to security identifiers.
  record.DomainSID = Utf8ToWide("S-1-22-1-" + std::to_string(getuid()));
  record.ServerName = u"localhost";
  record.HostLocation = static_cast<std::int32_t>(HostLocationKind::local);
}

bool IsRecordFlag(std::string_view flag) {
  for (const TextFlag& f : kTextFlags) {
    if (flag == f.flag) return true;
  }
  for (const NumberFlag& f : kNumberFlags) {
    if (flag == f.flag) return true;
  }
  return flag == "--login-option" || flag == "--source";
}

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

std::string RecordFlagsUsage() {
  std::ostringstream out;
  for (const TextFlag& f : kTextFlags) out << "  " << f.flag << " TEXT\t" << f.help << "\n";
  for (const NumberFlag& f : kNumberFlags) out << "  " << f.flag << " N\t" << f.help << "\n";
  out << "  --login-option N\tClientLoginOption (1 USEREXPLICIT .. 4 COMPUTERIMPLICIT)\n";
  out << "  --source N\tClientLoginParamsSource (1 VOSTRELN3 .. 4 PALVERON)\n";
  return out.str();
}

bool LoadRecordFile(const std::string& path, std::size_t max_size, std::string& document, std::string& error) {
  // Non-blocking, so that opening a FIFO without a writer does not wait; the kind is checked right after.
  const FileDescriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  struct stat info {};
  if (file.fd < 0 || fstat(file.fd, &info) != 0) {
    error = "cannot read record file '" + path + "': " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = "record file '" + path + "' is " + FileKind(info.st_mode) + ", not a regular file";
    return false;
  }
  // Reading up to `max_size` bytes tells a file that is too large, whatever size it claims or grows to.
  std::string content(max_size, '\0');
  std::size_t length = 0;
  while (length < content.size()) {
    const ssize_t n = read(file.fd, content.data() + length, content.size() - length);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read record file '" + path + "': " + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    length += static_cast<std::size_t>(n);
  }
  if (length >= max_size) {
    error = "record file '" + path + "' has " + std::to_string(max_size) + " bytes or more; the segment holds at most " +
            std::to_string(max_size - 1) + " bytes and a terminating NUL";
    return false;
  }
  content.resize(length);
  document = std::move(content);
  return true;
}
