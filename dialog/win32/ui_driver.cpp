// The UI driver on Win32: input posted to the dialog's windows as the keyboard would queue it, run through
// the framework's loop and so through the dialog manager; state read back with the usual window calls.
#include "dialog/ui_driver.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "dialog/win32/accessible_name.h"
#include "dialog/win32/message_loop.h"
#include "dialog/win32/wide_text.h"
#include "dialog/win32/win32_dialog_window.h"
#include "dialog/win32/win32_handles.h"

namespace vostrel {

struct HeadlessWindowSystem::State {};

// Win32 has no display to do without: a window station is always there (under Wine, the prefix's null
// graphics driver gives one without a display).
HeadlessWindowSystem::HeadlessWindowSystem() : state_(std::make_unique<State>()) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);
}

HeadlessWindowSystem::~HeadlessWindowSystem() = default;

bool RunEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    DispatchPendingMessages([&] { return done() || std::chrono::steady_clock::now() > deadline; });
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now > deadline) return false;
    // Waits for the next message, but no longer than a few milliseconds: `done` may watch other threads.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left < 5 ? left : 5), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
  }
}

void RunPendingEvents() { DispatchPendingMessages(); }

namespace {

Win32DialogWindow& WindowOf(const Dialog& dialog) { return *static_cast<Win32DialogWindow*>(dialog.Window()); }

DWORD StyleOf(HWND window) { return static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE)); }

bool HasClass(HWND window, const wchar_t* class_name) {
  wchar_t name[32] = {};
  return ::GetClassNameW(window, name, 32) > 0 && ::lstrcmpiW(name, class_name) == 0;
}

bool IsPushButton(HWND window) {
  const DWORD type = StyleOf(window) & BS_TYPEMASK;
  return HasClass(window, L"Button") && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

std::u16string WithoutMnemonic(std::u16string_view text) {
  std::u16string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

UINT VirtualKey(Key key) {
  switch (key) {
    case Key::kEnter:
    case Key::kKeypadEnter:
      return VK_RETURN;
    case Key::kEscape:
      return VK_ESCAPE;
    case Key::kSpace:
      return VK_SPACE;
    case Key::kTab:
      return VK_TAB;
  }
  return 0;
}

// Holds the modifier keys down in this thread's keyboard state while it lives: posted key messages carry
// no modifier state of their own, and the controls and the dialog manager ask GetKeyState.
class HeldModifiers {
 public:
  explicit HeldModifiers(unsigned modifiers) {
    ::GetKeyboardState(saved_);
    BYTE state[256];
    ::GetKeyboardState(state);
    const auto hold = [&state](bool down, std::initializer_list<int> keys) {
      for (const int key : keys) state[key] = down ? 0x80 : 0x00;
    };
    hold((modifiers & key_modifier::kShift) != 0, {VK_SHIFT, VK_LSHIFT});
    hold((modifiers & key_modifier::kCtrl) != 0, {VK_CONTROL, VK_LCONTROL});
    hold((modifiers & key_modifier::kAlt) != 0, {VK_MENU, VK_LMENU});
    ::SetKeyboardState(state);
  }
  ~HeldModifiers() { ::SetKeyboardState(saved_); }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

 private:
  BYTE saved_[256] = {};
};

// A key pressed and released on `target`, each message handled before the next is posted, as typing would.
void PostKey(HWND target, Key key, unsigned modifiers) {
  const HeldModifiers held(modifiers);
  const UINT virtual_key = VirtualKey(key);
  const bool alt = (modifiers & key_modifier::kAlt) != 0;
  LPARAM down = 1 | static_cast<LPARAM>(::MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC)) << 16;
  if (key == Key::kKeypadEnter) down |= LPARAM{1} << 24;  // the extended key
  if (alt) down |= LPARAM{1} << 29;
  const LPARAM up = down | LPARAM{1} << 30 | LPARAM{1} << 31;
  ::PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, virtual_key, down);
  DispatchPendingMessages();
  ::PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, virtual_key, up);
  DispatchPendingMessages();
}

void PostCharacters(HWND target, std::u16string_view text) {
  for (const char16_t c : text) {
    ::PostMessageW(target, WM_CHAR, static_cast<WPARAM>(c), 1);
    DispatchPendingMessages();
  }
}

