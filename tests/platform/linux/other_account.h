#pragma once
// The second local account that the security tests act as: what another user of the machine could plant
// under our objects' names. Only root can act as it.

#include <sys/types.h>

#include <optional>
#include <string>

namespace vostrel {

struct Account {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

// The name of this process's own second account: "vostrel-o" and the process id, so that test runs on one
// machine never share one (a run that deleted a shared account would change what another run sees).
std::string OtherAccountName();

// The account OtherAccountName(), created (a system account without home or login) at the first call and
// deleted again when the process ends. Nullopt, with the reason in `why`, when this process is not root or
// the account cannot be made.
std::optional<Account> OtherAccount(std::string* why);

// This process's own account.
Account OwnAccount();

}  // namespace vostrel
