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
#include <emscripten/emscripten.h>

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

EMSCRIPTEN_KEEPALIVE const char* diedre_answer() { return g_answer.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t diedre_answer_size() { return g_answer.size(); }

}  // extern "C"
