#include "ctl/request.h"

#include <algorithm>

#include "exchange/named_event.h"
#include "exchange/object_names.h"
#include "platform/wait.h"

namespace vostrel {

RequestResult DataRequester::Open(platform::Error& error) {
  notice_ = CreateNoticeEvent(&error);
  if (!notice_.IsValid()) return RequestResult::kNoNoticeEvent;
  request_ = OpenNamedEventToSet(kSetUserDataEventName, &error);
  if (!request_.IsValid()) return RequestResult::kNoRequestEvent;
  return RequestResult::kAnswered;
}

RequestResult DataRequester::Request(std::chrono::steady_clock::time_point deadline, platform::Event& stop,
                                     RecordRead& read, RequestTimes& times, platform::Error& error) {
  using Clock = std::chrono::steady_clock;
  // Only a notice after the request counts. A running tester's thread is either waiting, and a later Set
  // releases it as well as us, or it has already woken for the notice cleared here; this side never clears
  // a notice after the request, so none is taken away from the tester.
  notice_.Reset();
  // The answer may come, and a running tester may reset the notice again, before this thread gets to its
  // wait: the wait counts every Set after this mark.
  const platform::EventMark marks[] = {platform::MarkEvent(notice_), platform::MarkEvent(stop)};

  const Clock::time_point signalled = Clock::now();
  if (!request_.Set()) {
    error = platform::Error::kInvalidArgument;
    return RequestResult::kNoRequestEvent;
  }
  platform::Event* const events[] = {&notice_, &stop};
  const std::size_t count = stop.IsValid() ? 2 : 1;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return RequestResult::kNoAnswer;
    // Waits in slices: the wait takes milliseconds, and a far deadline must not overflow them.
    const auto slice = std::min<Clock::duration>(deadline - now, std::chrono::hours(24));
    const platform::WaitResult result = platform::WaitAnySince(std::span(events, count), std::span(marks, count),
                                                               std::chrono::ceil<std::chrono::milliseconds>(slice));
    if (result.status == platform::WaitStatus::kFailed) {
      error = platform::Error::kSystem;
      return RequestResult::kNoNoticeEvent;
    }
    if (result.status == platform::WaitStatus::kSignaled) {
      if (result.index == 1) return RequestResult::kStopped;
      break;
    }
  }
  const Clock::time_point noticed = Clock::now();
  ReadRecord(read);
  times.to_notice = noticed - signalled;
  times.to_read = Clock::now() - noticed;
  return RequestResult::kAnswered;
}

RequestResult RequestFreshData(std::chrono::steady_clock::time_point deadline, platform::Event& stop, RecordRead& read,
                               RequestTimes& times, platform::Error& error) {
  DataRequester requester;
  const RequestResult opened = requester.Open(error);
  if (opened != RequestResult::kAnswered) return opened;
  return requester.Request(deadline, stop, read, times, error);
}

}  // namespace vostrel
