#include "notify_wake.h"

#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "exchange/command_poster.h"
#include "exchange/named_event.h"
#include "exchange/notify_thread.h"
#include "exchange/object_names.h"
#include "platform/wait.h"
#include "timing.h"

namespace {

constexpr std::u16string_view kAckName = u"VostrelBenchAck";
constexpr std::u16string_view kQuitName = u"VostrelBenchQuit";

// The dialog's stand-in: notes the time of the post and answers the driver.
class AnsweringPoster : public CommandPoster {
 public:
  AnsweringPoster(WakeSlot* slot, platform::Event ack) : slot_(slot), ack_(std::move(ack)) {}
  bool PostCommand(int) override {
    slot_->woken = NowNs();
    ack_.Set();
    return true;
  }

 private:
  WakeSlot* slot_;
  platform::Event ack_;
};

// The tool's process: the notification thread until the driver says quit.
[[noreturn]] void RunTool(WakeSlot* slot) {
  platform::Event quit = CreateNamedEvent(kQuitName, true, false);
  AnsweringPoster poster(slot, CreateNamedEvent(kAckName, false, false));
  auto thread = std::make_unique<VostrelN3NotiyThread>(&poster);
  thread->Start();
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
  for (int i = 0; i < rounds; ++i) {
    slot->sent = NowNs();
    update.Set();
    if (platform::WaitAny({&ack}).status != platform::WaitStatus::kSignaled) break;
    samples.push_back(slot->woken - slot->sent);
  }
  quit.Set();
  waitpid(child, nullptr, 0);
  UnmapWakeSlot(slot);
  return samples;
}
