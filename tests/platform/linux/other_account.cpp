#include "other_account.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <vector>

namespace vostrel {

namespace {

std::optional<Account> Lookup(const char* name) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return std::nullopt;
  return Account{entry.pw_name, entry.pw_uid, entry.pw_gid};
}

// Runs useradd; its own messages go to our standard error. False when it could not run or failed.
bool AddSystemAccount(const char* name) {
  // A fresh system keeps useradd in /usr/sbin, which a non-login root shell's PATH may lack.
  const char* const candidates[] = {"/usr/sbin/useradd", "/sbin/useradd", "/usr/bin/useradd"};
  const char* program = nullptr;
  for (const char* candidate : candidates) {
    if (access(candidate, X_OK) == 0) {
      program = candidate;
      break;
    }
  }
  if (program == nullptr) return false;
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execl(program, program, "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True when `account` may create files in the object directory: a system whose root folder is closed to
// other accounts (a chroot made in a private temporary folder) lets it reach nothing.
bool CanUseObjectDirectory(const Account& account) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const bool switched = setgroups(0, nullptr) == 0 && setgid(account.gid) == 0 && setuid(account.uid) == 0;
    _exit(switched && access("/dev/shm", W_OK | X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<Account> OtherAccount(std::string* why) {
  if (geteuid() != 0) {
    *why = "needs root to act as a second local account";
    return std::nullopt;
  }
  // Tests in parallel may add it at once; useradd then fails on the locked account files, so look again.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (std::optional<Account> account = Lookup(kOtherAccountName)) {
      if (CanUseObjectDirectory(*account)) return account;
      *why = std::string("the local account ") + kOtherAccountName +
             " cannot create files in /dev/shm here (a folder on the way is closed to other accounts)";
      return std::nullopt;
    }
    if (!AddSystemAccount(kOtherAccountName)) {
      const timespec pause{0, 100'000'000};
      nanosleep(&pause, nullptr);
    }
  }
  *why = std::string("cannot create the local account ") + kOtherAccountName + " with useradd";
  return std::nullopt;
}

Account OwnAccount() {
  const uid_t uid = geteuid();
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return Account{"", uid, getegid()};
  }
  return Account{entry.pw_name, uid, entry.pw_gid};
}

}  // namespace vostrel
