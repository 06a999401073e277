// bench_core_equivalence: the fast conversions and command against their
// first versions (bench/core/reference), bit for bit, on millions of seeded
// random inputs. Not a test and not run by CI: run it after every change to
// the core's conversions or the command (bench/core/run.sh --check does).
//
//   bench_core_equivalence [millions of inputs per check, default 4] [seed]
//
// Each call runs from the same entry state of the extended unit (control word
// with every error masked but any precision and rounding, random pending
// flags) for both versions, and both the result (bytes, rejection, exception
// class and message) and the unit's state afterwards (control word, flags,
// stack top) must agree. Stops at the first difference and prints it in hex.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "bench/core/cases.h"
#include "bench/core/reference/reference.h"
#include "diedre/command.h"
#include "numeric/errors.h"
#include "numeric/fpu.h"
#include "numeric/number_to_text.h"
#include "numeric/real6.h"
#include "numeric/text_to_number.h"

namespace {

using bench_core::NextRandom;
using numeric::Real6;

std::uint64_t g_state = 0;
std::uint64_t Rand() { return NextRandom(g_state); }
std::uint64_t Below(std::uint64_t n) { return Rand() % n; }

// ------------------------------------------------------- the unit's state

struct UnitState {
  std::uint16_t cw;
  std::uint16_t sw;
};

// Status bits compared: the six flags, stack fault, error summary, the stack
// top and busy. The condition codes C0..C3 are left out: clearing the flags
// leaves them undefined.
constexpr std::uint16_t kComparedStatus = 0xB8FF;

UnitState Capture() { return {numeric::fpu::ControlWord(), numeric::fpu::StatusWord()}; }

// Loads a control word and a status word through the environment image.
void Load(const UnitState& s) {
  unsigned char env[28];
  asm volatile("fnstenv %0" : "=m"(env));
  std::memcpy(env + 0, &s.cw, 2);
  std::memcpy(env + 4, &s.sw, 2);
  asm volatile("fldenv %0" : : "m"(env) : "memory");
}

// A state the program could meet: every error masked (pending flags must not
// trap), a 53- or 64-bit precision, any rounding, any pending flags. A
// 24-bit precision is left out: it cannot hold a six-byte significand, so no
// routine can give its stored result under it.
UnitState RandomEntryState() {
  if (Below(3) == 0) return {numeric::fpu::kStartupControlWord, 0};
  const auto pc = static_cast<std::uint16_t>((2 + Below(2)) << 8);
  const auto rc = static_cast<std::uint16_t>(Below(4) << 10);
  const auto flags = static_cast<std::uint16_t>(Below(2) == 0 ? 0 : Rand() & 0x3F);
  return {static_cast<std::uint16_t>(0x103F | pc | rc), flags};
}

bool SameState(const UnitState& a, const UnitState& b) {
  return a.cw == b.cw && (a.sw & kComparedStatus) == (b.sw & kComparedStatus);
}

// ------------------------------------------------------------ the outcome

// What one call gave: result bytes, or the exception's class and message.
struct Outcome {
  std::string bytes;
  std::string error;
  UnitState after{};
};

std::string Hex(const std::string& bytes) {
  std::string h;
  char b[4];
  for (const char c : bytes) {
    std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(c));
    h += b;
  }
  return h;
}

template <typename F>
Outcome Run(const UnitState& entry, F&& call) {
  Outcome o;
  Load(entry);
  try {
    o.bytes = call();
    o.after = Capture();
  } catch (const numeric::EError& e) {
    o.after = Capture();
    o.error = std::string(typeid(e).name()) + ": " + e.Message();
  }
  numeric::fpu::LoadStartupSettings();
  return o;
}

std::string Bytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }
std::string Bytes(long double x) { return Bytes(&x, 10); }
std::string Bytes(const Real6& r) { return Bytes(r.bytes().data(), Real6::kSize); }

std::uint64_t g_compared = 0;

// How many calls of each kind ended with a result and how many with an
// error, so that a run shows it covered both.
struct Tally {
  std::uint64_t results = 0;
  std::uint64_t errors = 0;
};
std::map<std::string, Tally> g_tally;

