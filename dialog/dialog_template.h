#pragma once
// A dialog described as data: its size, caption and font, and its controls with their numbers, kinds,
// texts, places and styles. Positions and sizes are in dialog units: a horizontal unit is a quarter, a
// vertical unit an eighth of the dialog font's base units (average character width and height).

#include <cstdint>
#include <string>
#include <vector>

namespace vostrel {

enum class ControlKind { kPushButton, kEdit, kStatic };

// Styles of a control; which apply depends on its kind.
namespace control_style {
inline constexpr std::uint32_t kTabStop = 1u << 0;
inline constexpr std::uint32_t kGroup = 1u << 1;
inline constexpr std::uint32_t kDisabled = 1u << 2;
// Edit fields.
inline constexpr std::uint32_t kMultiLine = 1u << 3;
inline constexpr std::uint32_t kAutoHScroll = 1u << 4;
inline constexpr std::uint32_t kHScroll = 1u << 5;
inline constexpr std::uint32_t kVScroll = 1u << 6;
inline constexpr std::uint32_t kBorder = 1u << 7;
inline constexpr std::uint32_t kReadOnly = 1u << 8;
// Static texts: left-aligned is the default; this one centres the text vertically.
inline constexpr std::uint32_t kCenterVertically = 1u << 9;
// Push buttons.
inline constexpr std::uint32_t kDefaultButton = 1u << 10;
}  // namespace control_style

// Styles of the dialog window.
namespace dialog_style {
inline constexpr std::uint32_t kPopup = 1u << 0;
inline constexpr std::uint32_t kVisible = 1u << 1;
inline constexpr std::uint32_t kCaption = 1u << 2;
inline constexpr std::uint32_t kSystemMenu = 1u << 3;  // the close box
inline constexpr std::uint32_t kModalFrame = 1u << 4;
inline constexpr std::uint32_t kSetFont = 1u << 5;
inline constexpr std::uint32_t kAppWindow = 1u << 6;  // own taskbar button
inline constexpr std::uint32_t kMinimizeBox = 1u << 7;
inline constexpr std::uint32_t kMaximizeBox = 1u << 8;
inline constexpr std::uint32_t kSizingBorder = 1u << 9;
}  // namespace dialog_style

// A control without a number of its own (static texts).
inline constexpr int kNoControlId = -1;

struct ControlTemplate {
  int id = kNoControlId;
  ControlKind kind = ControlKind::kStatic;
  std::u16string text;  // '&' marks the mnemonic of a button; "&&" is a literal ampersand
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::uint32_t styles = 0;
};

struct DialogTemplate {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::u16string caption;
  std::u16string font_name;
  int font_point_size = 8;
  std::uint32_t styles = 0;
  // In tab order.
  std::vector<ControlTemplate> controls;
};

}  // namespace vostrel
