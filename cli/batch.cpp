#include "cli/batch.h"

#include <cstring>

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
  CoordinateTexts texts;
  std::size_t count = 0;
  const char* p = line.data();
  const char* const end = p + line.size();
  for (;;) {
    const auto* semicolon =
        static_cast<const char*>(std::memchr(p, kFieldSeparator, static_cast<std::size_t>(end - p)));
    const char* field_end = semicolon != nullptr ? semicolon : end;
    if (count < kCoordinateCount) {
      texts[count] = std::string_view(p, static_cast<std::size_t>(field_end - p));
    }
    ++count;
    if (semicolon == nullptr) break;
    p = semicolon + 1;
  }
  if (count != kCoordinateCount) {
    FieldCountMessage(count, out);
    return false;
  }
  return ProcessFields(texts, separator, out);
}

}  // namespace diedre::cli
