// Shared segments on Windows: a file mapping backed by the paging file, mapped whole.
#include "platform/shared_segment.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/win32/native_name.h"
#include "platform/win32/owner_only_security.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace vostrel::platform {

struct SharedSegment::Native {
  win32::UniqueHandle mapping;
  win32::UniqueView view;
};

void SharedSegment::NativeDeleter::operator()(Native* native) const noexcept { delete native; }

namespace {

constexpr DWORD kReadWrite = FILE_MAP_READ | FILE_MAP_WRITE;

// Maps `mapping` whole into `view`. Returns the size to use, 0 on failure: `created_size` for a section
// just created; for an existing one what the system tells, rounded up to whole pages, but `asked` when
// that is given (a create that opened an existing section) and not larger.
std::size_t MapWhole(HANDLE mapping, DWORD view_access, std::size_t asked, std::size_t created_size,
                     win32::UniqueView& view, Error* error) {
  view = win32::UniqueView(MapViewOfFile(mapping, view_access, 0, 0, 0));
  if (view.get() == nullptr) {
    win32::SetLastErrorTo(error);
    return 0;
  }
  if (created_size != 0) return created_size;
  MEMORY_BASIC_INFORMATION region{};
  if (VirtualQuery(view.get(), &region, sizeof region) == 0) {
    win32::SetLastErrorTo(error);
    return 0;
  }
  return asked != 0 && region.RegionSize >= asked ? asked : region.RegionSize;
}

}  // namespace

SharedSegment SharedSegment::CreateOrOpen(std::u16string_view name, std::size_t size, bool* existed, Error* error) {
  if (size == 0) {
    SetError(error, Error::kInvalidArgument);
    return {};
  }
  const std::wstring native_name = win32::NativeObjectName(name, error);
  if (native_name.empty()) return {};
  // The account at this session's screen may read it even when we run elevated as another account.
  win32::OwnerOnlySecurity security(SECTION_ALL_ACCESS, 0, 0, SECTION_QUERY | SECTION_MAP_READ);
  const auto size64 = static_cast<std::uint64_t>(size);
  std::unique_ptr<Native, NativeDeleter> native(new Native);
  native->mapping = win32::UniqueHandle(CreateFileMappingW(INVALID_HANDLE_VALUE, security.attributes(), PAGE_READWRITE,
                                                           static_cast<DWORD>(size64 >> 32), static_cast<DWORD>(size64),
                                                           native_name.c_str()));
  // Creating in Global\ without the right to (SeCreateGlobalPrivilege) comes back as access denied.
  if (!native->mapping.IsValid()) {
    win32::SetLastErrorTo(error);
    return {};
  }
  const bool opened_existing = GetLastError() == ERROR_ALREADY_EXISTS;
  const std::size_t real_size = MapWhole(native->mapping.get(), kReadWrite, opened_existing ? size : 0,
                                         opened_existing ? 0 : size, native->view, error);
  if (real_size == 0) return {};
  if (existed != nullptr) *existed = opened_existing;
  void* const data = native->view.get();
  return Adopt(data, real_size, true, std::move(native));
}

SharedSegment SharedSegment::Open(std::u16string_view name, Error* error) {
  const std::wstring native_name = win32::NativeObjectName(name, error);
  if (native_name.empty()) return {};
  // Opening only: a create-or-open would leave a segment under the driver's name when it has just ended,
  // with our access list, which a driver running under another account could not open.
  std::unique_ptr<Native, NativeDeleter> native(new Native);
  // Reading only, which is all an opener does: a segment whose list grants just that opens too.
  native->mapping = win32::UniqueHandle(OpenFileMappingW(FILE_MAP_READ, FALSE, native_name.c_str()));
  if (!native->mapping.IsValid()) {
    win32::SetLastErrorTo(error);
    return {};
  }
  const std::size_t real_size = MapWhole(native->mapping.get(), FILE_MAP_READ, 0, 0, native->view, error);
  if (real_size == 0) return {};
  void* const data = native->view.get();
  return Adopt(data, real_size, false, std::move(native));
}

bool SharedSegment::Exists(std::u16string_view name, Error* error) {
  const std::wstring native_name = win32::NativeObjectName(name, error);
  if (native_name.empty()) return false;
  const win32::UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, native_name.c_str()));
  if (!mapping.IsValid()) win32::SetLastErrorTo(error);
  return mapping.IsValid();
}

}  // namespace vostrel::platform

namespace vostrel::platform {

// A section is kept, and its view reported, in whole pages.
std::size_t SharedSegment::SizeGranularity() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwPageSize != 0 ? info.dwPageSize : 4096;
}

}  // namespace vostrel::platform