template <typename F, typename G>
void Compare(const char* what, const std::string& input, F&& fast, G&& first) {
  const UnitState entry = RandomEntryState();
  const Outcome a = Run(entry, fast);
  const Outcome b = Run(entry, first);
  ++g_compared;
  Tally& t = g_tally[what];
  ++(b.error.empty() ? t.results : t.errors);
  if (a.bytes == b.bytes && a.error == b.error && SameState(a.after, b.after)) return;
  std::printf("DIFFERENCE in %s\n  input: %s (hex %s)\n  entry: cw %04X sw %04X\n", what, input.c_str(),
              Hex(input).c_str(), entry.cw, entry.sw);
  std::printf("  fast : %s %s  cw %04X sw %04X\n", Hex(a.bytes).c_str(), a.error.c_str(), a.after.cw,
              a.after.sw);
  std::printf("  first: %s %s  cw %04X sw %04X\n", Hex(b.bytes).c_str(), b.error.c_str(), b.after.cw,
              b.after.sw);
  std::exit(1);
}

// ----------------------------------------------------------------- inputs

// 80-bit patterns, most of them near the six-byte range and around the
// rounding bit, the rest anything (zeros, denormals, unnormals, infinities,
// NaNs).
long double RandomExtended() {
  std::uint64_t sig = Rand();
  std::uint16_t se;
  switch (Below(8)) {
    case 0:
      se = static_cast<std::uint16_t>(Rand());
      break;
    case 1:
      se = static_cast<std::uint16_t>((Below(2) << 15) | (Below(2) == 0 ? 0 : 0x7FFF));
      break;
    default:
      se = static_cast<std::uint16_t>((Below(2) << 15) | (16383 - 140 + Below(280)));
  }
  switch (Below(6)) {
    case 0: sig |= std::uint64_t{1} << 63; sig = (sig & ~0xFFFFFFULL) | 0x7FFFFF; break;  // just below the tie
    case 1: sig |= std::uint64_t{1} << 63; sig = (sig & ~0xFFFFFFULL) | 0x800000; break;  // the tie
    case 2: sig = ~std::uint64_t{0} << Below(30); break;  // carries out of 40 bits
    case 3: break;  // anything, leading bit or not
    default: sig |= std::uint64_t{1} << 63;
  }
  if (Below(50) == 0) sig = 0;
  long double x = 0.0L;
  std::memcpy(&x, &sig, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &se, 2);
  return x;
}

Real6 RandomReal6() {
  Real6::Bytes b;
  const std::uint64_t r = Rand();
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(r >> (8 * i));
  if (Below(40) == 0) b[0] = 0;
  if (Below(20) == 0) b[0] = static_cast<std::uint8_t>(Below(2) == 0 ? 1 + Below(3) : 255 - Below(3));
  return Real6::FromBytes(b);
}

void AppendDigits(std::string& t, std::uint64_t count) {
  for (std::uint64_t i = 0; i < count; ++i) t.push_back(static_cast<char>('0' + Below(10)));
}

std::uint64_t DigitCount() {
  switch (Below(8)) {
    case 0: return 0;
    case 1: return 15 + Below(12);  // around the 19 digits of the exact loop
    case 2: return Below(40);
    default: return 1 + Below(5);
  }
}

// Texts that the scanner accepts and texts that it rejects for every reason.
std::string RandomText(char separator) {
  std::string t;
  if (Below(8) == 0) t.append(Below(3), ' ');
  if (Below(40) == 0) t.push_back('\t');
  switch (Below(8)) {
    case 0: t.push_back('-'); break;
    case 1: t.push_back('+'); break;
    case 2: if (Below(10) == 0) t.append("--"); break;
    default: break;
  }
  if (Below(10) == 0) t.append(Below(4), '0');
  AppendDigits(t, DigitCount());
  if (Below(2) == 0) {
    t.push_back(Below(6) == 0 ? (separator == '.' ? ',' : '.') : separator);
    AppendDigits(t, DigitCount());
  }
  if (Below(3) == 0) {
    t.push_back(Below(2) == 0 ? 'e' : 'E');
    const std::uint64_t s = Below(3);
    if (s == 1) t.push_back('-');
    if (s == 2) t.push_back('+');
    switch (Below(6)) {
      case 0: break;
      case 1: t.append(std::to_string(4900 + Below(120))); break;  // the extended range's ends
      case 2: t.append(std::to_string(Below(100000))); break;
      case 3: t.append("0"); t.append(std::to_string(Below(600))); break;
      default: t.append(std::to_string(Below(60)));
    }
  }
  if (Below(8) == 0) t.append(Below(3), ' ');
  if (Below(30) == 0) {
    static const char* junk[] = {"x", "\t", "\xC3\xA9", "1", ".", "e", " 2", "0x10"};
    t.append(junk[Below(8)]);
  }
  return t;
}

