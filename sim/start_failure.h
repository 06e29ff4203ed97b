#pragma once
// What a simulator says and does when it cannot start. Started from its Start-menu entry, it runs in a console
// window of its own, which closes the moment it ends: the entry passes --pause-on-error, and the simulator
// then waits for Enter before it ends with a failure, so that its message can be read.

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/object_diagnostics.h"

namespace vostrel {

// The option a simulator's Start-menu entry passes.
inline constexpr std::string_view kPauseOnErrorOption = "--pause-on-error";
inline constexpr std::string_view kPauseOnErrorHelp = "on a failure, wait for Enter before ending (Start-menu entries)";

// True when the arguments hold --pause-on-error. Looked for before the options are parsed, so that a start
// that fails even there still waits.
bool AsksToPauseOnError(int argc, char** argv);

// Asks on `out` for Enter and reads `in` up to the line's end or the end of the input.
void WaitForEnter(std::FILE* in = stdin, std::FILE* out = stderr);

// What the person can do about a segment that could not be created: when access was denied and the account
// may not create objects for every session (`may_create_global`), the right it needs and the two ways to get
// it; empty otherwise (another account's segment, say, which the holders' description tells).
std::string SegmentRefusalAdvice(platform::Error error, bool may_create_global);

// "<program>: cannot create the segment "NAME": access denied (...)", followed by the advice above (with
// this account's right) on a line of its own, for a segment.
std::string CannotCreateMessage(std::string_view program, platform::ObjectType type, const std::u16string& full_name,
                                platform::Error error);

// " (held by pid 12 vostrel-driver-sim (account ann): handle, mapping; ...)": the processes that hold the
// request event, which only a driver creates, and the segment (a running driver holds both); empty when none
// can be found.
std::string RunningDriverHolders();

}  // namespace vostrel
