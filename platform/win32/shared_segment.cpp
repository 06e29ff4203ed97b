// Shared segments on Windows: a file mapping backed by the paging file, mapped whole.
#include "platform/shared_segment.h"

#include <windows.h>

#include <cstdint>
#include <utility>

#include "platform/win32/native_name.h"
#include "platform/win32/owner_only_security.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/win32_error.h"

namespace platform {

struct SharedSegment::Native {
  win32::UniqueHandle mapping;
  win32::UniqueView view;
};

void SharedSegment::NativeDeleter::operator()(Native* native) const noexcept { delete native; }

SharedSegment SharedSegment::CreateOrOpen(std::u16string_view name, std::size_t size, bool* existed, Error* error) {
  if (size == 0) {
    SetError(error, Error::kInvalidArgument);
    return {};
  }
  const std::wstring native_name = win32::NativeObjectName(name, error);
  if (native_name.empty()) return {};
  win32::OwnerOnlySecurity security(SECTION_ALL_ACCESS);
  const auto size64 = static_cast<std::uint64_t>(size);
  win32::UniqueHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, security.attributes(), PAGE_READWRITE,
                                                 static_cast<DWORD>(size64 >> 32), static_cast<DWORD>(size64),
                                                 native_name.c_str()));
  // Creating in Global\ without the right to (SeCreateGlobalPrivilege) comes back as access denied.
  if (!mapping.IsValid()) {
    win32::SetLastErrorTo(error);
    return {};
  }
  const bool opened_existing = GetLastError() == ERROR_ALREADY_EXISTS;
  win32::UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0));
  if (view.get() == nullptr) {
    win32::SetLastErrorTo(error);
    return {};
  }
  std::size_t real_size = size;
  if (opened_existing) {
    // The system tells a section's size only rounded up to whole pages. A section that is not smaller
    // than the size asked for is taken at that size; a smaller one at what the system tells.
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(view.get(), &region, sizeof region) == 0) {
      win32::SetLastErrorTo(error);
      return {};
    }
    if (region.RegionSize < size) real_size = region.RegionSize;
  }
  SharedSegment segment;
  segment.native_.reset(new Native);
  segment.data_ = view.get();
  segment.size_ = real_size;
  segment.native_->mapping = std::move(mapping);
  segment.native_->view = std::move(view);
  if (existed != nullptr) *existed = opened_existing;
  return segment;
}

bool SharedSegment::Exists(std::u16string_view name, Error* error) {
  const std::wstring native_name = win32::NativeObjectName(name, error);
  if (native_name.empty()) return false;
  const win32::UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, native_name.c_str()));
  if (!mapping.IsValid()) win32::SetLastErrorTo(error);
  return mapping.IsValid();
}

}  // namespace platform
