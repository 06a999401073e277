// The shape of the form as the Windows side builds it: the window and its
// controls, in creation order, as the form description lays them out. The
// table itself is generated from form/diedre.ui at build time
// (form/form_reader.py), the description the Qt window is built from too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

}  // namespace platform::win32
