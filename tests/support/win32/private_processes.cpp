// Windows offers tests no private process space: the tests run beside what else runs and skip when a
// process of the name they look for is not theirs.
#include "tests/support/private_processes.h"

#include "services/companion_control.h"
#include "textutil/utf_convert.h"

namespace vostrel {

bool RanInPrivateProcessSpace() { return false; }

std::string ForeignProcessNote(std::u16string_view exe_name) {
  const int pid = FindProcessInConsoleSession(exe_name, platform::SystemProcessServices());
  if (pid == 0) return {};
  return "a " + WideToUtf8(exe_name) + " that is not this test's runs (pid " + std::to_string(pid) + ")";
}

}  // namespace vostrel
