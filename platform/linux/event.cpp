// Events on Linux: a futex word, in a mapped file of /dev/shm for named events (see event_native.h).
#include "platform/event.h"

#include <sys/mman.h>

#include <climits>
#include <cstddef>
#include <new>
#include <span>
#include <utility>

#include "platform/linux/event_native.h"
#include "platform/linux/futex.h"
#include "platform/linux/object_path.h"
#include "platform/linux/shm_object.h"

namespace vostrel::platform {
namespace {

using linux_backend::EventBlock;
using linux_backend::EventWord;

EventBlock InitialBlock(ResetMode mode, bool signaled) {
  return EventBlock{linux_backend::kEventMagic, mode == ResetMode::kManual ? 1u : 0u,
                    signaled ? linux_backend::kEventSignaled : 0u, 0};
}

// Maps an opened or created event file and checks that it is one.
std::unique_ptr<Event::Native> MapEvent(linux_backend::ShmObject object, Error* error) {
  if (object.size() != sizeof(EventBlock)) {
    SetError(error, Error::kIncompatible);
    return nullptr;
  }
  void* mapping = mmap(nullptr, sizeof(EventBlock), PROT_READ | PROT_WRITE, MAP_SHARED, object.fd(), 0);
  if (mapping == MAP_FAILED) {
    SetError(error, Error::kOutOfResources);
    return nullptr;
  }
  auto native = std::make_unique<Event::Native>();
  native->mapping = mapping;
  native->block = static_cast<EventBlock*>(mapping);
  native->object = std::move(object);
  native->shared = true;
  if (native->block->magic != linux_backend::kEventMagic) {
    SetError(error, Error::kIncompatible);
    return nullptr;
  }
  native->manual_reset = native->block->manual_reset != 0;
  return native;
}

}  // namespace

Event::Event() noexcept = default;
Event::Event(Event&& other) noexcept = default;
Event& Event::operator=(Event&& other) noexcept = default;
Event::~Event() = default;

Event Event::CreateUnnamed(ResetMode mode, bool signaled, Error* error) {
  auto native = std::unique_ptr<Native>(new (std::nothrow) Native);
  auto block = std::unique_ptr<EventBlock>(new (std::nothrow) EventBlock(InitialBlock(mode, signaled)));
  if (native == nullptr || block == nullptr) {
    SetError(error, Error::kOutOfResources);
    return {};
  }
  native->block = block.get();
  native->local = std::move(block);
  native->manual_reset = mode == ResetMode::kManual;
  Event event;
  event.native_ = std::move(native);
  return event;
}

// Every program of the exchange runs under the user's own account here: no service account needs a way in.
Event Event::CreateOrOpen(std::u16string_view name, ResetMode mode, bool signaled, EventAccess /*access*/,
                          bool* existed, Error* error) {
  return CreateOrOpen(name, mode, signaled, existed, error);
}

Event Event::CreateOrOpen(std::u16string_view name, ResetMode mode, bool signaled, bool* existed, Error* error) {
  const std::string path = linux_backend::ObjectPath(linux_backend::ObjectKind::kEvent, name, error);
  if (path.empty()) return {};
  const EventBlock initial = InitialBlock(mode, signaled);
  bool created = false;
  linux_backend::ShmObject object = linux_backend::ShmObject::CreateOrOpen(
      path, sizeof initial, std::as_bytes(std::span(&initial, 1)), &created, error);
  if (!object.IsValid()) return {};
  Event event;
  event.native_ = MapEvent(std::move(object), error);
  if (event.native_ != nullptr && existed != nullptr) *existed = !created;
  return event;
}

// Every program of the exchange runs under the user's own account here, whose objects grant it everything.
Event Event::Open(std::u16string_view name, EventUse /*use*/, Error* error) { return Open(name, error); }

Event Event::Open(std::u16string_view name, Error* error) {
  const std::string path = linux_backend::ObjectPath(linux_backend::ObjectKind::kEvent, name, error);
  if (path.empty()) return {};
  linux_backend::ShmObject object = linux_backend::ShmObject::OpenExisting(path, error);
  if (!object.IsValid()) return {};
  Event event;
  event.native_ = MapEvent(std::move(object), error);
  return event;
}

bool Event::Set() {
  if (native_ == nullptr) return false;
  auto word = EventWord(native_->block);
  std::uint32_t value = word.load(std::memory_order_relaxed);
  do {
    // Setting a signalled event changes nothing; no one sleeps on a signalled word.
    if ((value & linux_backend::kEventSignaled) != 0) return true;
  } while (!word.compare_exchange_weak(value, (value + linux_backend::kEventSetCount) | linux_backend::kEventSignaled,
                                       std::memory_order_acq_rel, std::memory_order_relaxed));
  linux_backend::FutexWake(&native_->block->word, native_->manual_reset ? INT_MAX : 1, native_->shared);
  return true;
}

bool Event::Reset() {
  if (native_ == nullptr) return false;
  EventWord(native_->block).fetch_and(~linux_backend::kEventSignaled, std::memory_order_acq_rel);
  return true;
}

ResetMode Event::mode() const {
  return native_ != nullptr && native_->manual_reset ? ResetMode::kManual : ResetMode::kAutomatic;
}

bool Event::PeekSignaled(bool& signaled) const {
  if (native_ == nullptr) return false;
  // The word is only read: neither kind of event is consumed by a look.
  signaled = (EventWord(native_->block).load(std::memory_order_acquire) & linux_backend::kEventSignaled) != 0;
  return true;
}

bool Event::IsStillNamed() const { return native_ == nullptr || !native_->shared || native_->object.HasName(); }

void Event::Close() { native_.reset(); }

}  // namespace vostrel::platform
