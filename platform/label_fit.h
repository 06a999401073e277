// How a label of the form is laid out, the same rules in both windows
// (platform/qt and platform/win32), free of either toolkit.
//
// A label keeps its designed place, height and left edge, and its designed
// width scaled to the screen; where its text, in the font the system
// actually gives (another resolution, a face that stands in for the designed
// one), is wider than that, the label widens to the right to the text's
// width and a margin, so that the whole text shows. A label whose text fits
// keeps its designed rectangle of colour exactly; none ever narrows.
//
// Where even so the text would run under the box or button that follows it
// on its rows (the controls lie above the labels), its characters are drawn
// a little closer together, by as few pixels as bring it clear.
#pragma once

namespace platform {

// Room after a label's text, in pixels at 96 pixels per inch: the last
// glyph's ink may reach a little past its advance.
inline constexpr int kLabelTextMargin = 2;

// The most a label's characters are drawn closer together, in pixels at 96
// pixels per inch each: beyond it the text would be hard to read.
inline constexpr int kLabelMostTightening = 1;

// All three in the same pixels: the designed width (scaled to the screen),
// the text's width in the label's font, and the margin (scaled too).
constexpr int FittedLabelWidth(int designed_width, int text_width, int margin) {
  return text_width <= designed_width ? designed_width : text_width + margin;
}

// By how many pixels each of the text's `characters` is drawn closer to the
// next (the toolkits' letter spacing, which applies to every character), so
// that the text and the margin end within `room`, the pixels from the
// label's left edge to the next box or button on its rows; 0 where they fit
// as they are, at most `most`.
constexpr int LabelTightening(int text_width, int margin, int room, int characters, int most) {
  const int excess = text_width + margin - room;
  if (excess <= 0 || characters < 1) return 0;
  const int each = (excess + characters - 1) / characters;
  return each < most ? each : most;
}

}  // namespace platform
