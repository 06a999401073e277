#include "cli/batch.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "api/showable_text.h"
#include "cli/byte_bits.h"
#include "numeric/errors.h"

namespace diedre::cli {
namespace {

void FieldCountMessage(std::size_t count, std::string& out) {
  out.assign(numeric::messages::kFieldCount);
  out.append(std::to_string(count));
  out.append(count == 1 ? numeric::messages::kFieldCountOne : numeric::messages::kFieldCountMany);
}

}  // namespace

// The library's rule, since its texts of failing cases are the lines written
// here.
std::string ShowableText(std::string_view text) { return api::detail::ShowableText(text); }

std::string LineTooLongMessage() {
  return std::string(numeric::messages::kLineTooLong) + std::to_string(kMaxLineBytes) +
         std::string(numeric::messages::kLineTooLongUnit);
}

namespace {

// Fast path: lines up to this length are copied whole into a buffer with
// room after them, so that the command reads each text sixteen bytes at a
// time where it stands, instead of copying the twelve texts one by one.
// Measured gain: about 100 ns a line of the companion's benchmark input.
constexpr std::size_t kPaddedLineBytes = 1024;

// The field separators among 16 bytes, one bit each, the first byte lowest.
std::uint64_t SeparatorBits16(const char* p) { return ByteBits16(p, kFieldSeparator); }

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
std::size_t FindSeparators(std::string_view line, std::size_t (&ends)[api::kCoordinates + 1]) {
  std::size_t count = 0;
  auto take = [&](std::uint64_t bits, std::size_t base) {
    for (; bits != 0; bits &= bits - 1) {
      ends[count < api::kCoordinates ? count : api::kCoordinates] =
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
std::string_view Field(std::string_view line, const std::size_t (&ends)[api::kCoordinates + 1],
                       std::size_t k) {
  const std::size_t start = k == 0 ? 0 : ends[k - 1] + 1;
  const std::size_t end = k + 1 == api::kCoordinates ? line.size() : ends[k];
  return line.substr(start, end - start);
}

template <std::size_t... k>
api::Texts Fields(std::string_view line, const std::size_t (&ends)[api::kCoordinates + 1],
                std::index_sequence<k...>) {
  return {Field(line, ends, k)...};
}

}  // namespace

bool ProcessFields(const api::Texts& texts, char separator, std::string& out) {
  api::AngleRun run;
  return run.Text(texts, separator, out);
}

bool ProcessLine(std::string_view line, char separator, std::string& out) {
  api::AngleRun run;
  return ProcessLine(line, separator, out, run);
}

bool ProcessLine(std::string_view line, char separator, std::string& out, api::AngleRun& run) {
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
  std::size_t ends[api::kCoordinates + 1];
  const std::size_t count = FindSeparators(line, ends) + 1;  // one field more than separators
  const std::size_t n = line.size();
  if (count != api::kCoordinates) {
    FieldCountMessage(count, out);
    return false;
  }
  char padded[kPaddedLineBytes + api::kTextPadding];
  const bool short_line = n <= kPaddedLineBytes;
  if (short_line) {
    std::memcpy(padded, line.data(), n);
    std::memset(padded + n, 0, api::kTextPadding);
    line = std::string_view(padded, n);
  }
  const api::Texts texts = Fields(line, ends, std::make_index_sequence<api::kCoordinates>());
  return short_line ? run.Text(texts, separator, out, api::Padded{}) : run.Text(texts, separator, out);
}

}  // namespace diedre::cli
