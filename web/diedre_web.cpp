// The core in WebAssembly, over the library (include/diedre/diedre.h): what
// the JavaScript module (diedre-api.js) calls, for the page and for programs.
// Numbers and answers pass through buffers of the module's memory, which only
// the functions below make.
//
// One case from texts: the script writes the texts as UTF-8 into the buffer
// diedre_input() gives, twelve byte counts (32 bits, little-endian) first,
// then the texts one after another; then diedre_run() runs the command with
// the given separator. Each run reads the texts of the diedre_input() before
// it, once: a run after a diedre_input() that gave null (memory ran out), or
// with none since the last run, answers that memory ran out.
//
// A number is given as its text (diedre-api.js writes it as std::to_chars
// does), so that texts and numbers take one path.
//
// A run leaves the answer, the companion's line (the angle's text, or
// the message of the error as a window shows it, with its period), for
// diedre_answer() and diedre_answer_size(), and the stored angle (NaN for a
// failure) and the failure's kind for diedre_angle() and diedre_kind().
//
// Many cases: diedre_batch_texts(rows, bytes) gives the input buffer (rows *
// 12 byte counts, then the texts), diedre_batch_run() computes every case, and the angles, the
// kinds and, when asked, the lines are in the buffers that the functions
// after it give.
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
#include <string_view>
#include <vector>

#include "diedre/diedre.h"
#include "numeric/errors.h"
#include "numeric/separator.h"
#include "platform/window_rules.h"

namespace {

using diedre::api::kCoordinates;

constexpr std::size_t kLengths = kCoordinates * sizeof(std::uint32_t);

// The kinds as the module numbers them: 0 for an angle, then the library's
// four, then the two failures of the module itself.
enum Kind : int {
  kNone = 0,
  kConvert = 1,
  kInvalidOp = 2,
  kZeroDivide = 3,
  kOverflow = 4,
  kOutOfMemory = 5,
  kUnexpected = 6,
};

std::uint8_t KindCode(diedre::api::ErrorKind kind) {
  switch (kind) {
    case diedre::api::ErrorKind::kConvert:
      return kConvert;
    case diedre::api::ErrorKind::kInvalidOp:
      return kInvalidOp;
    case diedre::api::ErrorKind::kZeroDivide:
      return kZeroDivide;
    case diedre::api::ErrorKind::kOverflow:
      return kOverflow;
  }
  return kUnexpected;
}

std::vector<char> g_input;
// Whether g_input holds the counts and texts of a diedre_input() not yet run.
bool g_input_ready = false;
std::string g_answer;
double g_angle = 0;
int g_kind = kNone;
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
constexpr std::string_view kUnexpectedMessage = numeric::messages::kUnexpectedError;
static_assert(!kUnexpectedMessage.empty() && static_cast<unsigned char>(kUnexpectedMessage.back()) > '.');
constexpr std::array<char, kUnexpectedMessage.size() + 2> kUnexpectedShown = [] {
  std::array<char, kUnexpectedMessage.size() + 2> text{};
  for (std::size_t i = 0; i < kUnexpectedMessage.size(); ++i) text[i] = kUnexpectedMessage[i];
  text[kUnexpectedMessage.size()] = '.';
  return text;
}();

// What a window's error display would show, kept as the answer: the message
// with its period.
struct AnswerDisplay {
  void ShowException(const numeric::EError& error) {
    g_kind = kUnexpected;  // the library gives the core's errors as results
    Answer(numeric::DisplayText(error.Message()));
  }
  void ShowOutOfMemory() noexcept {
    g_kind = kOutOfMemory;
    try {
      Answer(g_out_of_memory.empty() ? numeric::DisplayText(numeric::messages::kOutOfMemory) : g_out_of_memory);
    } catch (...) {
      g_answer.clear();
    }
  }
  void ShowUnexpectedError() {
    g_kind = kUnexpected;
    Answer(numeric::DisplayText(numeric::messages::kUnexpectedError));
  }
};

// Called inside a catch: the failure that is none of the library's errors.
int AnswerCurrentFailure() {
  g_angle = std::numeric_limits<double>::quiet_NaN();
  AnswerDisplay display;
  platform::ShowCurrentFailure(display);
  return 1;
}

int AnswerResult(const diedre::api::Result& result) {
  Answer(result.text);
  g_angle = result.angle;
  g_kind = result.ok ? kNone : KindCode(result.error);
  return result.ok ? 0 : 1;
}

// The texts of `count` cells, their byte counts first: views into `buffer`.
// Throws std::length_error where the counts go past the buffer.
void CutTexts(const std::vector<char>& buffer, std::size_t count, std::vector<std::string_view>& texts) {
  const std::size_t lengths = count * sizeof(std::uint32_t);
  if (buffer.size() < lengths) throw std::length_error("counts past the buffer");
  texts.resize(count);
  // at <= buffer.size() throughout: it starts at `lengths` and grows by at
  // most what is left.
  std::size_t at = lengths;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t size = 0;
    std::memcpy(&size, buffer.data() + i * sizeof size, sizeof size);
    if (size > buffer.size() - at) throw std::length_error("texts past the buffer");
    texts[i] = std::string_view(buffer.data() + at, size);
    at += size;
  }
}

