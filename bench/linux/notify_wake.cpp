#include "notify_wake.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

#include "exchange/command_poster.h"
#include "exchange/named_event.h"
#include "exchange/notify_thread.h"
#include "exchange/object_names.h"
#include "platform/wait.h"
#include "timing.h"

namespace vostrel {

namespace {

constexpr std::u16string_view kAckName = u"VostrelBenchAck";
constexpr std::u16string_view kQuitName = u"VostrelBenchQuit";
// Long enough for any wake on a loaded machine; a tool that died never answers.
constexpr auto kAnswerTimeout = std::chrono::seconds(10);

// The dialog's stand-in: notes the time of the post and answers the driver.
class AnsweringPoster : public CommandPoster {
 public:
  AnsweringPoster(WakeSlot* slot, platform::Event ack) : slot_(slot), ack_(std::move(ack)) {}
  bool PostCommand(int) override {
    slot_->woken = NowNs();
    ack_.Set();
    return true;
  }
  // Tells the driver that no notices will be answered.
  void Refuse() {
    std::atomic_ref<std::uint32_t>(slot_->failed).store(1);
    ack_.Set();
  }

 private:
  WakeSlot* slot_;
  platform::Event ack_;
};

// The tool's process: the notification thread until the driver says quit. Without the thread it says so
// in `slot` and answers at once, so that the driver does not wait for wakes that never come.
[[noreturn]] void RunTool(WakeSlot* slot) {
  platform::Event quit = CreateNamedEvent(kQuitName, true, false);
  AnsweringPoster poster(slot, CreateNamedEvent(kAckName, false, false));
  auto thread = std::make_unique<VostrelN3NotiyThread>(&poster);
  if (!thread->Start()) {
    poster.Refuse();
    _exit(1);
  }
  platform::WaitAny({&quit});
  VostrelN3NotiyThread::StopAndDelete(thread);
  _exit(0);
}

}  // namespace

std::vector<std::int64_t> MeasureNotifyWakes(int rounds) {
  WakeSlot* slot = MapWakeSlot();
  if (slot == nullptr) return {};
  // The driver's objects exist before the tool starts, as when the driver is loaded first.
  platform::Event update = CreateNamedEvent(kGetUserDataEventName, true, false);
  platform::Event ack = CreateNamedEvent(kAckName, false, false);
  platform::Event quit = CreateNamedEvent(kQuitName, true, false);
  if (!update.IsValid() || !ack.IsValid() || !quit.IsValid()) return {};
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) RunTool(slot);

  std::vector<std::int64_t> samples;
  samples.reserve(static_cast<std::size_t>(rounds));
  bool answered = true;
  for (int i = 0; i < rounds && answered; ++i) {
    slot->sent = NowNs();
    update.Set();
    answered = platform::WaitAny({&ack}, kAnswerTimeout).status == platform::WaitStatus::kSignaled &&
               std::atomic_ref<std::uint32_t>(slot->failed).load() == 0;
    if (answered) samples.push_back(slot->woken - slot->sent);
  }
  if (std::atomic_ref<std::uint32_t>(slot->failed).load() != 0) {
    std::fprintf(stderr, "the tool's notification thread could not start\n");
  } else if (!answered) {
    std::fprintf(stderr, "the tool's notification thread did not answer within %lld s\n",
                 static_cast<long long>(kAnswerTimeout.count()));
  }
  quit.Set();
  waitpid(child, nullptr, 0);
  UnmapWakeSlot(slot);
  // Part of a run is no figure: the caller treats an empty result as a failed measurement.
  if (!answered) samples.clear();
  return samples;
}

}  // namespace vostrel
