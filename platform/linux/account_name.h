#pragma once
// The name of a Linux account, for messages that name an object's owner or a process's account.

#include <sys/types.h>

#include <string>

namespace vostrel::platform::linux_backend {

// The account's name; empty when the uid has none.
std::string AccountName(uid_t uid);

}  // namespace vostrel::platform::linux_backend
