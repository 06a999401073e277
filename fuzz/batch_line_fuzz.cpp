// diedre-cli's batch line handling: the first byte picks the decimal
// separator (itself when the separator rule takes it, otherwise "." when
// even and "," when odd), the rest is standard input, cut into lines at '\n'
// as the batch reader cuts it; each line goes through ProcessLine.
//
// Invariants, for every line: exactly one output line, valid UTF-8 without
// control characters (no NUL, no line break); true with an angle text that
// reads back to [0, 180] and to the bytes the command computes from the same
// fields, or false with exactly one message: the empty-line or field-count
// message, or the command's message with its period, where a rejected field
// is quoted whole as it can be shown (each byte outside a well-formed UTF-8
// sequence and each control character but the tab shown as U+FFFD). After
// every line the extended unit is in its start-up state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/case_line.h"
#include "diedre/command.h"
#include "fuzz/fuzz_checks.h"
#include "numeric/separator.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at text[i], 0 when the byte
// there starts none (the table of well-formed byte sequences of Unicode).
std::size_t WellFormedLength(std::string_view text, std::size_t i) {
  struct Row {
    unsigned char first_low, first_high, second_low, second_high;
    std::size_t length;
  };
  static constexpr Row kRows[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  const auto first = static_cast<unsigned char>(text[i]);
  if (first < 0x80) return 1;
  for (const Row& r : kRows) {
    if (first < r.first_low || first > r.first_high) continue;
    if (text.size() - i < r.length) return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < r.second_low || second > r.second_high) return 0;
    for (std::size_t k = 2; k < r.length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return 0;
    }
    return r.length;
  }
  return 0;
}

bool IsControl(std::string_view sequence) {
  const auto first = static_cast<unsigned char>(sequence[0]);
  if (sequence.size() == 1) return (first < 0x20 && first != '\t') || first == 0x7F;
  return sequence.size() == 2 && first == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}

std::string Shown(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = WellFormedLength(text, i);
    if (n == 0) {
      shown.append(kReplacement);
      ++i;
      continue;
    }
    const std::string_view sequence = text.substr(i, n);
    shown.append(IsControl(sequence) ? kReplacement : sequence);
    i += n;
  }
  return shown;
}

void CheckShowable(std::string_view out) {
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = WellFormedLength(out, i);
    if (n == 0) fuzz::Fail("an output line that is not valid UTF-8", fuzz::HexText(out));
    if (IsControl(out.substr(i, n))) {
      fuzz::Fail("a control character in an output line", fuzz::HexText(out));
    }
    i += n;
  }
}

std::string FieldCountMessage(std::size_t count) {
  return "Ligne de " + std::to_string(count) +
         (count == 1 ? " champ : 12 attendus." : " champs : 12 attendus.");
}

void CheckLine(std::string_view line, char separator) {
  std::string out = "left over";
  const bool angle = diedre::cli::ProcessLine(line, separator, out);
  fuzz::CheckStartupState("after a batch line");
  CheckShowable(out);

  std::string_view content = line;
  if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
  std::array<std::string_view, diedre::kCoordinateCount> fields;
  std::size_t count = 0;
  for (std::string_view rest = content;;) {
    const std::size_t cut = rest.find(';');
    if (count < fields.size()) fields[count] = rest.substr(0, cut);
    ++count;
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }

  std::string expected;
  if (content.empty()) {
    expected = "Ligne vide : 12 champs attendus.";
  } else if (count != diedre::kCoordinateCount) {
    expected = FieldCountMessage(count);
  } else {
    const fuzz::BoxVerdict verdict = fuzz::FirstFailingBox(fields.data(), fields.size(), separator);
    if (verdict.kind == fuzz::BoxVerdict::kRejected) {
      expected = fuzz::ExpectedConvertMessage(Shown(fields[verdict.box])) + ".";
    } else if (verdict.kind == fuzz::BoxVerdict::kBeyondRange) {
      expected = std::string(fuzz::kOverflow) + ".";
    }
  }

  if (!expected.empty() || !angle) {
    if (angle) fuzz::Fail("an angle where the line must fail", "angle " + out);
    if (expected.empty()) {
      // The computation decides: overflow or invalid operation, with the period.
      if (out != std::string(fuzz::kOverflow) + "." && out != std::string(fuzz::kInvalidOp) + ".") {
        fuzz::Fail("an unexpected message for a line of twelve accepted fields",
                   fuzz::HexText(out));
      }
    } else if (out != expected) {
      fuzz::Fail("a wrong message for a line",
                 "got " + fuzz::HexText(out) + "\n    expected " + fuzz::HexText(expected));
    }
    return;
  }
  const numeric::Real6 shown = fuzz::CheckAngleText(out, separator);
  diedre::CoordinateTexts texts;
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = fields[i];
  const numeric::Real6 computed = diedre::ComputeAngle(texts, separator);
  if (computed != shown) {
    fuzz::Fail("the line's angle does not read back to the computed angle",
               out + ": " + fuzz::HexBytes(computed) + " -> " + fuzz::HexBytes(shown));
  }
  fuzz::CheckStartupState("after the line's angle");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetCurrentInput(data, size);
  if (size == 0) return 0;
  const char first = static_cast<char>(data[0]);
  const char separator = numeric::IsUsableSeparator(first) ? first
                         : (data[0] & 1) != 0                         ? ','
                                                                      : '.';
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (;;) {
    const std::size_t cut = input.find('\n');
    CheckLine(input.substr(0, cut), separator);
    if (cut == std::string_view::npos) break;
    input.remove_prefix(cut + 1);
  }
  fuzz::CheckStartupState("at the end of the input");
  return 0;
}
