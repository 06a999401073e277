// Diedre for programs: the angle between two planes that share an edge, with
// the digits the window shows.
//
// A case is four points given by their twelve coordinates, in the order the
// window's boxes are read: a (on the first plane), b (the shared edge's other
// end), c (on the second plane), then S (on the shared edge), each x, y, z.
// The angle between the planes S, a, b and S, b, c is in degrees, from 0 to
// 180, kept in the six-byte real format: as a double it is that value
// exactly, and its text is the window's, 15 significant digits.
//
// Coordinates come as texts, read exactly as the window reads what is typed
// in its boxes, with the given decimal separator, or as numbers. A number is
// first written as the shortest decimal text that reads back as the same
// double (what std::to_chars and Python's repr write), with the separator in
// place of '.', and that text is then read as the window reads it: so
// Angle of {20, 50, 100, ...} is what typing 20, 50, 100, ... into the boxes
// shows. A NaN or an infinity is a text the window refuses.
//
// Every function but DefaultDecimalSeparator may be called from any thread
// at once. Each computes at the floating-point settings the programs start
// with, whatever the caller's (the x87 unit's precision and rounding, the
// vector unit's rounding and flushing to zero), and puts the caller's
// settings and flags back before it returns.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace diedre::api {

// The kinds of failure of a case, as the window names them.
enum class ErrorKind {
  kConvert,     // a coordinate that is not a number ("'x' n'est pas une valeur flottante correcte")
  kInvalidOp,   // "Opération flottante incorrecte"
  kZeroDivide,  // "Division flottante par zéro"
  kOverflow,    // "Débordement flottant"
};

// What a failing case throws. what() and message() are the window's French
// message, UTF-8, without the period its message box adds.
class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message);
  ErrorKind kind() const noexcept { return kind_; }
  const std::string& message() const noexcept { return message_; }

 private:
  ErrorKind kind_;
  std::string message_;
};

inline constexpr std::size_t kCoordinates = 12;
using Texts = std::array<std::string_view, kCoordinates>;  // xa ya za xb yb zb xc yc zc xs ys zs
using Numbers = std::array<double, kCoordinates>;
// The name in the window's form description of the box that holds each
// coordinate, in the same order: both windows and the page read their boxes
// by it.
inline constexpr std::array<std::string_view, kCoordinates> kCoordinateBoxes = {
    "ed_xa", "ed_ya", "ed_za", "ed_xb", "ed_yb", "ed_zb", "ed_xc", "ed_yc", "ed_zc", "ed_xs", "ed_ys", "ed_zs"};

// The decimal separator of the user's regional settings (on POSIX systems
// the numeric locale the environment names: LC_ALL, then LC_NUMERIC, then
// LANG; on Windows the user's locale), by the programs' one rule: '.' where
// the setting cannot be read or names a separator the companion's fields
// cannot hold (';', a digit, a sign, 'e'), as the windows do. The process's
// own locale is left as it is: safe on any thread.
char DefaultDecimalSeparator();

// The programs' one rule for a decimal separator: a visible ASCII character
// other than ';' (the companion's field separator), a digit, '+', '-', 'e'
// or 'E'. The functions below take any character; a binding that lets its
// callers choose one refuses the others with it.
bool IsUsableDecimalSeparator(char c);

// The stored angle; throws Error.
double Angle(const Texts& texts, char decimal_separator);
double Angle(const Numbers& numbers);

// The angle's text as the window shows it, with `decimal_separator`; throws
// Error.
std::string AngleText(const Texts& texts, char decimal_separator);
std::string AngleText(const Numbers& numbers, char decimal_separator);

// One case that never throws for a failing case.
struct Result {
  bool ok = false;
  double angle = 0;        // the stored angle; NaN when !ok
  ErrorKind error{};       // when !ok
  std::string text;        // the angle's text, or the message with its period, as the companion writes it
};
Result TryAngle(const Texts& texts, char decimal_separator);
Result TryAngle(const Numbers& numbers, char decimal_separator);

// Many cases, as columns: coordinate k of case i is at
// columns[k][i * strides[k]] (strides in elements, not bytes), so a row-major
// (n, 12) array, a column-major one, four (n, 3) arrays of points and twelve
// columns of a table all pass without a copy.
template <class T>
struct Columns {
  std::size_t rows = 0;
  std::array<const T*, kCoordinates> columns{};
  std::array<std::ptrdiff_t, kCoordinates> strides{};
};

struct BatchOptions {
  char decimal_separator = '.';
  // Worker threads; 0 for the companion's default (one per processor, at
  // most 8). The results are the same whatever the count.
  unsigned threads = 0;
  // For texts: a promise that at least kTextPadding bytes (whatever they
  // hold) can be read after the end of each text, as from one buffer with
  // room to spare at its end: the texts are then read where they stand.
  bool padded_texts = false;
};

// Where a batch writes: angles[i] is the stored angle of case i, or NaN
// where it failed; when not empty, texts[i] is the line the companion writes
// for the case (the angle's text, or the message with its period) and
// errors[i] its failure (meaningful only where angles[i] is NaN). Each that
// is given holds at least `rows` elements.
struct BatchOutput {
  std::span<double> angles;
  std::span<std::string> texts;  // empty: no texts
  std::span<ErrorKind> errors;   // empty: no kinds
};

// Computes every case; a failing case never stops the others. Returns how
// many failed. The cases go to the threads in blocks of 1024, as the
// companion hands out its lines, the calling thread working too; when fewer
// threads can be started than asked, those there are do the work, with the
// same results. Throws std::invalid_argument, before writing anything, when
// an output is shorter than the input or a column is missing, and
// std::bad_alloc when memory runs out.
std::size_t AngleBatch(const Columns<double>& cases, const BatchOutput& out, const BatchOptions& options);
std::size_t AngleBatch(const Columns<std::string_view>& cases, const BatchOutput& out,
                       const BatchOptions& options);

// The companion's default number of worker threads: one per processor, at
// most 8.
unsigned DefaultThreadCount();

// A promise that at least kTextPadding bytes (whatever they hold) can be read
// after the end of each text: texts cut from a buffer with room to spare.
struct Padded {};
inline constexpr std::size_t kTextPadding = 16;

// Cases one after another on the calling thread, as the companion's lines:
// the same results as TryAngle and Angle, without the cost of starting
// afresh at each case. Not to be shared between threads: one run per thread.
class AngleRun {
 public:
  AngleRun();
  ~AngleRun();
  AngleRun(const AngleRun&) = delete;
  AngleRun& operator=(const AngleRun&) = delete;

  // The stored angle; throws Error.
  double Angle(const Texts& texts, char decimal_separator);
  // TryAngle's text into `out` (replaced): true for an angle, false for a
  // message.
  bool Text(const Texts& texts, char decimal_separator, std::string& out);
  bool Text(const Texts& texts, char decimal_separator, std::string& out, Padded);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The library's version, "1.0.0".
std::string_view Version();

}  // namespace diedre::api
