#include <gtest/gtest.h>

#include <string>

#include "diedre/command.h"
#include "numeric/errors.h"
#include "numeric/fpu.h"
#include "numeric/number_to_text.h"
#include "support.h"

namespace {

using diedre::CoordinateTexts;

// Points in the order a, b, c, S (the order the boxes are read).
struct CommandCase {
  const char* name;
  CoordinateTexts texts;
  char separator;
  std::string result;  // the angle's text, or the error's message
};

const std::string kInvalid = "Opération flottante incorrecte";
const std::string kOverflow = "Débordement flottant";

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
     "'' n'est pas une valeur flottante correcte"},
    {"comma_with_point_setting",
     {"20", "50", "100", "90", "100", "80", "50", "150", "110", "70", "30", "12,5"}, '.',
     "'12,5' n'est pas une valeur flottante correcte"},
    {"first_failing_box_wins",
     {"1e39", "50", "100", "90", "100", "80", "50", "150", "110", "abc", "30", "10"}, '.',
     kOverflow},
    {"first_of_two_bad_texts",
     {"20", "x", "100", "90", "100", "80", "50", "150", "110", "abc", "30", "10"}, '.',
     "'x' n'est pas une valeur flottante correcte"},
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

std::string TextOrMessage(const CommandCase& c, Way way) {
  try {
    numeric::Real6 angle;
    if (way == Way::kProcedure) {
      angle = diedre::plain::ComputeAngle(c.texts, c.separator);
    } else if (way == Way::kCommand) {
      angle = diedre::ComputeAngle(c.texts, c.separator);
    } else {
      diedre::CommandRun run;
      angle = run.ComputeAngle(c.texts, c.separator);
    }
    return numeric::NumberToText(angle, c.separator);
  } catch (const numeric::EError& e) {
    return e.Message();
  }
}

class CommandTable : public ::testing::TestWithParam<CommandCase> {};

TEST_P(CommandTable, AngleTextOrMessageByEachWay) {
  const CommandCase& c = GetParam();
  for (const Way way : {Way::kProcedure, Way::kCommand, Way::kRun}) {
    EXPECT_EQ(TextOrMessage(c, way), c.result) << WayName(way);
    EXPECT_TRUE(numeric::fpu::AtStartupSettings()) << WayName(way);
    EXPECT_EQ(numeric::fpu::StatusWord() & numeric::fpu::kAllFlags, 0) << WayName(way);
  }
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
  EXPECT_TRUE(numeric::fpu::AtStartupSettings());
  EXPECT_EQ(numeric::fpu::StatusWord() & numeric::fpu::kAllFlags, 0);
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
