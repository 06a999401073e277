#include "cli/case_line.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "numeric/byte_bits.h"
#include "numeric/errors.h"
#include "numeric/number_to_text.h"
#include "numeric/text_to_number.h"
#include "numeric/utf8.h"

namespace diedre::cli {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsControl(std::string_view sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return (lead < 0x20 && lead != '\t') || lead == 0x7F;
  // U+0080-U+009F, the C1 controls, are C2 80 to C2 9F.
  return sequence.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

bool NeedsReplacing(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) return true;  // outside printable ASCII: look closer
  }
  return false;
}

// A rejected text's message, with the text quoted as it is shown; the limit
// of 4096 characters counts the characters shown.
std::string ConvertMessage(std::string_view text) {
  if (!NeedsReplacing(text)) return numeric::ConvertErrorMessage(text);
  return numeric::ConvertErrorMessage(ShowableText(text));
}

// The message box's text: the message with its period.
void SetMessage(std::string_view message, std::string& out) { out = numeric::DisplayText(message); }

void FieldCountMessage(std::size_t count, std::string& out) {
  out.assign(numeric::messages::kFieldCount);
  out.append(std::to_string(count));
  out.append(count == 1 ? numeric::messages::kFieldCountOne : numeric::messages::kFieldCountMany);
}

}  // namespace

std::string ShowableText(std::string_view text) {
  if (!NeedsReplacing(text)) return std::string(text);
  std::string shown;
  shown.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = numeric::utf8::SequenceLength(text, i);
    if (length == 0) {
      shown.append(kReplacement);  // one replacement per stray byte
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, length);
    if (IsControl(sequence)) {
      shown.append(kReplacement);
    } else {
      shown.append(sequence);
    }
    i += length;
  }
  return shown;
}

std::string LineTooLongMessage() {
  return std::string(numeric::messages::kLineTooLong) + std::to_string(kMaxLineBytes) +
         std::string(numeric::messages::kLineTooLongUnit);
}

namespace {

// The command on the texts, with its result or its message in `out`.
template <class... Padding>
bool Process(const CoordinateTexts& texts, char separator, std::string& out, CommandRun& run,
             Padding... padded) {
  out.clear();
  try {
    const Real6 angle = run.ComputeAngle(texts, separator, padded...);
    char text[numeric::kMaxNumberText];
    out.assign(text, numeric::NumberToText(angle, separator, text));
    return true;
  } catch (const numeric::EConvertError& e) {
    // The text the command rejected, quoted as it can be shown. Shown, a text
    // has as many characters as given, so one too long to be quoted is so
    // either way: the fixed long message.
    const std::optional<std::string_view> text = e.QuotedText();
    SetMessage(text.has_value() ? ConvertMessage(*text) : e.Message(), out);
  } catch (const numeric::EError& e) {
    SetMessage(e.Message(), out);
  }
  return false;
}

// Fast path: lines up to this length are copied whole into a buffer with
// room after them, so that the command reads each text sixteen bytes at a
// time where it stands, instead of copying the twelve texts one by one.
// Measured gain: about 100 ns a line of the companion's benchmark input.
constexpr std::size_t kPaddedLineBytes = 1024;

// The field separators among 16 bytes, one bit each, the first byte lowest.
std::uint64_t SeparatorBits16(const char* p) { return numeric::bytes::Match16(p, kFieldSeparator).equal; }

// The same among 64 bytes.
std::uint64_t SeparatorBits64(const char* p) {
  return SeparatorBits16(p) | SeparatorBits16(p + 16) << 16 | SeparatorBits16(p + 32) << 32 |
         SeparatorBits16(p + 48) << 48;
}

// Fast path: the field separators found 64 and 16 bytes at a time, then
// taken one set bit after another, instead of a test on every byte; the last
// bytes are read as the line's last 16, those already seen shifted out, so
// nothing is read past the line. Measured gain: about 85 ns a line of the
// companion's benchmark input, against a test on every byte.
//
// Returns the number of separators; ends[k] is where the k-th lies, for the
// first twelve (ends has one more slot, which the others overwrite).
std::size_t FindSeparators(std::string_view line, std::size_t (&ends)[kCoordinateCount + 1]) {
  std::size_t count = 0;
  auto take = [&](std::uint64_t bits, std::size_t base) {
    for (; bits != 0; bits &= bits - 1) {
      ends[count < kCoordinateCount ? count : kCoordinateCount] =
          base + static_cast<std::size_t>(std::countr_zero(bits));
      ++count;
    }
  };
  const char* const p = line.data();
  const std::size_t n = line.size();
  std::size_t base = 0;
  for (; base + 64 <= n; base += 64) take(SeparatorBits64(p + base), base);
  for (; base + 16 <= n; base += 16) take(SeparatorBits16(p + base), base);
  const std::size_t rest = n - base;  // 0 to 15
  if (rest != 0 && n >= 16) {
    take(SeparatorBits16(p + n - 16) >> (16 - rest), base);
  } else if (rest != 0) {
    char bytes[16] = {};  // a line shorter than 16 bytes, alone
    std::memcpy(bytes, p, n);
    take(SeparatorBits16(bytes), 0);
  }
  return count;
}

// The twelve fields between the separators.
std::string_view Field(std::string_view line, const std::size_t (&ends)[kCoordinateCount + 1],
                       std::size_t k) {
  const std::size_t start = k == 0 ? 0 : ends[k - 1] + 1;
  const std::size_t end = k + 1 == kCoordinateCount ? line.size() : ends[k];
  return line.substr(start, end - start);
}

template <std::size_t... k>
CoordinateTexts Fields(std::string_view line, const std::size_t (&ends)[kCoordinateCount + 1],
                       std::index_sequence<k...>) {
  return {Field(line, ends, k)...};
}

}  // namespace

bool ProcessFields(const CoordinateTexts& texts, char separator, std::string& out) {
  CommandRun run;
  return Process(texts, separator, out, run);
}

bool ProcessLine(std::string_view line, char separator, std::string& out) {
  CommandRun run;
  return ProcessLine(line, separator, out, run);
}

bool ProcessLine(std::string_view line, char separator, std::string& out, CommandRun& run) {
  out.clear();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxLineBytes) {
    out = LineTooLongMessage();
    return false;
  }
  if (line.empty()) {
    out.assign(numeric::messages::kEmptyLine);
    return false;
  }
  std::size_t ends[kCoordinateCount + 1];
  const std::size_t count = FindSeparators(line, ends) + 1;  // one field more than separators
  const std::size_t n = line.size();
  if (count != kCoordinateCount) {
    FieldCountMessage(count, out);
    return false;
  }
  char padded[kPaddedLineBytes + kTextPadding];
  const bool short_line = n <= kPaddedLineBytes;
  if (short_line) {
    std::memcpy(padded, line.data(), n);
    std::memset(padded + n, 0, kTextPadding);
    line = std::string_view(padded, n);
  }
  const CoordinateTexts texts = Fields(line, ends, std::make_index_sequence<kCoordinateCount>());
  return short_line ? Process(texts, separator, out, run, Padded{})
                    : Process(texts, separator, out, run);
}

}  // namespace diedre::cli
