#pragma once
// Which processes hold the named objects of the exchange, for a user who must learn why an object lives on
// (a segment that outlasts its driver, a new driver refused) and which process to end.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object_diagnostics.h"

namespace vostrel::platform {

struct ObjectHolder {
  int pid = 0;
  // The executable's file name, UTF-8; empty when it cannot be read.
  std::string program;
  // The account the process runs as: its name, or its id when it has none; empty when it cannot be read.
  std::string account;
  // How it holds the object: an open handle (a descriptor on Linux), a mapping of it, or both.
  bool handle = false;
  bool mapping = false;
};

struct HeldObject {
  ObjectType type = ObjectType::kEvent;
  // The object's full name, as in platform/object_name.h.
  std::u16string full_name;
};

struct ObjectHolders {
  // One list per object asked for, in its order, each by process id. The calling process is never listed.
  std::vector<std::vector<ObjectHolder>> holders;
  // Processes that could not be looked into (other accounts' without the rights to look).
  std::size_t unseen_processes = 0;
  // Empty, or one sentence on what the search could not do and what it needs (an administrator, a system
  // that keeps a handle table), for the user to read beside the lists.
  std::string limit;
};

// Looks at every process the caller may look into. Nothing is opened or created under the objects' names.
ObjectHolders FindObjectHolders(std::span<const HeldObject> objects);

// "pid 12 vostrel-driver-sim (account ann): handle, mapping"; for messages and tables.
std::string DescribeHolder(const ObjectHolder& holder);

}  // namespace vostrel::platform
