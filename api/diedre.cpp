// The library over the core: each case through the window's command, its
// failure turned into the library's error or the companion's line, and the
// batch shared among worker threads as the companion shares its lines.
#include "diedre/diedre.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "api/number_store.h"
#include "api/number_text.h"
#include "api/showable_text.h"
#include "api/unit_scope.h"
#include "diedre/command.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/number_to_text.h"
#include "numeric/separator.h"
#include "numeric/real6.h"
#include "numeric/real6_double.h"
#include "numeric/text_to_number.h"
#include "system/decimal_separator.h"

#ifndef DIEDRE_VERSION
#error "DIEDRE_VERSION is the project's version, given by the build"
#endif

namespace diedre::api {

static_assert(kCoordinates == kCoordinateCount, "the library's cases are the command's twelve boxes");
static_assert(std::is_same_v<Texts, CoordinateTexts>, "a case's texts are the command's, unchanged");
static_assert(kTextPadding == diedre::kTextPadding, "the padding promised is the command's");

Error::Error(ErrorKind kind, const std::string& message)
    : std::runtime_error(message), kind_(kind), message_(message) {}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The stored value as a double, exactly: its fields moved into a double's
// (numeric/real6_double.h), zero as +0.
double ToDouble(numeric::Real6 r) { return numeric::fast::DoubleOfBits(numeric::fast::DoubleBitsOf(r)); }

// Called inside a catch of the core's error.
ErrorKind KindOf(const numeric::EError& e) {
  if (dynamic_cast<const numeric::EConvertError*>(&e) != nullptr) return ErrorKind::kConvert;
  if (dynamic_cast<const numeric::EOverflow*>(&e) != nullptr) return ErrorKind::kOverflow;
  if (dynamic_cast<const numeric::EZeroDivide*>(&e) != nullptr) return ErrorKind::kZeroDivide;
  return ErrorKind::kInvalidOp;
}

// The companion's line for a failure: the message box's text (the message
// with its period), a rejected text quoted as it can be shown. Shown, a text
// has as many characters as given, so one too long to be quoted is so either
// way: the fixed long message.
void FailureLine(const numeric::EError& e, std::string& out) {
  const auto* convert = dynamic_cast<const numeric::EConvertError*>(&e);
  if (convert != nullptr) {
    const std::optional<std::string_view> text = convert->QuotedText();
    if (text.has_value()) {
      out = numeric::DisplayText(detail::MayNeedReplacing(*text)
                                     ? numeric::ConvertErrorMessage(detail::ShowableText(*text))
                                     : numeric::ConvertErrorMessage(*text));
      return;
    }
  }
  out = numeric::DisplayText(e.Message());
}

void AngleLine(numeric::Real6 angle, char separator, std::string& out) {
  char text[numeric::kMaxNumberText];
  out.assign(text, numeric::NumberToText(angle, separator, text));
}

// One case in `run`. On success the stored angle; on failure NaN, with the
// kind. When `line` is given, the companion's line for the case.
struct Outcome {
  double angle;
  std::optional<ErrorKind> error;
};

template <class Command>
Outcome Run(const Command& command, char separator, std::string* line) {
  try {
    const numeric::Real6 angle = command();
    if (line != nullptr) AngleLine(angle, separator, *line);
    return {ToDouble(angle), std::nullopt};
  } catch (const numeric::EError& e) {
    if (line != nullptr) FailureLine(e, *line);
    return {kNaN, KindOf(e)};
  }
}

template <class... Padding>
Outcome Compute(CommandRun& run, const Texts& texts, char separator, std::string* line, Padding... padded) {
  return Run([&] { return run.ComputeAngle(texts, separator, padded...); }, separator, line);
}

// --- Numbers as texts -----------------------------------------------------------

// The longest shortest text of a double ("-2.2250738585072014e-308" has 24
// characters), with room for the padding the command may read.
constexpr std::size_t kNumberSlot = 32;
static_assert(kNumberSlot >= detail::kMaxShortestText + 1, "a slot holds any double's shortest text");

// The twelve numbers' texts, each in a slot of its own followed by at least
// kTextPadding readable bytes.
class NumberTexts {
 public:
  NumberTexts() { std::memset(buffer_, 0, sizeof buffer_); }

