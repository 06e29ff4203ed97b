// The checks of requests: every "Tapix4SetUserData" is answered by a "Tapix4GetUserData" within the
// time-out, and the document is complete when the notice comes.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ctl/check.h"
#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "exchange/shared_memory.h"
#include "platform/wait.h"
#include "textutil/utf_convert.h"

namespace vostrel {

namespace {

using Clock = std::chrono::steady_clock;

std::string Milliseconds(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", ms);
  return text;
}

// The text a reader would take right now: the segment's bytes up to the first NUL. Raw, without waiting
// for a second copy to agree: that is what the check is after.
std::string TextNow(ESharedMemory& segment) {
  std::string bytes(segment.ReadView().size(), '\0');
  segment.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  bytes.resize(std::min<std::size_t>(bytes.size(), kUserDataSegmentSize));
  return bytes.substr(0, bytes.find('\0'));
}

// "round 3: ", in front of what happened in it.
std::string RoundText(std::size_t round) { return "round " + std::to_string(round) + ": "; }

std::string Unanswered(unsigned round, unsigned rounds, std::chrono::milliseconds timeout) {
  return "round " + std::to_string(round) + " of " + std::to_string(rounds) + " not answered within " +
         std::to_string(timeout.count()) + " ms";
}

}  // namespace

CheckResult CheckRequestsAnswered(CheckContext& context) {
  platform::Event notice = OpenNamedEvent(kGetUserDataEventName);
  platform::Event request = OpenNamedEvent(kSetUserDataEventName);
  if (!notice.IsValid() || !request.IsValid()) return Fail("the events went away during the check");
  // Held through the rounds so that the copy right after a notice costs no open; released at the end.
  ESharedMemory segment;
  if (!segment.Open(kUserDataSegmentName, kUserDataSegmentSize, true)) return Fail("the segment went away");

  const unsigned rounds = context.options.rounds;
  const Clock::time_point first_request = Clock::now();
  std::vector<double> times;
  std::string failure;
  for (unsigned round = 1; round <= rounds; ++round) {
    // Only a notice after the request counts.
    notice.Reset();
    const platform::EventMark marks[] = {platform::MarkEvent(notice)};
    platform::Event* const events[] = {&notice};
    const Clock::time_point signalled = Clock::now();
    if (!request.Set()) {
      failure = RoundText(round) + "\"Tapix4SetUserData\" cannot be signalled";
      break;
    }
    const platform::WaitResult result = platform::WaitAnySince(events, marks, context.options.timeout);
    const Clock::time_point noticed = Clock::now();
    if (result.status != platform::WaitStatus::kSignaled) {
      failure = Unanswered(round, rounds, context.options.timeout);
      break;
    }
    NoticeCopies copies;
    copies.first = TextNow(segment);
    copies.second = TextNow(segment);
    context.notice_copies.push_back(std::move(copies));
    times.push_back(std::chrono::duration<double, std::milli>(noticed - signalled).count());
  }

  // The whole series, copies after each notice included: what a run of requests costs.
  const double total = std::chrono::duration<double, std::milli>(Clock::now() - first_request).count();
  std::vector<std::pair<std::string_view, double>> figures = {
      {"rounds", rounds}, {"answered", static_cast<double>(times.size())}, {"total_ms", total}};
  std::string timing;
  if (!times.empty()) {
    std::vector<double> sorted = times;
    std::ranges::sort(sorted);
    const double median = sorted.size() % 2 == 1 ? sorted[sorted.size() / 2]
                                                 : (sorted[sorted.size() / 2 - 1] + sorted[sorted.size() / 2]) / 2;
    figures.emplace_back("median_ms", median);
    figures.emplace_back("slowest_ms", sorted.back());
    timing = "; round trip median " + Milliseconds(median) + ", slowest " + Milliseconds(sorted.back());
  }
  CheckResult result = failure.empty()
                           ? Pass(std::to_string(rounds) + " of " + std::to_string(rounds) + " answered" + timing)
                           : Fail(failure + timing);
  result.figures = std::move(figures);
  return result;
}

CheckResult CheckRequestsComplete(CheckContext& context) {
  std::string settled_error;
  const bool settled_parses = IsWellFormedXml(context.Segment().text(), settled_error);
  for (std::size_t i = 0; i < context.notice_copies.size(); ++i) {
    const NoticeCopies& copies = context.notice_copies[i];
    std::string evidence = RoundText(i + 1);
    if (copies.first.empty() || copies.first[0] != '<') {
      const unsigned char first = copies.first.empty() ? 0 : static_cast<unsigned char>(copies.first[0]);
      evidence.append("byte 0 was ").append(ByteText(first));
      return Fail(evidence.append(" right after the notice: the notice came before the document was complete"));
    }
    if (copies.first != copies.second) {
      return Fail(evidence.append("the document changed right after the notice: it was still being written"));
    }
    std::string error;
    if (settled_parses && !IsWellFormedXml(copies.first, error)) {
      evidence.append("the copy right after the notice does not parse (").append(error).append(")");
      return Fail(evidence);
    }
  }
  return Pass("after each of " + std::to_string(context.notice_copies.size()) +
              " notices the document was complete (two copies agreed and parsed)");
}

}  // namespace vostrel
