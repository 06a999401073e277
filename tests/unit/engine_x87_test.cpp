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

// The fast paths' doubles run on SSE: an unmasked SSE exception (here the
// denormal operand's, which nothing in the test raises) means the settings
// are not in force, and loading them masks it again, the x87 with them.
TEST(EngineX87, AnUnmaskedSseExceptionIsNotTheStartupSettings) {
  fpu::LoadStartupSettings();
  ASSERT_TRUE(fpu::AtStartupSettings());
  const std::uint32_t saved = fpu::SseControl();
  constexpr std::uint32_t kDenormalMask = 0x0100;
  Prepare(fpu::kStartupControlWord, kInexact);
  fpu::LoadSseControl(saved & ~kDenormalMask);
  EXPECT_FALSE(fpu::AtStartupSettings());
  fpu::EnsureStartupSettings();
  EXPECT_EQ(fpu::SseControl() & fpu::kSseExceptionMasks, fpu::kSseExceptionMasks);
  EXPECT_EQ(fpu::SseControl(), saved) << "the rest of MXCSR as it was";
  EXPECT_EQ(fpu::StatusWord() & fpu::kAllFlags, 0) << "the x87 loaded too";
  EXPECT_TRUE(fpu::AtStartupSettings());
  fpu::LoadSseControl(saved);
}

// The x87 engine's arctangent on operands where FPATAN's value lies next to
// a six-byte midpoint (the arccosine's q of cosines the arctangent sweep
// found): the software engine's correctly rounded value is taken, and the
// status word then holds the flags raised before and the arctangent's own,
// exactly, whatever was pending before.
TEST(EngineX87, ArcTanNextToAMidpointTakesTheCorrectlyRoundedValueAndItsFlags) {
  const struct {
    numeric::extended::Bits q, correctly_rounded;
  } rows[] = {
      {{0xE777B401D27530BAULL, 0x3FFE}, {0xBC307439747FFFFFULL, 0x3FFE}},
      {{0xE777B401D27530BAULL, 0xBFFE}, {0xBC307439747FFFFFULL, 0xBFFE}},
      {{0xC2D915D815530DE3ULL, 0x4000}, {0xA070A0836B800000ULL, 0x3FFF}},
  };
  const numeric::Extended one = numeric::Extended::FromInt(1);
  for (const auto& row : rows) {
    const numeric::Extended q = numeric::Extended::FromBits(row.q);
    ASSERT_FALSE(fpu::ArcTanStoresAsRounded(fpu::BitsOf(fpu::ArcTan2(q.native(), 1.0L))))
        << "FPATAN's value must lie next to the midpoint for the row to test the fallback";
    for (const std::uint16_t pending :
         {std::uint16_t{0}, fpu::kUnderflowFlag, fpu::kDenormalFlag, fpu::kZeroDivideFlag}) {
      fpu::LoadStartupSettings();
      fpu::ReplaceFlags(pending);
      numeric::ExtendedContext unit;
      const numeric::Extended a = unit.ArcTan2(q, one);
      EXPECT_TRUE(numeric::SameBits(a.Bits(), row.correctly_rounded)) << std::hex << a.Bits().significand;
      EXPECT_EQ(unit.FlagsAfter(a), pending | fpu::kInexactFlag) << std::hex << pending;
      EXPECT_EQ(fpu::ControlWord(), fpu::kStartupControlWord);
    }
  }
  fpu::LoadStartupSettings();
}

}  // namespace
