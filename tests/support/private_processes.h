#pragma once
// Tests that look at the machine's processes by name (the companion vostreln3.exe is recognised by its
// executable name across the machine) must not depend on what else runs there. Where the test may make a
// private process space (root, on a system that has them: CI), the test runs again in one of its own,
// where it sees only its own processes; elsewhere it runs here, and skips when a foreign process of that
// name runs (ForeignProcessNote).

#include <string>
#include <string_view>

namespace vostrel {

// Runs the current test again in a new process, alone in a private process space, and records a failure
// when that run fails. True when it ran there: the caller's test is then done. False when it cannot (not
// root, no such spaces) or this process is already that run: the caller runs the test itself.
bool RanInPrivateProcessSpace();

// When a process named `exe_name` runs in the console session: a note naming it (its pid), for the test's
// skip message; empty otherwise.
std::string ForeignProcessNote(std::u16string_view exe_name);

}  // namespace vostrel
