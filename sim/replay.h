#pragma once
// The simulated driver's replay of a recording (exchange/recording.h): the recorded documents and outcome
// changes at their recorded offsets, scaled; the notice after every document, after an outcome change only
// when one came with it in the recording (a driver that ends sends none), and at every recorded notice.

#include <cstddef>
#include <functional>
#include <string>

#include "exchange/recording.h"
#include "platform/event.h"

namespace vostrel {

// Reads and checks a recording for a segment of `segment_size` bytes. False with `error` naming the file
// and the line for a file that cannot be read, of another format or version, damaged, or with a document
// too large for the segment: nothing may be published from such a file.
bool LoadRecording(const std::string& path, std::size_t segment_size, Recording& recording, std::string& error);

// What a replay does to the exchange; the simulated driver's main supplies it.
struct ReplayActions {
  // Writes a document into the segment, making the segment again when it is gone. False when it cannot.
  std::function<bool(const std::string& document)> publish;
  // Lets go of the segment: readers find no driver.
  std::function<void()> vanish;
  // Signals "Tapix4GetUserData".
  std::function<void()> signal;
  // Tells what happened, one line.
  std::function<void(const std::string& line)> log;
};

struct ReplayPace {
  // 2 plays twice as fast, 0.5 half as fast.
  double speed = 1.0;
  bool loop = false;
};

enum class ReplayEnd { kFinished, kStopped, kFailed };

// Plays `recording` until its end, or with `pace.loop` over and over until `stop` is set. A request
// ("Tapix4SetUserData") is answered as a driver does, with the current document and the notice.
ReplayEnd PlayRecording(const Recording& recording, const ReplayPace& pace, const ReplayActions& actions,
                        platform::Event& stop, platform::Event& requested, platform::Event& auth_failed);

}  // namespace vostrel