  // `number(k)` is coordinate k.
  template <class Number>
  const Texts& Set(const Number& number, char separator) {
    for (std::size_t k = 0; k < kCoordinates; ++k) Put(k, number(k), separator);
    return texts_;
  }

 private:
  void Put(std::size_t k, double value, char separator) {
    char* const slot = buffer_ + k * kNumberSlot;
    const std::size_t length = detail::ShortestText(value, slot);
    if (separator != '.') {
      char* point = static_cast<char*>(std::memchr(slot, '.', length));
      if (point != nullptr) *point = separator;
    }
    // What the last text is followed by: zeros, as what follows the others is
    // the next slot.
    std::memset(slot + length, 0, kNumberSlot - length);
    texts_[k] = std::string_view(slot, length);
  }

  char buffer_[kCoordinates * kNumberSlot + kTextPadding];
  Texts texts_{};
};

// A case of numbers: from their stored values where each is sure to be
// what its text gives (detail::StoredOfNumber), the command going on from the
// boxes read; otherwise, for the whole case, from the texts, as documented.
class NumberCase {
 public:
  explicit NumberCase(char separator) : separator_(separator), by_value_(detail::ReadsAsPoint(separator)) {}

  // The stored angle; throws the core's error. `number(k)` is coordinate k.
  template <class Number>
  numeric::Real6 Angle(CommandRun& run, const Number& number) {
    if (by_value_) {
      StoredBoxes boxes;
      bool stored = true;
      for (std::size_t k = 0; k < kCoordinates; ++k) stored &= detail::StoredOfNumber(number(k), boxes[k]);
      if (stored) return run.ComputeAngle(boxes);
    }
    return run.ComputeAngle(texts_.Set(number, separator_), separator_, diedre::Padded{});
  }

  template <class Number>
  Outcome Compute(CommandRun& run, const Number& number, std::string* line) {
    return Run([&] { return Angle(run, number); }, separator_, line);
  }

 private:
  char separator_;
  bool by_value_;
  NumberTexts texts_;
};

// --- The batch ------------------------------------------------------------------

// Cases are handed to the workers in blocks of this many, as the companion
// cuts its lines into batches: each worker takes the next block when done.
constexpr std::size_t kBlockRows = 1024;

template <class T>
void CheckBatch(const Columns<T>& cases, const BatchOutput& out) {
  const std::size_t n = cases.rows;
  if (out.angles.size() < n) {
    throw std::invalid_argument("diedre::api::AngleBatch: the angles hold fewer elements than the cases");
  }
  if (!out.texts.empty() && out.texts.size() < n) {
    throw std::invalid_argument("diedre::api::AngleBatch: the texts hold fewer elements than the cases");
  }
  if (!out.errors.empty() && out.errors.size() < n) {
    throw std::invalid_argument("diedre::api::AngleBatch: the errors hold fewer elements than the cases");
  }
  if (n == 0) return;
  for (const T* column : cases.columns) {
    if (column == nullptr) throw std::invalid_argument("diedre::api::AngleBatch: a column is missing");
  }
}

// The cases of rows [begin, end) on this thread's run; returns how many failed.
std::size_t ComputeRows(const Columns<double>& cases, const BatchOutput& out, char /*separator*/,
                        std::size_t begin, std::size_t end, CommandRun& run, NumberCase& scratch,
                        bool /*padded*/) {
  std::size_t failed = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const auto row = static_cast<std::ptrdiff_t>(i);
    const Outcome o = scratch.Compute(
        run, [&](std::size_t k) { return cases.columns[k][row * cases.strides[k]]; },
        out.texts.empty() ? nullptr : &out.texts[i]);
    out.angles[i] = o.angle;
    if (o.error.has_value()) {
      ++failed;
      if (!out.errors.empty()) out.errors[i] = *o.error;
    }
  }
  return failed;
}

