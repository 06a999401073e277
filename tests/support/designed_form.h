// The form as it was designed, written out once by hand: the expectation
// that the form description (form/diedre.ui), read by the build's reader,
// is held against (tests/form). A wrong edit of the description shows there;
// the window tests read the description through the reader's table instead.
//
// Change this table only together with the description, on purpose.
#pragma once

#include <cstdint>

namespace designed {

struct Control {
  const char* name;
  const char* kind;  // "image", "label", "edit" or "button"
  int left, top, width, height;
  const char* text;  // UTF-8
  const char* accessible_name;
  bool own_colour;  // a label of its own colour, else the form's
  std::uint8_t red, green, blue;
};

inline constexpr const char* kClassName = "TForm1";
inline constexpr const char* kName = "Form1";
inline constexpr const char* kCaption = "Calcul de l'Angle de deux plans";
inline constexpr int kLeft = 383, kTop = 264, kWidth = 655, kHeight = 487;
inline constexpr int kCanvasWidth = 641, kCanvasHeight = 378;
inline constexpr const char* kFontFace = "MS Sans Serif";
inline constexpr int kFontHeight = -14;

// In creation order.
inline constexpr Control kControls[] = {
    {"Image1", "image", 39, 30, 402, 307, "", "Deux plans qui se coupent", false, 0, 0, 0},
    {"Label1", "label", 295, 49, 8, 16, "a", "", false, 0, 0, 0},
    {"Label2", "label", 335, 118, 8, 16, "b", "", false, 0, 0, 0},
    {"Label3", "label", 492, 128, 7, 16, "c", "", false, 0, 0, 0},
    {"Label4", "label", 148, 305, 9, 16, "S", "", false, 0, 0, 0},
    {"Label5", "label", 364, 226, 77, 16, "Angle diedre", "", true, 255, 255, 0},
    {"ed_xa", "edit", 315, 30, 51, 24, "20", "x du point a", false, 0, 0, 0},
    {"ed_ya", "edit", 315, 49, 51, 24, "50", "y du point a", false, 0, 0, 0},
    {"ed_za", "edit", 315, 69, 51, 24, "100", "z du point a", false, 0, 0, 0},
    {"ed_zb", "edit", 354, 148, 51, 24, "80", "z du point b", false, 0, 0, 0},
    {"ed_yb", "edit", 354, 128, 51, 24, "100", "y du point b", false, 0, 0, 0},
    {"ed_xb", "edit", 354, 108, 51, 24, "90", "x du point b", false, 0, 0, 0},
    {"ed_zc", "edit", 502, 148, 51, 24, "110", "z du point c", false, 0, 0, 0},
    {"ed_yc", "edit", 502, 128, 51, 24, "150", "y du point c", false, 0, 0, 0},
    {"ed_xc", "edit", 502, 108, 51, 24, "50", "x du point c", false, 0, 0, 0},
    {"ed_zs", "edit", 167, 354, 51, 24, "10", "z du point S", false, 0, 0, 0},
    {"ed_ys", "edit", 167, 335, 51, 24, "30", "y du point S", false, 0, 0, 0},
    {"ed_xs", "edit", 167, 315, 51, 24, "70", "x du point S", false, 0, 0, 0},
    {"ed_Angl", "edit", 453, 226, 70, 24, "", "Angle dièdre", false, 0, 0, 0},
    {"Calcul", "button", 551, 325, 90, 50, "Calcul", "", false, 0, 0, 0},
};

inline constexpr const char* kTabOrder[] = {"ed_xa", "ed_ya", "ed_za", "ed_zb", "ed_yb", "ed_xb",   "ed_zc",
                                            "ed_yc", "ed_xc", "ed_zs", "ed_ys", "ed_xs", "ed_Angl", "Calcul"};

}  // namespace designed
