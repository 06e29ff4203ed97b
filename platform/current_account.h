#pragma once
// The account this process runs as and the machine it runs on, as the simulated driver publishes them.

#include <string>

namespace vostrel::platform {

struct CurrentAccount {
  // The account's login name; on Linux "uid<N>" when the account has no name.
  std::u16string user_name;
  // The machine's host name.
  std::u16string computer_name;
  // The machine's domain; empty when it has none.
  std::u16string domain_name;
  // The account's security identifier in its text form ("S-1-5-21-..."); on Linux the identifier that maps
  // the Unix user id to one ("S-1-22-1-<uid>").
  std::u16string sid;
};

// Reads what it can; a field that cannot be read stays empty.
CurrentAccount ReadCurrentAccount();

// False when this process may not create shared segments in the name space of every session: Windows asks a
// process outside the services' session for the right "Create global objects" (SeCreateGlobalPrivilege),
// which a standard user and an administrator without elevation lack. True where no such right exists, and
// when it cannot be told: nothing is said on a guess.
bool MayCreateGlobalObjects();

}  // namespace vostrel::platform