char RandomSeparator() {
  switch (Below(16)) {
    case 0: return '\0';
    case 1: return static_cast<char>(0xC3);
    case 2: case 3: case 4: case 5: return ',';
    default: return '.';
  }
}

// Twelve coordinate texts: mostly what users type, sometimes values that
// overflow, underflow, coincide or are rejected.
diedre::CoordinateTexts RandomCommand(std::array<std::string, 12>& storage, char separator) {
  const std::uint64_t kind = Below(10);
  for (std::size_t i = 0; i < storage.size(); ++i) {
    if (kind < 6) {
      storage[i] = bench_core::RandomCoordinateText(g_state);
      if (separator != '.') {
        for (char& c : storage[i]) if (c == '.') c = separator;
      }
    } else if (kind < 8) {
      storage[i] = std::to_string(static_cast<int>(Below(7)) - 3);  // small whole numbers: degenerate planes
      if (Below(4) == 0) {
        storage[i].push_back('e');
        storage[i].append(std::to_string(static_cast<int>(Below(80)) - 40));
      }
    } else {
      storage[i] = RandomText(separator);
    }
  }
  if (kind < 6 && Below(10) == 0) storage[3 * Below(3) + Below(3)] = storage[9 + Below(3)];
  diedre::CoordinateTexts v;
  for (std::size_t i = 0; i < storage.size(); ++i) v[i] = storage[i];
  return v;
}

// ----------------------------------------------------------------- checks

void CheckReal6(std::uint64_t count) {
  for (std::uint64_t k = 0; k < count; ++k) {
    const long double x = RandomExtended();
    Compare("FromExtended", Hex(Bytes(x)), [&] { return Bytes(numeric::FromExtended(x)); },
            [&] { return Bytes(reference::FromExtended(x)); });
    const Real6 r = RandomReal6();
    Compare("ToExtended", Hex(Bytes(r)), [&] { return Bytes(numeric::ToExtended(r)); },
            [&] { return Bytes(reference::ToExtended(r)); });
  }
}

std::string Describe(const numeric::ScannedNumber& s) {
  return std::to_string(static_cast<int>(s.rejection)) + (s.negative ? "-" : "+") + "[" +
         std::string(s.integer_digits) + "|" + std::string(s.fraction_digits) + "]" +
         std::to_string(s.exponent) + "@" +
         std::to_string(s.integer_digits.data() == nullptr ? -1 : 0);
}

void CheckTextToNumber(std::uint64_t count) {
  for (std::uint64_t k = 0; k < count; ++k) {
    const char sep = RandomSeparator();
    const std::string text = RandomText(sep);
    const std::string input = text + "  (separator " + Hex(std::string(1, sep)) + ")";
    Compare("ScanNumber", input,
            [&] { return Describe(numeric::ScanNumber(text, sep)); },
            [&] { return Describe(reference::ScanNumber(text, sep)); });
    Compare("ParseNumber", input,
            [&] {
              const auto p = numeric::ParseNumber(text, sep);
              return std::to_string(static_cast<int>(p.rejection)) + Bytes(p.value);
            },
            [&] {
              const auto p = reference::ParseNumber(text, sep);
              return std::to_string(static_cast<int>(p.rejection)) + Bytes(p.value);
            });
    Compare("TextToReal6", input, [&] { return Bytes(numeric::TextToReal6(text, sep)); },
            [&] { return Bytes(reference::TextToReal6(text, sep)); });
  }
  // Messages of long texts: around the 4055 code points that no longer fit.
  for (std::size_t n = 4050; n < 4060; ++n) {
    for (const char* unit : {"a", "\xC3\xA9"}) {
      std::string text;
      for (std::size_t i = 0; i < n; ++i) text += unit;
      Compare("ConvertErrorMessage", std::to_string(n) + " x " + unit,
              [&] { return numeric::ConvertErrorMessage(text); },
              [&] { return reference::ConvertErrorMessage(text); });
      Compare("TextToNumber(long)", std::to_string(n) + " x " + unit,
              [&] { return Bytes(numeric::TextToNumber(text, '.')); },
              [&] { return Bytes(reference::TextToNumber(text, '.')); });
    }
  }
}

