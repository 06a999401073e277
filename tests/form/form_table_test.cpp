// The form table that the build's reader made from form/diedre.ui, held
// against the form as designed (tests/support/designed_form.h): the table
// both windows' tests read the description by, so a wrong edit of the
// description, or a reader that misreads it, shows here first. Built and run
// on Linux and, under Wine, on Windows (wchar_t of 32 and of 16 bits).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "form/win32_form_table.h"
#include "tests/support/designed_form.h"

namespace {

namespace generated = platform::win32::generated;
using platform::win32::ControlKind;

// A wide text as UTF-8: UTF-16 (surrogate pairs joined) where wchar_t has 16
// bits, UTF-32 where it has 32.
std::string Utf8(std::wstring_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char32_t>(text[i]);
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kImage:
      return "image";
    case ControlKind::kLabel:
      return "label";
    case ControlKind::kEdit:
      return "edit";
    case ControlKind::kButton:
      return "button";
  }
  return "?";
}

TEST(FormTable, TheFormIsTheDesignedOne) {
  const platform::win32::FormDescription& form = generated::kForm;
  EXPECT_EQ(Utf8(form.class_name), designed::kClassName);
  EXPECT_EQ(Utf8(form.name), designed::kName);
  EXPECT_EQ(Utf8(form.caption), designed::kCaption);
  EXPECT_EQ(form.left, designed::kLeft);
  EXPECT_EQ(form.top, designed::kTop);
  EXPECT_EQ(form.width, designed::kWidth);
  EXPECT_EQ(form.height, designed::kHeight);
  EXPECT_EQ(Utf8(form.font_face), designed::kFontFace);
  EXPECT_EQ(form.font_height, designed::kFontHeight);
  EXPECT_EQ(generated::kCanvasWidth, designed::kCanvasWidth);
  EXPECT_EQ(generated::kCanvasHeight, designed::kCanvasHeight);
  EXPECT_EQ(form.controls.data(), generated::kControls);
}

TEST(FormTable, ControlsAreTheDesignedOnesInCreationOrder) {
  const auto& controls = generated::kForm.controls;
  ASSERT_EQ(controls.size(), std::size(designed::kControls));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const designed::Control& want = designed::kControls[i];
    const platform::win32::ControlDescription& got = controls[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(Utf8(got.name), want.name);
    EXPECT_STREQ(KindName(got.kind), want.kind);
    EXPECT_EQ(got.bounds.left, want.left);
    EXPECT_EQ(got.bounds.top, want.top);
    EXPECT_EQ(got.bounds.width, want.width);
    EXPECT_EQ(got.bounds.height, want.height);
    EXPECT_EQ(Utf8(got.text), want.text);
    EXPECT_EQ(Utf8(generated::kAccessibleNames[i]), want.accessible_name);
    EXPECT_EQ(got.colour.parent, !want.own_colour);
    if (want.own_colour) {
      EXPECT_EQ(+got.colour.red, +want.red);
      EXPECT_EQ(+got.colour.green, +want.green);
      EXPECT_EQ(+got.colour.blue, +want.blue);
    }
  }
}

TEST(FormTable, TabOrderIsTheDesignedOne) {
  const auto& controls = generated::kForm.controls;
  ASSERT_EQ(generated::kForm.tab_stops, std::size(designed::kTabOrder));
  // Each control's place in the order, and no other control with one.
  std::size_t stops = 0;
  for (const auto& control : controls) {
    if (control.tab_order == platform::win32::kNoTabStop) continue;
    ++stops;
    ASSERT_GE(control.tab_order, 0);
    ASSERT_LT(static_cast<std::size_t>(control.tab_order), std::size(designed::kTabOrder));
    EXPECT_EQ(Utf8(control.name), designed::kTabOrder[control.tab_order]);
  }
  EXPECT_EQ(stops, std::size(designed::kTabOrder));
}

TEST(FormTable, IndicesNameTheirControls) {
  const struct {
    std::size_t index;
    const char* name;
  } rows[] = {{generated::index::Image1, "Image1"}, {generated::index::Label5, "Label5"},
              {generated::index::ed_xa, "ed_xa"},   {generated::index::ed_zs, "ed_zs"},
              {generated::index::ed_Angl, "ed_Angl"}, {generated::index::Calcul, "Calcul"}};
  for (const auto& row : rows) {
    ASSERT_LT(row.index, std::size(generated::kControls));
    EXPECT_EQ(Utf8(generated::kControls[row.index].name), row.name);
  }
}

}  // namespace