// --- The batch's buffers ----------------------------------------------------------

struct Batch {
  std::size_t rows = 0;
  std::vector<char> input;      // rows * 12 byte counts, then the texts
  std::vector<double> angles;
  std::vector<std::uint8_t> kinds;
  std::vector<char> lines;      // the lines one after another
  std::vector<std::uint32_t> line_sizes;
  bool lines_ascii = true;
};
Batch g_batch;

void FreeBatch() { g_batch = Batch(); }

bool SizeFits(std::size_t rows, std::size_t each) {
  return rows <= std::numeric_limits<std::size_t>::max() / each;
}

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

// 0 when the answer is the angle's text, 1 when it is a failure's line.
EMSCRIPTEN_KEEPALIVE int diedre_run(int separator) {
  const bool ready = g_input_ready;
  g_input_ready = false;
  try {
    if (!ready || g_input.size() < kLengths) throw std::bad_alloc();
    std::vector<std::string_view> cut;
    CutTexts(g_input, kCoordinates, cut);
    diedre::api::Texts texts;
    for (std::size_t i = 0; i < kCoordinates; ++i) texts[i] = cut[i];
    return AnswerResult(diedre::api::TryAngle(texts, static_cast<char>(separator)));
  } catch (...) {
    return AnswerCurrentFailure();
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
EMSCRIPTEN_KEEPALIVE double diedre_angle() { return g_angle; }
EMSCRIPTEN_KEEPALIVE int diedre_kind() { return g_kind; }

// The input of a batch of `rows` cases of texts: rows * 12 byte counts (32
// bits, little-endian), then the `text_bytes` bytes of the texts, case after
// case; null when memory runs out.
EMSCRIPTEN_KEEPALIVE char* diedre_batch_texts(std::size_t rows, std::size_t text_bytes) {
  FreeBatch();
  if (!SizeFits(rows, kLengths) || text_bytes > std::numeric_limits<std::size_t>::max() - rows * kLengths) {
    return nullptr;
  }
  try {
    g_batch.input.assign(rows * kLengths + text_bytes, '\0');
  } catch (...) {
    FreeBatch();
    return nullptr;
  }
  g_batch.rows = rows;
  return g_batch.input.data();
}

// Computes every case of the batch on this thread; a failing case never
// stops the others. With `want_lines`, the companion's line of each case too.
// Returns how many failed, or -1 when memory ran out (nothing is kept then).
EMSCRIPTEN_KEEPALIVE int diedre_batch_run(int separator, int want_lines) {
  const std::size_t rows = g_batch.rows;
  try {
    std::vector<std::string_view> cells;
    CutTexts(g_batch.input, rows * kCoordinates, cells);
    g_batch.angles.assign(rows, 0.0);
    g_batch.kinds.assign(rows, kNone);
    if (want_lines) g_batch.line_sizes.reserve(rows);
    // Case after case, as the library's batch takes them on one thread
    // (the module has no threads; the batch's worker threads, and what
    // starting them needs, stay out of it).
    std::size_t failed = 0;
    diedre::api::Texts texts;
    for (std::size_t i = 0; i < rows; ++i) {
      for (std::size_t k = 0; k < kCoordinates; ++k) texts[k] = cells[i * kCoordinates + k];
      const diedre::api::Result result = diedre::api::TryAngle(texts, static_cast<char>(separator));
      g_batch.angles[i] = result.angle;
      if (!result.ok) {
        g_batch.kinds[i] = KindCode(result.error);
        ++failed;
      }
      if (want_lines) {
        for (const char c : result.text) {
          if (static_cast<unsigned char>(c) >= 0x80) g_batch.lines_ascii = false;
        }
        g_batch.lines.insert(g_batch.lines.end(), result.text.begin(), result.text.end());
        g_batch.line_sizes.push_back(static_cast<std::uint32_t>(result.text.size()));
      }
    }
    return failed > static_cast<std::size_t>(std::numeric_limits<int>::max())
               ? std::numeric_limits<int>::max()
               : static_cast<int>(failed);
  } catch (...) {
    FreeBatch();
    return -1;
  }
}

EMSCRIPTEN_KEEPALIVE const double* diedre_batch_angles() { return g_batch.angles.data(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* diedre_batch_kinds() { return g_batch.kinds.data(); }
EMSCRIPTEN_KEEPALIVE const char* diedre_batch_lines() { return g_batch.lines.data(); }
EMSCRIPTEN_KEEPALIVE std::size_t diedre_batch_lines_size() { return g_batch.lines.size(); }
EMSCRIPTEN_KEEPALIVE const std::uint32_t* diedre_batch_line_sizes() { return g_batch.line_sizes.data(); }
// 1 when every line is ASCII: their byte counts are then their lengths.
EMSCRIPTEN_KEEPALIVE int diedre_batch_lines_ascii() { return g_batch.lines_ascii ? 1 : 0; }
// The batch's buffers, freed.
EMSCRIPTEN_KEEPALIVE void diedre_batch_free() { FreeBatch(); }

}  // extern "C"
