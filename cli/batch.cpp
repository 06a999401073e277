#include "cli/batch.h"

#include <emmintrin.h>

#include "numeric/errors.h"
#include "numeric/number_to_text.h"
#include "numeric/text_to_number.h"

namespace diedre::cli {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence starting at text[i], or 0 when
// the byte there does not start one (a stray continuation byte, an overlong
// form, a surrogate, a value above U+10FFFF, a cut sequence).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80;  // the range allowed for the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong three-byte form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong four-byte form
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  const auto second = static_cast<unsigned char>(text[i + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!IsContinuation(static_cast<unsigned char>(text[i + k]))) return 0;
  }
  return length;
}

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

void SetMessage(std::string_view message, std::string& out) {
  out.assign(message);
  // The message box's rule: a period after a last character above '.'.
  if (!out.empty() && static_cast<unsigned char>(out.back()) > static_cast<unsigned char>('.')) {
    out.push_back('.');
  }
}

void FieldCountMessage(std::size_t count, std::string& out) {
  out.assign("Ligne de ");
  out.append(std::to_string(count));
  out.append(count == 1 ? " champ : 12 attendus." : " champs : 12 attendus.");
}

}  // namespace

std::string ShowableText(std::string_view text) {
  if (!NeedsReplacing(text)) return std::string(text);
  std::string shown;
  shown.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t length = SequenceLength(text, i);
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
  return "Ligne trop longue : plus de " + std::to_string(kMaxLineBytes) + " octets.";
}

bool ProcessFields(const CoordinateTexts& texts, char separator, std::string& out) {
  out.clear();
  try {
    const Real6 angle = ComputeAngle(texts, separator);
    char text[numeric::kMaxNumberText];
    out.assign(text, numeric::NumberToText(angle, separator, text));
    return true;
  } catch (const numeric::EConvertError& e) {
    // The command stops at the first text it rejects; the fields before it
    // were accepted. Quote that text as it can be shown.
    for (const std::string_view field : texts) {
      if (numeric::ParseNumber(field, separator).rejection != numeric::Rejection::kNone) {
        SetMessage(ConvertMessage(field), out);
        return false;
      }
    }
    SetMessage(ShowableText(e.Message()), out);
  } catch (const numeric::EError& e) {
    SetMessage(e.Message(), out);
  }
  return false;
}

bool ProcessLine(std::string_view line, char separator, std::string& out) {
  out.clear();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxLineBytes) {
    out = LineTooLongMessage();
    return false;
  }
  if (line.empty()) {
    out.assign("Ligne vide : 12 champs attendus.");
    return false;
  }
  // Fields are a few bytes each: the separators are found sixteen bytes at
  // a time (SSE2, part of every x86-64), which spares a branch per byte.
  CoordinateTexts texts;
  std::size_t count = 0;
  std::size_t start = 0;
  auto field_ends_at = [&](std::size_t at) {
    if (count < kCoordinateCount) texts[count] = line.substr(start, at - start);
    ++count;
    start = at + 1;
  };
  const std::size_t n = line.size();
  std::size_t i = 0;
  const __m128i semicolons = _mm_set1_epi8(kFieldSeparator);
  for (; i + 16 <= n; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semicolons)));
    while (mask != 0) {
      field_ends_at(i + static_cast<std::size_t>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
  }
  for (; i < n; ++i) {
    if (line[i] == kFieldSeparator) field_ends_at(i);
  }
  field_ends_at(n);
  if (count != kCoordinateCount) {
    FieldCountMessage(count, out);
    return false;
  }
  return ProcessFields(texts, separator, out);
}

}  // namespace diedre::cli