// Whole numbers and decimals of up to 19 digits divided by 10^0 .. 10^40, around the values
// where the quotient's rounding carries (all nines) and the shortest and
// longest digit strings, written both as "ddd.ddd" and as "ddde-k".
void CheckDecimals(std::uint64_t count) {
  std::vector<std::string> wholes = {"1", "2", "3", "5", "7", "9", "10", "99", "625", "999999"};
  std::string nines;
  for (int i = 0; i < 19; ++i) {
    nines += '9';
    wholes.push_back(nines);
    std::string power(1, '1');
    power.append(static_cast<std::size_t>(i), '0');
    wholes.push_back(power);
  }
  wholes.push_back("18446744073709551615");  // 20 digits: the extended path again
  wholes.push_back("9223372036854775808");
  for (std::uint64_t k = 0; k < count / 100; ++k) {
    std::string w;
    AppendDigits(w, 1 + Below(19));
    wholes.push_back(w);
  }
  for (const std::string& w : wholes) {
    for (int k = 0; k <= 40; ++k) {
      const auto places = static_cast<std::size_t>(k);
      std::string a = w;
      a.append("e-").append(std::to_string(k));
      std::string b;
      if (places < w.size()) {
        b.append(w, 0, w.size() - places).append(1, '.').append(w, w.size() - places);
      } else {
        b.append("0.").append(places - w.size(), '0').append(w);
      }
      std::string c(1, '-');
      c.append(b);
      for (const std::string& text : {a, b, c}) {
        Compare("ParseNumber(decimal)", text,
                [&] {
                  const auto p = numeric::ParseNumber(text, '.');
                  return std::to_string(static_cast<int>(p.rejection)) + Bytes(p.value);
                },
                [&] {
                  const auto p = reference::ParseNumber(text, '.');
                  return std::to_string(static_cast<int>(p.rejection)) + Bytes(p.value);
                });
      }
    }
  }
}

void CheckNumberToText(std::uint64_t count) {
  for (std::uint64_t k = 0; k < count; ++k) {
    const Real6 r = RandomReal6();
    const char sep = Below(2) == 0 ? '.' : ',';
    Compare("NumberToText", Hex(Bytes(r)),
            [&] {
              char buffer[numeric::kMaxNumberText];
              const std::size_t len = numeric::NumberToText(r, sep, buffer);
              return std::string(buffer, len) + "|" + numeric::NumberToText(r, sep);
            },
            [&] {
              char buffer[numeric::kMaxNumberText];
              const std::size_t len = reference::NumberToText(r, sep, buffer);
              return std::string(buffer, len) + "|" + reference::NumberToText(r, sep);
            });
    if (!r.is_zero()) {
      Compare("ToDigits18", Hex(Bytes(r)),
              [&] {
                const auto d = numeric::ToDigits18(r);
                return std::to_string(d.digits) + "E" + std::to_string(d.exponent);
              },
              [&] {
                const auto d = reference::ToDigits18(r);
                return std::to_string(d.digits) + "E" + std::to_string(d.exponent);
              });
    }
  }
}

void CheckCommand(std::uint64_t count) {
  std::array<std::string, 12> storage;
  for (std::uint64_t k = 0; k < count; ++k) {
    const char sep = Below(4) == 0 ? ',' : '.';
    const diedre::CoordinateTexts texts = RandomCommand(storage, sep);
    std::string input;
    for (const std::string& s : storage) input += "'" + s + "' ";
    Compare("ComputeAngleText", input, [&] { return diedre::ComputeAngleText(texts, sep); },
            [&] { return reference::ComputeAngleText(texts, sep); });
    Compare("ComputeAngle", input, [&] { return Bytes(diedre::ComputeAngle(texts, sep)); },
            [&] { return Bytes(reference::ComputeAngle(texts, sep)); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double millions = argc > 1 ? std::atof(argv[1]) : 4.0;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 0xD1ED2E;
  const auto count = static_cast<std::uint64_t>(millions * 1e6);
  std::printf("bench_core_equivalence: %" PRIu64 " inputs per check, seed 0x%" PRIX64 "\n", count, seed);
  numeric::fpu::LoadStartupSettings();
  g_state = seed;
  CheckReal6(count);
  std::printf("  FromExtended, ToExtended: same\n");
  CheckTextToNumber(count);
  std::printf("  ScanNumber, ParseNumber, TextToReal6, messages: same\n");
  CheckDecimals(count);
  std::printf("  decimals by powers of ten: same\n");
  CheckNumberToText(count);
  std::printf("  NumberToText, ToDigits18: same\n");
  CheckCommand(count / 4);
  std::printf("  ComputeAngle, ComputeAngleText (%" PRIu64 " commands): same\n", count / 4);
  for (const auto& [what, t] : g_tally) {
    std::printf("    %-22s %10" PRIu64 " results %10" PRIu64 " errors\n", what.c_str(), t.results,
                t.errors);
  }
  std::printf("%" PRIu64 " comparisons, no difference\n", g_compared);
  return 0;
}
