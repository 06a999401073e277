#include "cli/batch.h"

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
  std::size_t start = 0;
  auto field_ends_at = [&](std::size_t at) {
    if (count < kCoordinateCount) texts[count] = line.substr(start, at - start);
    ++count;
    start = at + 1;
  };
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n; ++i) {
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
