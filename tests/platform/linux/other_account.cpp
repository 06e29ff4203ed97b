#include "other_account.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <utility>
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

// Runs an account tool (useradd, userdel) with `args`; its own messages go to our standard error. False when
// it could not run or failed.
bool RunAccountTool(const std::string& tool, const std::vector<const char*>& args) {
  // A fresh system keeps these in /usr/sbin, which a non-login root shell's PATH may lack.
  std::string program;
  for (const char* folder : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
    if (access((folder + tool).c_str(), X_OK) == 0) {
      program = folder + tool;
      break;
    }
  }
  if (program.empty()) return false;
  std::vector<char*> argv = {program.data()};
  // execv takes its arguments as char* and changes none of them.
  for (const char* arg : args) argv.push_back(const_cast<char*>(arg));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool AddSystemAccount(const std::string& name) {
  return RunAccountTool("useradd", {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name.c_str()});
}

// Deletes the account this process made, when the process ends (not in a forked child that exits).
class MadeAccount {
 public:
  explicit MadeAccount(std::string name) : name_(std::move(name)), maker_(getpid()) {}
  MadeAccount(const MadeAccount&) = delete;
  MadeAccount& operator=(const MadeAccount&) = delete;
  ~MadeAccount() {
    if (getpid() == maker_) RunAccountTool("userdel", {name_.c_str()});
  }

 private:
  std::string name_;
  pid_t maker_;
};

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

std::string OtherAccountName() { return "vostrel-o" + std::to_string(getpid()); }

std::optional<Account> OtherAccount(std::string* why) {
  if (geteuid() != 0) {
    *why = "needs root to act as a second local account";
    return std::nullopt;
  }
  const std::string name = OtherAccountName();
  // Other runs may add their accounts at once; useradd then fails on the locked account files, so look
  // again.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (std::optional<Account> account = Lookup(name.c_str())) {
      if (CanUseObjectDirectory(*account)) return account;
      *why = "the local account " + name +
             " cannot create files in /dev/shm here (a folder on the way is closed to other accounts)";
      return std::nullopt;
    }
    if (AddSystemAccount(name)) {
      static const MadeAccount made(name);
    } else {
      const timespec pause{0, 100'000'000};
      nanosleep(&pause, nullptr);
    }
  }
  *why = "cannot create the local account " + name + " with useradd";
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