// Gives the control the focus the way the dialog manager does, with the caret behind the last character
// of an edit field.
HWND FocusControl(const Win32DialogWindow& window, int control_id) {
  HWND control = window.Control(control_id);
  if (control == nullptr) return nullptr;
  ::SendMessageW(window.Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  if (HasClass(control, L"Edit")) {
    const int length = ::GetWindowTextLengthW(control);
    ::SendMessageW(control, EM_SETSEL, static_cast<WPARAM>(length), length);
  }
  DispatchPendingMessages();
  return control;
}

HICON WindowIcon(HWND window, int size) {
  const bool small = size <= ::GetSystemMetrics(SM_CXSMICON);
  auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, small ? ICON_SMALL : ICON_BIG, 0));
  if (icon == nullptr) {
    icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, small ? ICON_BIG : ICON_SMALL, 0));
  }
  return icon;
}

}  // namespace

void UiDriver::Click(int control_id) {
  const Win32DialogWindow& window = WindowOf(dialog_);
  HWND control = window.Control(control_id);
  // A user cannot click what is disabled or hidden.
  if (control == nullptr || !::IsWindowEnabled(control) || !::IsWindowVisible(control)) return;
  if (HasClass(control, L"Button")) {
    ::SendMessageW(control, BM_CLICK, 0, 0);
    DispatchPendingMessages();
  } else {
    FocusControl(window, control_id);
  }
}

void UiDriver::Focus(int control_id) { FocusControl(WindowOf(dialog_), control_id); }

void UiDriver::PressKey(int control_id, Key key, unsigned modifiers) {
  if (HWND control = FocusControl(WindowOf(dialog_), control_id)) PostKey(control, key, modifiers);
}

void UiDriver::PressKeyOnWindow(Key key, unsigned modifiers) { PostKey(WindowOf(dialog_).Handle(), key, modifiers); }

bool UiDriver::PressMnemonic(char letter) {
  HWND window = WindowOf(dialog_).Handle();
  ::SetForegroundWindow(window);
  // Mnemonics go to the active window only.
  if (!RunEventsUntil([window] { return ::GetActiveWindow() == window; }, std::chrono::seconds(30))) return false;
  const char lower = letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
  HWND focus = ::GetFocus();
  // What the keyboard queues for Alt + letter once translated.
  ::PostMessageW(focus != nullptr ? focus : window, WM_SYSCHAR, static_cast<WPARAM>(lower), 1 | LPARAM{1} << 29);
  DispatchPendingMessages();
  return true;
}

void UiDriver::TypeAtEnd(int control_id, std::u16string_view text) {
  if (HWND control = FocusControl(WindowOf(dialog_), control_id)) PostCharacters(control, text);
}

void UiDriver::TypeOverAll(int control_id, std::u16string_view text) {
  HWND control = FocusControl(WindowOf(dialog_), control_id);
  if (control == nullptr) return;
  ::SendMessageW(control, EM_SETSEL, 0, -1);
  PostCharacters(control, text);
}

