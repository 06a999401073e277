// A command that ends in an error must leave nothing behind: the next command
// gives, to the bit, what a freshly started program gives, and the extended
// unit is back in its start-up state (control word, no error flag, empty
// register stack).
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "diedre/command.h"
#include "hardening_support.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/number_to_text.h"
#include "support/messages.h"

namespace {

using hardening::Boxes;
using hardening::StartupBoxes;
using hardening::Views;
using numeric::Real6;

struct ErrorCase {
  const char* name;
  Boxes boxes;
  char separator;
  std::string message;
};

// GoogleTest names the row instead of dumping its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

Boxes With(std::size_t box, std::string text) {
  Boxes b = StartupBoxes();
  b[box] = std::move(text);
  return b;
}

Boxes Points(const char* xa, const char* ya, const char* za, const char* xb, const char* yb,
             const char* zb, const char* xc, const char* yc, const char* zc, const char* xs,
             const char* ys, const char* zs) {
  return {xa, ya, za, xb, yb, zb, xc, yc, zc, xs, ys, zs};
}

Boxes StartupTimes(const char* factor) {
  Boxes b = StartupBoxes();
  for (auto& t : b) t += factor;
  return b;
}

std::string Quoted(const std::string& text) {
  return test_messages::NotAFloat(text);
}

const std::string& kLong = test_messages::kFormatTooLong;
const std::string& kOverflow = test_messages::kOverflow;
const std::string& kInvalid = test_messages::kInvalidOp;

// "1." and 6000 zeros: the digits, accumulated as a whole number, leave the
// extended range before the division brings them back, so the computation
// itself ends invalid (infinity divided by infinity) under the masked settings.
const std::string kInvalidInsideConversion = "1." + std::string(6000, '0');

const ErrorCase kErrorCases[] = {
    {"RejectedLetters", With(diedre::kXa, "abc"), '.', Quoted("abc")},
    {"RejectedEmptyLastBox", With(diedre::kZs, ""), '.', Quoted("")},
    {"RejectedCommaWithPoint", With(diedre::kYb, "12,5"), '.', Quoted("12,5")},
    {"RejectedPointWithComma", With(diedre::kYb, "12.5"), ',', Quoted("12.5")},
    {"RejectedTooLongForTheMessage", With(diedre::kXc, std::string(5000, 'x')), '.', kLong},
    {"RejectedBeyondExtendedRange", With(diedre::kXa, "2e4932"), '.', Quoted("2e4932")},
    {"RejectedExponentBeyondLimit", With(diedre::kXa, "1e5000"), '.', Quoted("1e5000")},
    {"RejectedInvalidInsideConversion", With(diedre::kZa, kInvalidInsideConversion), '.', kLong},
    {"OverflowOfAnInput", With(diedre::kXa, "1e39"), '.', kOverflow},
    {"OverflowOfAnInputInExtendedRange", With(diedre::kXs, "1e4932"), '.', kOverflow},
    {"OverflowOfADifference", Points("1.5e38", "0", "0", "0", "0", "1", "0", "1", "0", "-1.5e38",
                                     "0", "0"),
     '.', kOverflow},
    {"OverflowOfACrossProduct",
     Points("1e20", "0", "0", "0", "0", "1e20", "0", "1e20", "0", "0", "0", "0"), '.', kOverflow},
    {"OverflowOfACrossProductSum",
     Points("1e19", "-1e19", "1e19", "-1e19", "1e19", "1e19", "1e19", "1e19", "-1e19", "0", "0",
            "0"),
     '.', kOverflow},
    {"OverflowOfTheDotProduct", StartupTimes("e8"), '.', kOverflow},
    {"OverflowOfLargeNormals", Points("1e19", "0", "0", "0", "1e19", "0", "1.3e19", "1.3e19", "1e19", "0",
                               "0", "0"),
     '.', kOverflow},
    {"InvalidCoincidentPlanes",
     Points("-50", "22", "-31", "18", "-38", "-4", "-50", "22", "-31", "26", "-44", "-37"), '.',
     kInvalid},
    {"InvalidCosineAboveOne",
     Points("-3", "-3", "-3", "1", "0", "0", "3", "3", "3", "0", "0", "0"), '.', kInvalid},
    {"InvalidCoincidentPlanesComma",
     Points("-50", "22", "-31", "18", "-38", "-4", "-50", "22", "-31", "26", "-44", "-37"), ',',
     kInvalid},
};

class StateIsolation : public testing::TestWithParam<ErrorCase> {
 protected:
  static void SetUpTestSuite() { fresh_ = hardening::FreshProcessStartupAngle(); }

  // The command must fail with the row's message.
  static void RunFailing(const ErrorCase& c) {
    try {
      const std::string text = diedre::ComputeAngleText(Views(c.boxes), c.separator);
      ADD_FAILURE() << c.name << ": no error, the command gave " << text;
    } catch (const numeric::EError& e) {
      EXPECT_EQ(e.Message().substr(0, 200), c.message.substr(0, 200)) << c.name;
      EXPECT_EQ(e.Message().size(), c.message.size()) << c.name;
    }
  }