template <class... Padding>
std::size_t TextRows(const Columns<std::string_view>& cases, const BatchOutput& out, char separator,
                     std::size_t begin, std::size_t end, CommandRun& run, Padding... padded) {
  std::size_t failed = 0;
  Texts texts;
  for (std::size_t i = begin; i < end; ++i) {
    for (std::size_t k = 0; k < kCoordinates; ++k) {
      texts[k] = cases.columns[k][static_cast<std::ptrdiff_t>(i) * cases.strides[k]];
    }
    const Outcome o = Compute(run, texts, separator, out.texts.empty() ? nullptr : &out.texts[i], padded...);
    out.angles[i] = o.angle;
    if (o.error.has_value()) {
      ++failed;
      if (!out.errors.empty()) out.errors[i] = *o.error;
    }
  }
  return failed;
}

std::size_t ComputeRows(const Columns<std::string_view>& cases, const BatchOutput& out, char separator,
                        std::size_t begin, std::size_t end, CommandRun& run, NumberCase&, bool padded) {
  return padded ? TextRows(cases, out, separator, begin, end, run, diedre::Padded{})
                : TextRows(cases, out, separator, begin, end, run);
}

template <class T>
std::size_t Batch(const Columns<T>& cases, const BatchOutput& out, const BatchOptions& options) {
  CheckBatch(cases, out);
  const std::size_t n = cases.rows;
  if (n == 0) return 0;
  const std::size_t blocks = (n + kBlockRows - 1) / kBlockRows;
  const unsigned wanted = options.threads == 0 ? DefaultThreadCount() : options.threads;
  const std::size_t threads = std::min<std::size_t>(wanted, blocks);
  const char separator = options.decimal_separator;

  std::atomic<std::size_t> next_block{0};
  std::atomic<std::size_t> failed{0};
  std::atomic<bool> stop{false};
  std::mutex error_mutex;
  std::exception_ptr error;

  // Each worker takes the next block until none is left, on a run of its own.
  auto work = [&](bool own_thread) {
    try {
      // A new thread does not always start with its creator's settings of the
      // extended unit, nor with the start-up ones.
      if (own_thread) numeric::LoadStartupSettings();
      const detail::UnitScope scope;  // the calling thread's settings, for the time of the work
      CommandRun run;
      NumberCase scratch(separator);
      std::size_t mine = 0;
      for (;;) {
        if (stop.load(std::memory_order_relaxed)) break;
        const std::size_t block = next_block.fetch_add(1, std::memory_order_relaxed);
        if (block >= blocks) break;
        const std::size_t begin = block * kBlockRows;
        mine += ComputeRows(cases, out, separator, begin, std::min(n, begin + kBlockRows), run, scratch,
                            options.padded_texts);
      }
      failed.fetch_add(mine, std::memory_order_relaxed);
    } catch (...) {
      stop.store(true, std::memory_order_relaxed);
      const std::lock_guard lock(error_mutex);
      if (!error) error = std::current_exception();
    }
  };

  // The calling thread works too, its settings put back when it is done.
  std::vector<std::thread> workers;
  try {
    workers.reserve(threads - 1);
    for (std::size_t t = 1; t < threads; ++t) workers.emplace_back(work, true);
  } catch (...) {
    // Fewer threads than asked: those there are (this one at least) do the
    // work, with the same results.
  }
  work(false);
  for (std::thread& worker : workers) worker.join();
  if (error) std::rethrow_exception(error);
  return failed.load();
}

}  // namespace

char DefaultDecimalSeparator() { return system::ReadUserSeparator(); }

bool IsUsableDecimalSeparator(char c) { return numeric::IsUsableSeparator(c); }

unsigned DefaultThreadCount() { return std::clamp(std::thread::hardware_concurrency(), 1u, 8u); }

