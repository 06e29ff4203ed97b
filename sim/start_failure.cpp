/*
 * Helpers for a simulator that fails to start: they spot --pause-on-error, wait for Enter, compose
 * the cannot-create message for the segment or an event, with advice about the right to create
 * global objects, and name the processes that hold a running driver's objects.
 */
#include "sim/start_failure.h"

#include <algorithm>
#include <vector>

#include "exchange/full_object_name.h"
#include "exchange/object_names.h"
#include "platform/current_account.h"
#include "platform/object_holders.h"
#include "textutil/utf_convert.h"

namespace vostrel {

bool AsksToPauseOnError(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Compares the whole argument with the option's text; a null entry is skipped.
    if (argv[i] != nullptr && kPauseOnErrorOption == argv[i]) return true;
  }
  return false;
}

void WaitForEnter(std::FILE* in, std::FILE* out) {
  std::fputs("Press Enter to close this window.\n", out);
  std::fflush(out);
  // Ends at the end of input too, so a closed standard input does not keep the process waiting.
  for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) {
  }
}

std::string SegmentRefusalAdvice(platform::Error error, bool may_create_global) {
  // Advice only for denied access by an account without the right; any other error, or a denial
  // despite the right, gives an empty string.
  if (error != platform::Error::kAccessDenied || may_create_global) return {};
  return "This account lacks the right \"Create global objects\" (SeCreateGlobalPrivilege), which a shared segment "
         "seen by every session needs;\na standard user and an administrator without elevation lack it. Run the "
         "simulated driver elevated (\"Run as administrator\")\nas the same user, or have an administrator grant the "
         "account \"Create global objects\" (Local Security Policy,\nUser Rights Assignment) and log on again.";
}

std::string CannotCreateMessage(std::string_view program, platform::ObjectType type, const std::u16string& full_name,
                                platform::Error error) {
  const bool segment = type == platform::ObjectType::kSegment;
  const std::string what = platform::DescribeNamedObject(type, full_name);
  std::string message = std::string(program) + ": cannot create the " + (segment ? "segment" : "event") + " \"" +
                        WideToUtf8(full_name) + "\": " + platform::ErrorName(error);
  if (!what.empty()) message += " (" + what + ")";
  if (segment) {
    // The right is asked of the system for this account, and only for the segment.
    const std::string advice = SegmentRefusalAdvice(error, platform::MayCreateGlobalObjects());
    if (!advice.empty()) message += "\n" + advice;
  }
  return message;
}

// " (held by pid 12 vostrel-driver-sim (account ann): handle, mapping; ...)": the processes that hold the
// request event, which only a driver creates, and the segment (a running driver holds both); empty when none can be
// found.
std::string RunningDriverHolders() {
  const platform::HeldObject objects[] = {
      {platform::ObjectType::kEvent, GlobalObjectName(kSetUserDataEventName)},
      {platform::ObjectType::kSegment, SegmentObjectName(kUserDataSegmentName, true)}};
  const platform::ObjectHolders found = platform::FindObjectHolders(objects);
  std::string text;
  std::vector<int> named;
  for (const auto& list : found.holders) {
    for (const platform::ObjectHolder& holder : list) {
      // A process holding both the event and the segment is described once: pid 12 holding both
      // gives one entry.
      if (std::find(named.begin(), named.end(), holder.pid) != named.end()) continue;
      named.push_back(holder.pid);
      text += (text.empty() ? " (held by " : "; ") + platform::DescribeHolder(holder);
    }
  }
  // The closing parenthesis is added only when some holder was described.
  return text.empty() ? text : text + ")";
}

}  // namespace vostrel
