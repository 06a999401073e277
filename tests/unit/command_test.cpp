#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "diedre/command.h"
#include "numeric/errors.h"
#include "numeric/extended.h"
#include "numeric/number_to_text.h"
#include "support.h"
#include "support/messages.h"

namespace {

using diedre::CoordinateTexts;

// Points in the order a, b, c, S (the order the boxes are read).
struct CommandCase {
  const char* name;
  CoordinateTexts texts;
  char separator;
  std::string result;  // the angle's text, or the error's message
};

using test_messages::NotAFloat;
const std::string& kInvalid = test_messages::kInvalidOp;
const std::string& kOverflow = test_messages::kOverflow;

const CommandCase kCommandCases[] = {
    {"start_up_points",
     {"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"}, '.',
     "126.788833558909"},
    {"start_up_points_comma",
     {"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"}, ',',
     "126,788833558909"},
    {"start_up_points_times_1e7",
     {"2e8", "5e8", "10e8", "9e8", "10e8", "8e8", "5e8", "15e8", "11e8", "7e8", "3e8", "1e8"}, '.',
     "126.788833558909"},
    {"start_up_points_times_1e8",
     {"2e9", "5e9", "10e9", "9e9", "10e9", "8e9", "5e9", "15e9", "11e9", "7e9", "3e9", "1e9"}, '.',
     kOverflow},
    {"right_angle", {"1", "0", "0", "0", "0", "1", "0", "1", "0", "0", "0", "0"}, '.', "90"},
    {"half_planes_at_45", {"1", "0", "0", "0", "0", "1", "1", "1", "0", "0", "0", "0"}, '.',
     "135"},
    {"one_plane_same_side", {"1", "0", "0", "0", "1", "0", "1", "1", "0", "0", "0", "0"}, '.',
     "180"},
    {"one_plane_opposite_sides", {"1", "0", "0", "0", "1", "0", "-1", "0", "0", "0", "0", "0"},
     '.', "0"},
    {"a_is_s", {"5", "6", "7", "1", "2", "3", "9", "1", "4", "5", "6", "7"}, '.', "0"},
    {"b_is_s", {"1", "2", "3", "5", "6", "7", "9", "1", "4", "5", "6", "7"}, '.', "0"},
    {"c_is_s", {"1", "2", "3", "9", "1", "4", "5", "6", "7", "5", "6", "7"}, '.', "0"},
    {"coincident_planes",
     {"-50", "22", "-31", "18", "-38", "-4", "-50", "22", "-31", "26", "-44", "-37"}, '.',
     kInvalid},
    {"smallest_angle", {"-3", "-3", "-3", "1", "2", "3", "3", "3", "3", "0", "0", "0"}, '.',
     "7.72747692624476E-5"},
    {"smallest_angle_comma", {"-3", "-3", "-3", "1", "2", "3", "3", "3", "3", "0", "0", "0"}, ',',
     "7,72747692624476E-5"},
    {"cosine_just_above_one", {"-3", "-3", "-3", "1", "0", "0", "3", "3", "3", "0", "0", "0"},
     '.', kInvalid},
    {"both_normals_zero", {"-3", "-3", "-3", "1", "1", "1", "3", "3", "3", "0", "0", "0"}, '.',
     "0"},
    {"cross_product_overflows",
     {"1e20", "0", "0", "0", "0", "1e20", "0", "1e20", "0", "0", "0", "0"}, '.', kOverflow},
    {"large_normals_perpendicular",
     {"1e19", "0", "0", "0", "0", "1e19", "0", "1e19", "0", "0", "0", "0"}, '.', "90"},
    {"two_products_add_up",
     {"1e19", "-1e19", "1e19", "-1e19", "1e19", "1e19", "1e19", "1e19", "-1e19", "0", "0", "0"},
     '.', kOverflow},
    {"dot_product_overflows",
     {"1e19", "0", "0", "0", "0", "1e19", "1e19", "1e19", "0", "0", "0", "0"}, '.', kOverflow},
    {"tiny_coordinates",
     {"1e-30", "0", "0", "0", "0", "1e-30", "0", "1e-30", "0", "0", "0", "0"}, '.', "0"},
    {"difference_overflows",
     {"1.5e38", "0", "0", "0", "0", "1", "0", "1", "0", "-1.5e38", "0", "0"}, '.', kOverflow},
    {"empty_box", {"", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "10"}, '.',
     NotAFloat("")},
    {"comma_with_point_setting",
     {"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "12,5"}, '.',
     NotAFloat("12,5")},
    {"first_failing_box_wins",
     {"1e39", "50", "100", "90", "100", "80", "50", "150", "110", "abc", "30", "10"}, '.',
     kOverflow},
    {"first_of_two_bad_texts",
     {"20", "x", "100", "90", "100", "80", "50", "150", "110", "abc", "30", "10"}, '.',
     NotAFloat("x")},
    {"spaces_and_signs",
     {" 20 ", "+50", "1e2", "90.", "100", "80", "50", "150", "110", "70", "30", ".1e2"}, '.',
     "126.788833558909"},
};

// The three ways to the command: the procedure step by step (the reference),
// ComputeAngle with its fast path in front, and the commands of a run, as
// the lines of a batch. Each row must give the same text by each.
enum class Way { kProcedure, kCommand, kRun };

const char* WayName(Way way) {
  switch (way) {
    case Way::kProcedure: return "diedre::plain::ComputeAngle";
    case Way::kCommand: return "diedre::ComputeAngle";
    case Way::kRun: return "diedre::CommandRun";
  }
  return "?";
}

constexpr Way kWays[] = {Way::kProcedure, Way::kCommand, Way::kRun};

numeric::Real6 Compute(const CoordinateTexts& texts, char separator, Way way) {
  if (way == Way::kProcedure) return diedre::plain::ComputeAngle(texts, separator);
  if (way == Way::kCommand) return diedre::ComputeAngle(texts, separator);
  diedre::CommandRun run;
  return run.ComputeAngle(texts, separator);
}

std::string TextOrMessage(const CommandCase& c, Way way) {
  try {
    return numeric::NumberToText(Compute(c.texts, c.separator, way), c.separator);
  } catch (const numeric::EError& e) {
    return e.Message();
  }
}

class CommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTable, AngleTextOrMessageByEachWay) {
  const CommandCase& c = GetParam();
  for (const Way way : kWays) {
    EXPECT_EQ(TextOrMessage(c, way), c.result) << WayName(way);
    EXPECT_TRUE(numeric::AtStartupSettings()) << WayName(way);
#if DIEDRE_EXTENDED_ENGINE_X87
    EXPECT_EQ(numeric::x87::StatusWord() & numeric::x87::kAllFlags, 0) << WayName(way);
#endif
  }
}

// The procedure in a unit it is given leaves that unit's flags clear, after
// an angle and after an arithmetic error alike, whatever was pending before.
// (A rejected text ends the command before any arithmetic of its own.)
TEST_P(CommandTable, TheProcedureLeavesItsUnitClear) {
  const CommandCase& c = GetParam();
  numeric::ExtendedContext unit;
  const numeric::Extended one = testing_support::Ext(1.0L);
  const numeric::Extended third = unit.Div(one, testing_support::Ext(testing_support::Opaque(3.0L)));
  ASSERT_NE(unit.FlagsAfter(third), 0);
  try {
    (void)diedre::plain::ComputeAngle(c.texts, c.separator, unit);
  } catch (const numeric::EConvertError&) {
    numeric::LoadStartupSettings();
    return;
  } catch (const numeric::EError&) {
  }
  EXPECT_EQ(unit.FlagsAfter(one), 0);
  numeric::LoadStartupSettings();
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandTable, ::testing::ValuesIn(kCommandCases), testing_support::RowName());

// Every row in turn in one run, as the lines of one batch: each gives its
// own result whatever the rows before it left, and the run's end leaves the
// flags clear.
TEST(Command, OneRunGivesEachRowItsResult) {
  {
    diedre::CommandRun run;
    for (const CommandCase& c : kCommandCases) {
      std::string got;
      try {
        got = numeric::NumberToText(run.ComputeAngle(c.texts, c.separator), c.separator);
      } catch (const numeric::EError& e) {
        got = e.Message();
      }
      EXPECT_EQ(got, c.result) << c.name;
    }
  }
  EXPECT_TRUE(numeric::AtStartupSettings());
#if DIEDRE_EXTENDED_ENGINE_X87
  EXPECT_EQ(numeric::x87::StatusWord() & numeric::x87::kAllFlags, 0);
#endif
}

// The conversion error quotes the first text the command rejected, whole,
// as it was given (with a NUL, after an accepted text), and can give it back;
// a text too long to be quoted it neither quotes nor gives back.
TEST(Command, TheConversionErrorCarriesTheRejectedText) {
  const std::string nul("1\0" "2", 3);
  const std::string too_long = std::string(5000, '7') + "x";
  struct Row {
    CoordinateTexts texts;
    std::optional<std::string> quoted;
    std::string message;
  };
  const Row rows[] = {
      {{"20", "x", "100", "90", "100", "80", "50", "150", "110", "abc", "30", "10"}, "x",
       NotAFloat("x")},
      {{"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", nul}, nul,
       NotAFloat(nul)},
      {{"20", "50", "100", "90", "100", "80", too_long, "150", "110", "70", "30", "y"},
       std::nullopt, test_messages::kFormatTooLong},
  };
  for (const Row& row : rows) {
    for (const Way way : kWays) {
      try {
        (void)Compute(row.texts, '.', way);
        ADD_FAILURE() << WayName(way) << ": no error";
      } catch (const numeric::EConvertError& e) {
        EXPECT_EQ(e.Message(), row.message) << WayName(way);
        EXPECT_EQ(e.QuotedText().has_value(), row.quoted.has_value()) << WayName(way);
        if (e.QuotedText().has_value() && row.quoted.has_value()) {
          EXPECT_EQ(*e.QuotedText(), *row.quoted) << WayName(way);
        }
      }
    }
  }
}

TEST(Command, ErrorsDoNotChangeTheNextResult) {
  const CoordinateTexts start = {"20", "50", "100", "90", "100", "80",
                                 "50", "150", "110", "70", "30", "10"};
  const numeric::Real6 fresh = diedre::ComputeAngle(start, '.');
  for (const CommandCase& c : kCommandCases) {
    try {
      (void)diedre::ComputeAngle(c.texts, c.separator);
    } catch (const numeric::EError&) {
    }
    ASSERT_EQ(diedre::ComputeAngle(start, '.'), fresh) << "after " << c.name;
  }
}

}  // namespace