double Angle(const Texts& texts, char decimal_separator) {
  const detail::UnitScope scope;
  try {
    return ToDouble(ComputeAngle(texts, decimal_separator));
  } catch (const numeric::EError& e) {
    throw Error(KindOf(e), e.Message());
  }
}

namespace {

// One case of numbers, as the batch computes it; throws the core's error.
numeric::Real6 NumberAngle(const Numbers& numbers, char separator) {
  CommandRun run;
  NumberCase scratch(separator);
  return scratch.Angle(run, [&](std::size_t k) { return numbers[k]; });
}

}  // namespace

double Angle(const Numbers& numbers) {
  const detail::UnitScope scope;
  try {
    return ToDouble(NumberAngle(numbers, '.'));
  } catch (const numeric::EError& e) {
    throw Error(KindOf(e), e.Message());
  }
}

std::string AngleText(const Texts& texts, char decimal_separator) {
  const detail::UnitScope scope;
  try {
    return numeric::NumberToText(ComputeAngle(texts, decimal_separator), decimal_separator);
  } catch (const numeric::EError& e) {
    throw Error(KindOf(e), e.Message());
  }
}

std::string AngleText(const Numbers& numbers, char decimal_separator) {
  const detail::UnitScope scope;
  try {
    return numeric::NumberToText(NumberAngle(numbers, decimal_separator), decimal_separator);
  } catch (const numeric::EError& e) {
    throw Error(KindOf(e), e.Message());
  }
}

Result TryAngle(const Texts& texts, char decimal_separator) {
  const detail::UnitScope scope;
  CommandRun run;
  Result result;
  const Outcome o = Compute(run, texts, decimal_separator, &result.text);
  result.ok = !o.error.has_value();
  result.angle = o.angle;
  if (o.error.has_value()) result.error = *o.error;
  return result;
}

Result TryAngle(const Numbers& numbers, char decimal_separator) {
  const detail::UnitScope scope;
  Result result;
  const Outcome o = Run([&] { return NumberAngle(numbers, decimal_separator); }, decimal_separator, &result.text);
  result.ok = !o.error.has_value();
  result.angle = o.angle;
  if (o.error.has_value()) result.error = *o.error;
  return result;
}

std::size_t AngleBatch(const Columns<double>& cases, const BatchOutput& out, const BatchOptions& options) {
  return Batch(cases, out, options);
}

std::size_t AngleBatch(const Columns<std::string_view>& cases, const BatchOutput& out,
                       const BatchOptions& options) {
  return Batch(cases, out, options);
}

std::string_view Version() { return DIEDRE_VERSION; }

// --- Many cases on one thread ---------------------------------------------------

struct AngleRun::State {
  CommandRun run;
};

// The run is made, used and ended at the start-up settings, so that it
// keeps to the fast path whatever the caller's settings between the calls.
AngleRun::AngleRun() {
  const detail::UnitScope scope;
  state_ = std::make_unique<State>();
}

AngleRun::~AngleRun() {
  const detail::UnitScope scope;
  state_.reset();
}

double AngleRun::Angle(const Texts& texts, char decimal_separator) {
  const detail::UnitScope scope;
  try {
    return ToDouble(state_->run.ComputeAngle(texts, decimal_separator));
  } catch (const numeric::EError& e) {
    throw Error(KindOf(e), e.Message());
  }
}

bool AngleRun::Text(const Texts& texts, char decimal_separator, std::string& out) {
  const detail::UnitScope scope;
  try {
    AngleLine(state_->run.ComputeAngle(texts, decimal_separator), decimal_separator, out);
    return true;
  } catch (const numeric::EError& e) {
    FailureLine(e, out);
    return false;
  }
}

bool AngleRun::Text(const Texts& texts, char decimal_separator, std::string& out, Padded) {
  const detail::UnitScope scope;
  try {
    AngleLine(state_->run.ComputeAngle(texts, decimal_separator, diedre::Padded{}), decimal_separator, out);
    return true;
  } catch (const numeric::EError& e) {
    FailureLine(e, out);
    return false;
  }
}

}  // namespace diedre::api
