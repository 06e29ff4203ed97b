// Holders of the named objects on Windows: the system's handle table, as process viewers read it. This
// process opens each object once, finds its own handle in the table, and lists every other handle to the
// same kernel object. A view mapped after its handle was closed is in no handle table and does not show.
#include "platform/object_holders.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/win32/native_name.h"
#include "platform/win32/unique_handle.h"
#include "textutil/utf_convert.h"

// The system's tables; not in the SDK's headers, stable in ntdll since Windows XP.
extern "C" LONG NTAPI NtQuerySystemInformation(int information_class, void* information, ULONG length, ULONG* returned);

namespace vostrel::platform {
namespace {

using win32::UniqueHandle;

// The extended handle table class; its entries carry pointer-sized process ids and handle values,
// so HandleEntry below uses ULONG_PTR for them.
constexpr int kSystemExtendedHandleInformation = 64;
// The status returned when the buffer is too small for the table; QueryHandleTable retries on this
// status and no other.
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

// One open handle in the system; `object` is the kernel object's address, the key that ties this
// process's handles to everyone else's, and it is null when the system withholds it.
struct HandleEntry {
  void* object;
  ULONG_PTR process_id;
  ULONG_PTR handle_value;
  ULONG granted_access;
  USHORT creator_back_trace_index;
  USHORT object_type_index;
  ULONG handle_attributes;
  ULONG reserved;
};
// Header followed by `count` entries; `entries[1]` only marks where the run starts, and the run
// fills the rest of the buffer.
struct HandleTable {
  ULONG_PTR count;
  ULONG_PTR reserved;
  HandleEntry entries[1];
};

// The whole table, or empty with `status` when the system refuses it.
std::vector<std::uint64_t> QueryHandleTable(LONG& status) {
  // Starts at 65536 values of 8 bytes (512 KiB); the 64-bit element type keeps the table aligned
  // for its pointer fields.
  std::vector<std::uint64_t> buffer(1 << 16);
  // At most eight attempts, each growing the buffer at least twofold (512 KiB, 1 MiB, 2 MiB...);
  // any failure other than a length mismatch ends the loop at once.
  for (int tries = 0; tries < 8; ++tries) {
    ULONG needed = 0;
    const ULONG size = static_cast<ULONG>(buffer.size() * sizeof(std::uint64_t));
    status = NtQuerySystemInformation(kSystemExtendedHandleInformation, buffer.data(), size, &needed);
    if (status >= 0) return buffer;
    if (status != kInfoLengthMismatch) break;
    // The table grows while we look: ask for room to spare.
    buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed / sizeof(std::uint64_t) * 2));
  }
  // Empty, with `status` left at the last failure for the caller to report.
  return {};
}

// The least rights that still give a handle: it exists only so its table entry reveals the
// object's address, and while it is open the object stays alive.
UniqueHandle OpenObject(const HeldObject& object) {
  const std::wstring name = win32::NativeObjectName(object.full_name);
  if (name.empty()) return {};
  if (object.type == ObjectType::kSegment) return UniqueHandle(OpenFileMappingW(SECTION_QUERY, FALSE, name.c_str()));
  return UniqueHandle(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()));
}

// Just the image's file name, e.g. "C:\Windows\notepad.exe" gives "notepad.exe"; empty when the
// path cannot be read into 520 characters.
std::string ProgramOf(HANDLE process) {
  wchar_t path[MAX_PATH * 2];
  DWORD size = MAX_PATH * 2;
  if (!QueryFullProcessImageNameW(process, 0, path, &size)) return {};
  std::wstring_view text(path, size);
  const std::size_t slash = text.find_last_of(L"\\/");
  if (slash != std::wstring_view::npos) text.remove_prefix(slash + 1);
  return WideToUtf8(win32::FromWide(text));
}

// "DOMAIN\name" of the account the process's token runs under; empty when the token, its user or
// the account lookup fails.
std::string AccountOf(HANDLE process) {
  HANDLE raw_token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token)) return {};
  const UniqueHandle token(raw_token);
  alignas(TOKEN_USER) unsigned char buffer[256];
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return {};
  wchar_t name[256];
  wchar_t domain[256];
  DWORD name_size = 256;
  DWORD domain_size = 256;
  SID_NAME_USE use{};
  if (!LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, name, &name_size, domain,
                         &domain_size, &use)) {
    return {};
  }
  // An empty domain gives the bare name, without a leading backslash.
  std::wstring account(domain, domain_size);
  if (!account.empty()) account += L'\\';
  account.append(name, name_size);
  return WideToUtf8(win32::FromWide(account));
}

}  // namespace

