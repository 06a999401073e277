#include <gtest/gtest.h>

#include <cstdint>

#include "numeric/extended.h"

namespace {

namespace fpu = numeric::x87;

// The unit is left with `control_word` and with the flags that the
// operations of `raise` set (every one of them masked, so none traps).
enum Raise : unsigned { kNothing = 0, kInexact = 1, kInvalid = 2 };

void Prepare(std::uint16_t control_word, unsigned raise) {
  fpu::LoadControlWord(fpu::kConversionControlWord);
  fpu::ClearFlags();
  volatile long double three = 3.0L;
  volatile long double minus_one = -1.0L;
  if ((raise & kInexact) != 0) {
    volatile long double third = 1.0L / three;
    (void)third;
  }
  if ((raise & kInvalid) != 0) {
    volatile long double nan = fpu::Sqrt(minus_one);
    (void)nan;
  }
  fpu::LoadControlWord(control_word);
}

TEST(EngineX87, EnsureStartupSettingsLoadsThemOnlyWhenTheyAreNotInForce) {
  const struct {
    const char* what;
    std::uint16_t control_word;
    unsigned raise;
    std::uint16_t flags_after;  // the flags the unit holds afterwards
  } rows[] = {
      {"at start-up", fpu::kStartupControlWord, kNothing, 0},
      // In force already: a silent flag stays as it was.
      {"at start-up, inexact", fpu::kStartupControlWord, kInexact, fpu::kInexactFlag},
      // An error flag means the settings are not in force: all cleared.
      {"at start-up, invalid", fpu::kStartupControlWord, kInvalid | kInexact, 0},
      {"53-bit precision", 0x027F, kInexact, 0},
      {"rounding towards zero", 0x0F3F, kNothing, 0},
      {"24-bit precision", 0x007F, kInexact, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Prepare(row.control_word, row.raise);
    fpu::EnsureStartupSettings();
    const std::uint16_t flags = static_cast<std::uint16_t>(fpu::StatusWord() & fpu::kAllFlags);
    EXPECT_EQ(fpu::ControlWord(), fpu::kStartupControlWord);
    EXPECT_EQ(flags, row.flags_after);
  }
  fpu::LoadStartupSettings();
}

}  // namespace
