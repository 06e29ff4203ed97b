#include "tests/loginparams/guarded_allocations.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

#include "tests/loginparams/guard_pages.h"

namespace {

std::atomic<bool> g_armed{false};

struct Mapping {
  void* block = nullptr;  // what operator new returned
  void* base = nullptr;   // the mapping, guard page included
  std::size_t length = 0;
};

// Enough for the few allocations of one parse; beyond it allocations fall back to malloc.
Mapping g_mappings[4096];
std::size_t g_live = 0;  // guarded blocks not yet freed

void* AllocateGuarded(std::size_t size) {
  for (Mapping& slot : g_mappings) {
    if (slot.block != nullptr) continue;
    const std::size_t page = vostrel::GuardPageSize();
    const std::size_t length = (size + page - 1) / page * page + page;
    void* base = vostrel::MapWithGuardPage(length);
    if (base == nullptr) return nullptr;
    // The mapping starts on a page, so an offset on 16 bytes is an address on 16 bytes.
    const std::size_t offset = (length - page - size) & ~std::size_t{15};
    slot = {static_cast<char*>(base) + offset, base, length};
    ++g_live;
    return slot.block;
  }
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

namespace vostrel {

GuardedAllocations::GuardedAllocations() { g_armed = true; }
GuardedAllocations::~GuardedAllocations() { g_armed = false; }

}  // namespace vostrel

void* operator new(std::size_t size) {
  void* block = g_armed ? AllocateGuarded(size) : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  for (std::size_t i = 0; g_live > 0 && i < std::size(g_mappings); ++i) {
    Mapping& slot = g_mappings[i];
    if (slot.block == block) {
      vostrel::UnmapGuarded(slot.base, slot.length);
      slot = {};
      --g_live;
      return;
    }
  }
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
