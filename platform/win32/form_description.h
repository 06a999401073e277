// The shape of the form as the Windows side builds it: the window and its
// controls, in creation order, as the form description lays them out. The
// table itself is generated from form/diedre.ui at build time
// (form/form_reader.py), the description the Qt window is built from too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform::win32 {

// Images and labels are painted by the form itself, under its child windows;
// edit boxes and the button are child windows of the system classes.
enum class ControlKind { kImage, kLabel, kEdit, kButton };

// In the form's client coordinates, at 96 pixels per inch.
struct Bounds {
  int left;
  int top;
  int width;
  int height;
};

// A label's background: the form's colour, or a colour of its own.
struct Colour {
  bool parent;
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};
inline constexpr Colour kParentColour{true, 0, 0, 0};

inline constexpr int kNoTabStop = -1;

struct ControlDescription {
  const wchar_t* name;
  ControlKind kind;
  Bounds bounds;
  const wchar_t* text;
  int tab_order;  // 0 for the first control reached by Tab, or kNoTabStop
  Colour colour;
};

struct FormDescription {
  const wchar_t* class_name;
  const wchar_t* name;
  const wchar_t* caption;
  int left;  // the designed place and outer size, in screen pixels at 96 pixels per inch
  int top;
  int width;
  int height;
  const wchar_t* font_face;
  int font_height;  // negative: the height of the characters alone, in pixels
  std::span<const ControlDescription> controls;
  std::size_t tab_stops;
};

// The place in `controls` of the control named `name` (ASCII), or
// controls.size() when there is none.
constexpr std::size_t ControlIndex(std::span<const ControlDescription> controls, std::string_view name) {
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const wchar_t* n = controls[i].name;
    std::size_t k = 0;
    while (k < name.size() && n[k] != L'\0' && n[k] == static_cast<wchar_t>(name[k])) ++k;
    if (k == name.size() && n[k] == L'\0') return i;
  }
  return controls.size();
}

}  // namespace platform::win32
