#pragma once
// One request for fresh data, as the dialog's "Trigger update" makes it, followed to its answer: signal
// "Tapix4SetUserData", wait for the driver's next "Tapix4GetUserData", read the record.

#include <chrono>
#include <string>

#include "ctl/command_support.h"
#include "platform/error.h"
#include "platform/event.h"

namespace vostrel {

struct RequestTimes {
  std::chrono::steady_clock::duration to_notice{};  // signal until the notice woke us
  std::chrono::steady_clock::duration to_read{};    // notice until the record was read
};

enum class RequestResult {
  kAnswered,
  kNoNoticeEvent,   // the notice event could not be opened or created (`error` tells why)
  kNoRequestEvent,  // the request event could not be opened or signalled (`error` tells why)
  kNoAnswer,        // no notice before the deadline
  kStopped,         // `stop` was signalled while waiting
};

// The two events of a request, opened once: the notice (created as the notification thread creates it)
// and the request event. The round trip's clock starts at the signal, after the opens.
class DataRequester {
 public:
  // Opens both events. kAnswered when they are open; otherwise which one failed, `error` telling why.
  RequestResult Open(platform::Error& error);

  // Makes one request on the open events and reads the answer into `read`. `stop`, when valid, ends the
  // wait early.
  RequestResult Request(std::chrono::steady_clock::time_point deadline, platform::Event& stop, RecordRead& read,
                        RequestTimes& times, platform::Error& error);

 private:
  platform::Event notice_;
  platform::Event request_;
};

// Opens the events and makes one request (DataRequester::Open, then Request).
RequestResult RequestFreshData(std::chrono::steady_clock::time_point deadline, platform::Event& stop, RecordRead& read,
                               RequestTimes& times, platform::Error& error);

}  // namespace vostrel