void UiDriver::CloseWithCloseBox() {
  ::PostMessageW(WindowOf(dialog_).Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  DispatchPendingMessages();
}

bool UiDriver::IsVisible() const { return ::IsWindowVisible(WindowOf(dialog_).Handle()) != FALSE; }

std::u16string UiDriver::Caption() const { return ReadWindowText(WindowOf(dialog_).Handle()); }

std::u16string UiDriver::ShownText(int control_id) const {
  const Win32DialogWindow& window = WindowOf(dialog_);
  HWND control = window.Control(control_id);
  if (control == nullptr) return {};
  if (HasClass(control, L"Edit")) return window.ControlText(control_id);
  const bool prefix = HasClass(control, L"Button") || (StyleOf(control) & SS_NOPREFIX) == 0;
  const std::u16string text = ReadWindowText(control);
  return prefix ? WithoutMnemonic(text) : text;
}

int UiDriver::ShownLineCount(int control_id) const {
  HWND control = WindowOf(dialog_).Control(control_id);
  if (control == nullptr || !HasClass(control, L"Edit")) return 0;
  return static_cast<int>(::SendMessageW(control, EM_GETLINECOUNT, 0, 0));
}

std::optional<std::u16string> UiDriver::AccessibleName(int control_id) const {
  HWND control = WindowOf(dialog_).Control(control_id);
  if (control == nullptr) return std::nullopt;
  return ReadAccessibleName(control);
}

bool UiDriver::IsEnabled(int control_id) const {
  HWND control = WindowOf(dialog_).Control(control_id);
  return control != nullptr && ::IsWindowEnabled(control) != FALSE;
}

bool UiDriver::IsDefaultButton(int control_id) const {
  HWND control = WindowOf(dialog_).Control(control_id);
  if (control == nullptr || !IsPushButton(control)) return false;
  return (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
}

int UiDriver::FocusedControl() const {
  HWND dialog = WindowOf(dialog_).Handle();
  HWND focus = ::GetFocus();
  if (focus == nullptr || !::IsChild(dialog, focus)) return kNoControlId;
  while (::GetParent(focus) != dialog) focus = ::GetParent(focus);
  const int id = ::GetDlgCtrlID(focus);
  return id == 0 ? kNoControlId : id;
}

PixelRect UiDriver::ClientRect() const {
  RECT client{};
  ::GetClientRect(WindowOf(dialog_).Handle(), &client);
  return {0, 0, client.right - client.left, client.bottom - client.top};
}

PixelRect UiDriver::ControlRect(int control_id) const {
  const Win32DialogWindow& window = WindowOf(dialog_);
  HWND control = window.Control(control_id);
  if (control == nullptr) return {};
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, window.Handle(), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

bool UiDriver::UserCanResize() const { return (StyleOf(WindowOf(dialog_).Handle()) & WS_THICKFRAME) != 0; }

std::u16string UiDriver::FontFamily() const {
  HWND window = WindowOf(dialog_).Handle();
  auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
  const WindowDc dc(window);
  if (dc.Get() == nullptr) return {};
  // The family of the face the font system chose for the dialog's font, not the name the template asked
  // for: GetTextFace gives back an alias such as "MS Shell Dlg" as asked, so an outline font is named by
  // its own family; a raster font, which has no outline metrics, by its face.
  HGDIOBJ previous = font != nullptr ? ::SelectObject(dc.Get(), font) : nullptr;
  std::u16string family;
  const UINT size = ::GetOutlineTextMetricsW(dc.Get(), 0, nullptr);
  if (size >= sizeof(OUTLINETEXTMETRICW)) {
    // Whole UTF-16 units, so that the name, found at an offset from the structure's start, is aligned.
    std::vector<char16_t> buffer((size + 1) / 2);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (::GetOutlineTextMetricsW(dc.Get(), size, metrics) != 0) {
      const auto offset = reinterpret_cast<std::uintptr_t>(metrics->otmpFamilyName);
      if (offset >= sizeof(OUTLINETEXTMETRICW) && offset < size && offset % 2 == 0) {
        const std::u16string_view rest(buffer.data() + offset / 2, buffer.size() - offset / 2);
        family = rest.substr(0, rest.find(u'\0'));
      }
    }
  }
  if (family.empty()) {
    wchar_t face[LF_FACESIZE] = {};
    if (::GetTextFaceW(dc.Get(), LF_FACESIZE, face) > 0) family = reinterpret_cast<const char16_t*>(face);
  }
  if (previous != nullptr) ::SelectObject(dc.Get(), previous);
  return family;
}

int UiDriver::FontPointSize() const {
  HWND window = WindowOf(dialog_).Handle();
  auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
  LOGFONTW logical{};
  if (font == nullptr || ::GetObjectW(font, sizeof(logical), &logical) == 0) return 0;
  const WindowDc dc(window);
  const int dpi = dc.Get() != nullptr ? ::GetDeviceCaps(dc.Get(), LOGPIXELSY) : 96;
  // The dialog manager asks for a character height (negative), the point size times the resolution.
  const int height = logical.lfHeight < 0 ? -logical.lfHeight : logical.lfHeight;
  return ::MulDiv(height, 72, dpi);
}

bool UiDriver::HasIcon() const { return WindowIcon(WindowOf(dialog_).Handle(), 16) != nullptr; }

std::uint32_t UiDriver::IconPixel(int size, int x, int y) const {
  if (size <= 0 || x < 0 || y < 0 || x >= size || y >= size) return 0;
  HICON icon = WindowIcon(WindowOf(dialog_).Handle(), size);
  ICONINFO info{};
  if (icon == nullptr || !::GetIconInfo(icon, &info)) return 0;
  // GetIconInfo hands over copies of the icon's bitmaps.
  const UniqueBitmap colour(info.hbmColor);
  const UniqueBitmap mask(info.hbmMask);
  BITMAP bitmap{};
  if (!colour || ::GetObjectW(colour.Get(), sizeof(bitmap), &bitmap) == 0) return 0;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = bitmap.bmWidth;
  header.biHeight = -bitmap.bmHeight;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(bitmap.bmWidth) *
                                    static_cast<std::size_t>(bitmap.bmHeight));
  const WindowDc dc(nullptr);
  if (::GetDIBits(dc.Get(), colour.Get(), 0, static_cast<UINT>(bitmap.bmHeight), pixels.data(),
                  reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) == 0) {
    return 0;
  }
  // The icon as drawn `size` pixels square: nearest pixel, no smoothing.
  const int source_x = x * bitmap.bmWidth / size;
  const int source_y = y * bitmap.bmHeight / size;
  return pixels[static_cast<std::size_t>(source_y) * static_cast<std::size_t>(bitmap.bmWidth) +
                static_cast<std::size_t>(source_x)];
}

}  // namespace vostrel
