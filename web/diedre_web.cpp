// The page's core: the angle command of the windows, called from the page's
// script (diedre.js) on the twelve texts of the boxes. The script writes the
// texts as UTF-8 into the buffer diedre_input() gives, twelve byte counts
// (32 bits, little-endian) first, then the texts one after another; then
// diedre_run() runs the command with the separator in force and leaves the
// answer, the angle's text or the message of the error as a window shows it,
// for diedre_answer() and diedre_answer_size(). Each run reads the texts of
// the diedre_input() before it, once: a run after a diedre_input() that gave
// null (memory ran out), or with none since the last run, answers that memory
// ran out.
//
// Three more calls give the page the core's rules, so that it restates none:
// diedre_coordinate_boxes() names the boxes in the order the texts are
// written, diedre_separator() makes the separator of the browser's language
// by the rule of the desktop's settings, and diedre_unexpected_error() is the
// message the page shows for a failure that left no answer.
#include <emscripten/emscripten.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "diedre/command.h"
#include "numeric/errors.h"
#include "numeric/separator.h"
#include "platform/window_rules.h"

namespace {

constexpr std::size_t kLengths = diedre::kCoordinateCount * sizeof(std::uint32_t);

std::vector<char> g_input;
// Whether g_input holds the counts and texts of a diedre_input() not yet run.
bool g_input_ready = false;
std::string g_answer;
// The out-of-memory message as shown, made at the start, and room for it in
// the answer, which only ever grows (the answers are copied into it): showing
// it then needs no memory when there is none left.
std::string g_out_of_memory;
struct AnswerRoom {
  AnswerRoom() noexcept {
    try {
      g_out_of_memory = numeric::DisplayText(numeric::messages::kOutOfMemory);
      g_answer.reserve(g_out_of_memory.size());
    } catch (...) {
      g_out_of_memory.clear();
    }
  }
} g_answer_room;

// Copies `text` into the answer's own buffer: a string moved in would take
// the place of that buffer and of the room kept in it.
void Answer(const std::string& text) { g_answer.assign(text.data(), text.size()); }

// The boxes' names in the order the command reads them, each followed by a
// space but the last, NUL-terminated.
constexpr std::size_t kBoxNamesSize = [] {
  std::size_t n = 0;
  for (const std::string_view name : diedre::api::kCoordinateBoxes) n += name.size() + 1;
  return n;
}();
constexpr std::array<char, kBoxNamesSize> kBoxNames = [] {
  std::array<char, kBoxNamesSize> text{};
  std::size_t at = 0;
  for (const std::string_view name : diedre::api::kCoordinateBoxes) {
    for (const char c : name) text[at++] = c;
    text[at++] = ' ';
  }
  text[kBoxNamesSize - 1] = '\0';
  return text;
}();

// The unexpected error's message as a box shows it, with its period (the
// message ends with a letter, so DisplayText adds one), NUL-terminated: made
// at compile time, it needs no memory when the page asks for it.
constexpr std::string_view kUnexpected = numeric::messages::kUnexpectedError;
static_assert(!kUnexpected.empty() && static_cast<unsigned char>(kUnexpected.back()) > '.');
constexpr std::array<char, kUnexpected.size() + 2> kUnexpectedShown = [] {
  std::array<char, kUnexpected.size() + 2> text{};
  for (std::size_t i = 0; i < kUnexpected.size(); ++i) text[i] = kUnexpected[i];
  text[kUnexpected.size()] = '.';
  return text;
}();

// What a window's error display would show, kept as the answer: the message
// with its period.
struct AnswerDisplay {
  void ShowException(const numeric::EError& error) { Answer(numeric::DisplayText(error.Message())); }
  void ShowOutOfMemory() noexcept {
    try {
      Answer(g_out_of_memory.empty() ? numeric::DisplayText(numeric::messages::kOutOfMemory) : g_out_of_memory);
    } catch (...) {
      g_answer.clear();
    }
  }
  void ShowUnexpectedError() { Answer(numeric::DisplayText(numeric::messages::kUnexpectedError)); }
};

}  // namespace

extern "C" {

// Room for the counts and `text_bytes` bytes of text; null when memory runs
// out.
EMSCRIPTEN_KEEPALIVE char* diedre_input(std::size_t text_bytes) {
  g_input_ready = false;
  if (text_bytes > std::numeric_limits<std::size_t>::max() - kLengths) return nullptr;
  try {
    g_input.assign(kLengths + text_bytes, '\0');
  } catch (...) {
    std::vector<char>().swap(g_input);  // what a failed assign left, freed
    return nullptr;
  }
  g_input_ready = true;
  return g_input.data();
}

// The page writes the lengths little-endian (DataView), read here by memcpy.
static_assert(std::endian::native == std::endian::little, "the lengths are read in the page's byte order");

// 0 when the answer is the angle's text, 1 when it is an error's message.
EMSCRIPTEN_KEEPALIVE int diedre_run(int separator) {
  const bool ready = g_input_ready;
  g_input_ready = false;
  try {
    if (!ready || g_input.size() < kLengths) throw std::bad_alloc();
    diedre::CoordinateTexts texts;
    // at <= g_input.size() throughout: it starts at kLengths and grows by
    // at most what is left.
    std::size_t at = kLengths;
    for (std::size_t i = 0; i < diedre::kCoordinateCount; ++i) {
      std::uint32_t size = 0;
      std::memcpy(&size, g_input.data() + i * sizeof size, sizeof size);
      if (size > g_input.size() - at) throw std::length_error("texts past the buffer");
      texts[i] = std::string_view(g_input.data() + at, size);
      at += size;
    }
    Answer(diedre::ComputeAngleText(texts, static_cast<char>(separator)));
    return 0;
  } catch (...) {
    AnswerDisplay display;
    platform::ShowCurrentFailure(display);
    return 1;
  }
}

// The names of the boxes, in the order diedre_input() takes their texts:
// "ed_xa ed_ya ... ed_zs", NUL-terminated.
EMSCRIPTEN_KEEPALIVE const char* diedre_coordinate_boxes() { return kBoxNames.data(); }

// The separator's code for a setting of one character given by its code (a
// UTF-16 code unit), or 0 for a setting that is not one character: the rule
// of numeric/separator.h, which gives '.' for one it refuses.
EMSCRIPTEN_KEEPALIVE int diedre_separator(int setting) {
  return numeric::SeparatorFromCharacter(setting).separator;
}

// The message of a failure that is none of the core's errors, as a box shows
// it: NUL-terminated UTF-8.
EMSCRIPTEN_KEEPALIVE const char* diedre_unexpected_error() { return kUnexpectedShown.data(); }

EMSCRIPTEN_KEEPALIVE const char* diedre_answer() { return g_answer.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t diedre_answer_size() { return g_answer.size(); }

}  // extern "C"
