// The current account on Linux: the password database for its name, the kernel's host and NIS domain
// names, and the identifier space that maps Unix user ids to security identifiers.
#include "platform/current_account.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "textutil/utf_convert.h"

namespace vostrel::platform {
namespace {

std::string UserName(uid_t uid) {
  if (const passwd* entry = getpwuid(uid); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  return "uid" + std::to_string(uid);
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::string DomainName() {
  char name[256] = {};
  if (getdomainname(name, sizeof name - 1) != 0) return {};
  const std::string domain = name;
  // What the kernel reports when no domain was ever set.
  return domain == "(none)" ? std::string() : domain;
}

}  // namespace

CurrentAccount ReadCurrentAccount() {
  const uid_t uid = getuid();
  CurrentAccount account;
  account.user_name = Utf8ToWide(UserName(uid));
  account.computer_name = Utf8ToWide(HostName());
  account.domain_name = Utf8ToWide(DomainName());
  account.sid = Utf8ToWide("S-1-22-1-" + std::to_string(uid));
  return account;
}

// Every account may create segments that every reader of the machine sees.
bool MayCreateGlobalObjects() { return true; }

}  // namespace vostrel::platform
