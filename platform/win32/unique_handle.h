#pragma once
// Move-only owners of Win32 kernel handles and mapped views, and the one place where our UTF-16 strings
// become the wchar_t strings of the Win32 calls and back.

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

namespace vostrel {

namespace platform::win32 {

// A kernel handle, closed when its owner goes. Win32 calls report "none" as null or as
// INVALID_HANDLE_VALUE depending on the call; both become the empty owner.
class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(HANDLE handle) noexcept : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(); }

  bool IsValid() const { return handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  HANDLE Release() { return std::exchange(handle_, nullptr); }
  void Reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

// A view of a file mapping, unmapped when its owner goes.
class UniqueView {
 public:
  UniqueView() noexcept = default;
  explicit UniqueView(void* view) noexcept : view_(view) {}
  UniqueView(UniqueView&& other) noexcept : view_(std::exchange(other.view_, nullptr)) {}
  UniqueView& operator=(UniqueView&& other) noexcept {
    if (this != &other) {
      Reset();
      view_ = std::exchange(other.view_, nullptr);
    }
    return *this;
  }
  UniqueView(const UniqueView&) = delete;
  UniqueView& operator=(const UniqueView&) = delete;
  ~UniqueView() { Reset(); }

  void* get() const { return view_; }
  void Reset() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    view_ = nullptr;
  }

 private:
  void* view_ = nullptr;
};

// wchar_t is UTF-16 on Windows: the conversions copy code units unchanged.
inline std::wstring ToWide(std::u16string_view text) {
  std::wstring out(text.size(), L'\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<wchar_t>(text[i]);
  return out;
}

inline std::u16string FromWide(std::wstring_view text) {
  std::u16string out(text.size(), u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char16_t>(text[i]);
  return out;
}

}  // namespace platform::win32

}  // namespace vostrel
