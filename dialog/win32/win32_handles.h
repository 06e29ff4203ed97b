/*
 * Each UniqueGuiHandle pairs a handle type with a traits struct whose static Close releases it,
 * and the aliases bind windows, icons and bitmaps to DestroyWindow, DestroyIcon and DeleteObject.
 * WindowDc and PaintContext are scope guards that hold a device context for one block and give it
 * back in their destructors; neither can be copied or moved.
 */
#pragma once
// Move-only owners of the window system's handles: each closes its handle exactly once.

#include <windows.h>

#include <utility>

namespace vostrel {

template <typename Handle, typename Traits>
class UniqueGuiHandle {
 public:
  UniqueGuiHandle() = default;
  explicit UniqueGuiHandle(Handle handle) : handle_(handle) {}
  ~UniqueGuiHandle() { Reset(); }
  // The source is left null, so its destructor closes nothing and the handle is closed once, by
  // this owner.
  UniqueGuiHandle(UniqueGuiHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueGuiHandle& operator=(UniqueGuiHandle&& other) noexcept {
    // Without this check, moving an owner into itself would close the handle it is meant to keep.
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  UniqueGuiHandle(const UniqueGuiHandle&) = delete;
  UniqueGuiHandle& operator=(const UniqueGuiHandle&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // A null handle is never passed to Close, so Reset() on an empty owner does nothing.
  void Reset(Handle handle = nullptr) {
    if (handle_ != nullptr) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

struct WindowTraits {
  static void Close(HWND window) { ::DestroyWindow(window); }
};
struct IconTraits {
  static void Close(HICON icon) { ::DestroyIcon(icon); }
};
struct BitmapTraits {
  static void Close(HBITMAP bitmap) { ::DeleteObject(bitmap); }
};

using UniqueWindow = UniqueGuiHandle<HWND, WindowTraits>;
using UniqueIcon = UniqueGuiHandle<HICON, IconTraits>;
using UniqueBitmap = UniqueGuiHandle<HBITMAP, BitmapTraits>;

// A window's device context, borrowed with GetDC and given back with ReleaseDC.
class WindowDc {
 public:
  explicit WindowDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~WindowDc() {
    // GetDC can fail and return null, and only a context that was actually got is released.
    if (dc_ != nullptr) ::ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The paint context of a WM_PAINT: BeginPaint here, EndPaint when it goes.
class PaintContext {
 public:
  explicit PaintContext(HWND window) : window_(window), dc_(::BeginPaint(window, &paint_)) {}
  ~PaintContext() { ::EndPaint(window_, &paint_); }
  PaintContext(const PaintContext&) = delete;
  PaintContext& operator=(const PaintContext&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  // Declared before dc_ so that it is already zeroed when dc_'s initializer passes its address to
  // BeginPaint.
  PAINTSTRUCT paint_{};
  HDC dc_;
};

}  // namespace vostrel