  // The unit's state, then the next command, compared with a fresh process.
  static void ExpectNoTrace(const char* after) {
    const hardening::UnitState s = hardening::CurrentUnitState();
    EXPECT_TRUE(hardening::IsStartupState(s)) << "after " << after << ": " << Describe(s);
    ASSERT_TRUE(fresh_.has_value()) << "the fresh process gave no angle";
    const Boxes startup = StartupBoxes();
    const Real6 next = diedre::ComputeAngle(Views(startup), '.');
    EXPECT_EQ(next, *fresh_) << "after " << after << ": " << hardening::Hex(next)
                             << ", fresh process: " << hardening::Hex(*fresh_);
    EXPECT_EQ(diedre::ComputeAngleText(Views(startup), '.'), hardening::kStartupAngleText);
  }

  static std::optional<Real6> fresh_;
};

std::optional<Real6> StateIsolation::fresh_;

TEST_P(StateIsolation, NextCommandMatchesAFreshProcess) {
  const ErrorCase& c = GetParam();
  RunFailing(c);
  ExpectNoTrace(c.name);
}

// A value left on the register stack by each error would overflow the
// eight-register stack after a few errors and turn a later command invalid.
TEST_P(StateIsolation, ManyErrorsInARowLeaveNoTrace) {
  const ErrorCase& c = GetParam();
  for (int i = 0; i < 20; ++i) RunFailing(c);
  ExpectNoTrace(c.name);
}

INSTANTIATE_TEST_SUITE_P(ErrorInputs, StateIsolation, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& p) {
                           return std::string(p.param.name);
                         });

// Every error, one after the other in one process, then the start-up angle.
TEST(StateIsolationSequence, AllErrorsThenTheStartupAngle) {
  const std::optional<Real6> fresh = hardening::FreshProcessStartupAngle();
  ASSERT_TRUE(fresh.has_value());
  for (const ErrorCase& c : kErrorCases) {
    EXPECT_THROW(diedre::ComputeAngle(Views(c.boxes), c.separator), numeric::EError) << c.name;
    const Boxes startup = StartupBoxes();
    const Real6 next = diedre::ComputeAngle(Views(startup), '.');
    EXPECT_EQ(next, *fresh) << "after " << c.name << ": " << hardening::Hex(next);
  }
  EXPECT_TRUE(hardening::IsStartupState(hardening::CurrentUnitState()))
      << Describe(hardening::CurrentUnitState());
}

// The division error cannot come from the command's formulas, which guard
// their divisors. It is raised here the way the routines raise their errors:
// an extended operation whose flags CheckErrors() then tests. The same path
// raises the overflow and invalid-operation errors of the extended unit
// itself, which the formulas cannot reach either.
struct UnitErrorCase {
  const char* name;
  std::function<long double()> operation;
  std::string message;
};

long double Opaque(long double x) {
  volatile long double v = x;
  return v;
}

const UnitErrorCase kUnitErrorCases[] = {
    {"ZeroDivide", [] { return Opaque(1.0L) / Opaque(0.0L); }, test_messages::kZeroDivide},
    {"ZeroDivideNegative", [] { return Opaque(-3.0L) / Opaque(0.0L); },
     test_messages::kZeroDivide},
    {"ExtendedOverflow", [] { return Opaque(LDBL_MAX) * Opaque(2.0L); }, kOverflow},
    {"InvalidZeroByZero", [] { return Opaque(0.0L) / Opaque(0.0L); }, kInvalid},
};

void PrintTo(const UnitErrorCase& c, std::ostream* os) { *os << c.name; }

class UnitErrorIsolation : public testing::TestWithParam<UnitErrorCase> {};

TEST_P(UnitErrorIsolation, NextCommandMatchesAFreshProcess) {
  const UnitErrorCase& c = GetParam();
  const std::optional<Real6> fresh = hardening::FreshProcessStartupAngle();
  ASSERT_TRUE(fresh.has_value());
  for (int i = 0; i < 10; ++i) {
    const long double value = c.operation();
    try {
      numeric::ExtendedContext unit;
      unit.CheckErrors(numeric::Extended(value));
      ADD_FAILURE() << c.name << ": the flags raised no error";
    } catch (const numeric::EError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
  }
  const hardening::UnitState s = hardening::CurrentUnitState();
  EXPECT_TRUE(hardening::IsStartupState(s)) << Describe(s);
  const Boxes startup = StartupBoxes();
  const Real6 next = diedre::ComputeAngle(Views(startup), '.');
  EXPECT_EQ(next, *fresh) << hardening::Hex(next) << ", fresh process: " << hardening::Hex(*fresh);
}

INSTANTIATE_TEST_SUITE_P(UnitErrors, UnitErrorIsolation, testing::ValuesIn(kUnitErrorCases),
                         [](const testing::TestParamInfo<UnitErrorCase>& p) {
                           return std::string(p.param.name);
                         });

// The fresh process itself: it computes the angle the window shows.
TEST(FreshProcess, GivesTheStartupAngle) {
  const std::optional<Real6> fresh = hardening::FreshProcessStartupAngle();
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(numeric::NumberToText(*fresh, '.'), hardening::kStartupAngleText)
      << hardening::Hex(*fresh);
}

}  // namespace