// Holder lists come back in the order of `objects`, one for each; `limit` stays empty unless
// something stopped or narrowed the search.
ObjectHolders FindObjectHolders(std::span<const HeldObject> objects) {
  ObjectHolders result;
  result.holders.resize(objects.size());
  std::vector<UniqueHandle> own;
  for (const HeldObject& object : objects) own.push_back(OpenObject(object));
  // Not one object exists: every list stays empty and no limit is given.
  if (std::none_of(own.begin(), own.end(), [](const UniqueHandle& handle) { return handle.IsValid(); })) return result;

  LONG status = 0;
  const std::vector<std::uint64_t> buffer = QueryHandleTable(status);
  if (buffer.empty()) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
    result.limit =
        std::string("the system's handle table cannot be read (status ") + code + "), so no holders can be found";
    return result;
  }
  const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
  // How many entries the copied buffer really holds; `count` is clamped to it so the loops never
  // read past the buffer.
  const std::size_t capacity =
      (buffer.size() * sizeof(std::uint64_t) - offsetof(HandleTable, entries)) / sizeof(HandleEntry);
  const std::size_t count = std::min<std::size_t>(table->count, capacity);
  const ULONG_PTR self = GetCurrentProcessId();

  // Our own handle to each object tells the kernel object's address, by which the table is matched.
  std::vector<void*> addresses(objects.size(), nullptr);
  // Set when one of our own entries shows a null object address, i.e. the system hides addresses
  // from this account.
  bool hidden = false;
  for (std::size_t i = 0; i < count; ++i) {
    const HandleEntry& entry = table->entries[i];
    if (entry.process_id != self) continue;
    for (std::size_t k = 0; k < own.size(); ++k) {
      // A handle value is unique only within its process, which is why entries of other processes
      // were skipped above.
      if (own[k].IsValid() && entry.handle_value == reinterpret_cast<ULONG_PTR>(own[k].get())) {
        addresses[k] = entry.object;
        hidden = hidden || entry.object == nullptr;
      }
    }
  }
  // Objects we could not open keep a null address and simply get no holders; only a hidden address
  // or no address at all stops the search.
  if (hidden || std::none_of(addresses.begin(), addresses.end(), [](void* address) { return address != nullptr; })) {
    result.limit =
        "the system does not tell this account which object a handle stands for (Windows 11 24H2 and later show "
        "it to administrators only; Wine does not show it), so no holders can be found";
    return result;
  }

  // Each holding process is opened once, however many handles or objects it holds.
  std::map<ULONG_PTR, std::pair<std::string, std::string>> seen;  // process id: program, account
  for (std::size_t i = 0; i < count; ++i) {
    const HandleEntry& entry = table->entries[i];
    // Our own handles are not holders, and a null address must not match an object we could not
    // open.
    if (entry.process_id == self || entry.object == nullptr) continue;
    for (std::size_t k = 0; k < addresses.size(); ++k) {
      if (entry.object != addresses[k]) continue;
      auto& list = result.holders[k];
      // Several handles of one process to the same object list that process once.
      if (std::any_of(list.begin(), list.end(), [&entry](const ObjectHolder& holder) {
            return holder.pid == static_cast<int>(entry.process_id);
          })) {
        continue;
      }
      auto known = seen.find(entry.process_id);
      // A process that cannot be opened is counted once: its empty facts are cached and reused.
      if (known == seen.end()) {
        const UniqueHandle process(
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(entry.process_id)));
        std::pair<std::string, std::string> facts;
        if (process.IsValid()) {
          facts = {ProgramOf(process.get()), AccountOf(process.get())};
        } else {
          ++result.unseen_processes;
        }
        known = seen.emplace(entry.process_id, std::move(facts)).first;
      }
      // Program and account are empty for a process that could not be opened.
      list.push_back({static_cast<int>(entry.process_id), known->second.first, known->second.second, true, false});
    }
  }
  for (auto& list : result.holders) {
    // By process id, so the order does not depend on the table's.
    std::sort(list.begin(), list.end(), [](const ObjectHolder& a, const ObjectHolder& b) { return a.pid < b.pid; });
  }
  if (result.unseen_processes > 0) {
    result.limit = std::to_string(result.unseen_processes) +
                   " holding processes could not be opened for their program and account; an administrator can";
  }
  return result;
}

}  // namespace vostrel::platform
