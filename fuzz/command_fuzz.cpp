// The whole command: twelve box texts and a decimal separator.
//
// Input layout: the first byte picks the separator (even: ".", odd: ","); the
// rest splits on newline bytes into the boxes in the order they are read
// (xa ya za xb yb zb xc yc zc xs ys zs). Boxes the input does not reach keep
// their start-up text, so a short input varies the first boxes of an
// otherwise valid command; bytes after the twelfth box are ignored.
//
// Invariants: the outcome is an angle text or exactly one of the error
// messages; the first box whose text is rejected or whose value cannot be
// stored decides the error, and a rejected text is quoted whole; an angle
// text reads back to a value in [0, 180] and to the very bytes the command
// computed, and where the planes are well defined it is their angle to 1e-3
// degree; after every input the extended unit is in its start-up state.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "diedre/command.h"
#include "fuzz/command_input.h"
#include "fuzz/fuzz_checks.h"
#include "numeric/errors.h"
#include "numeric/text_to_number.h"

namespace {

using numeric::Real6;

// The angle between the normals SB x SA and SC x SB, computed apart in
// extended precision from the stored coordinates, when it is well defined:
// neither pair of edges nearly parallel, the edges, the normals and their
// dot product well inside the stored range, and the cosine away from +-1. There the six-byte roundings move the
// angle by well under 1e-4 degree. Nothing otherwise.
struct Reference {
  bool defined = false;
  long double degrees = 0;
};

Reference ReferenceAngle(const diedre::CoordinateTexts& texts, char separator) {
  long double v[diedre::kCoordinateCount];
  for (std::size_t i = 0; i < texts.size(); ++i) {
    v[i] = fuzz::Ld(numeric::ToExtended(numeric::TextToReal6(texts[i], separator)));
  }
  const long double sa[3] = {v[0] - v[9], v[1] - v[10], v[2] - v[11]};
  const long double sb[3] = {v[3] - v[9], v[4] - v[10], v[5] - v[11]};
  const long double sc[3] = {v[6] - v[9], v[7] - v[10], v[8] - v[11]};
  auto cross = [](const long double* u, const long double* w, long double* r) {
    r[0] = u[1] * w[2] - u[2] * w[1];
    r[1] = u[2] * w[0] - u[0] * w[2];
    r[2] = u[0] * w[1] - u[1] * w[0];
  };
  auto norm = [](const long double* u) { return sqrtl(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]); };
  long double n1[3];
  long double n2[3];
  cross(sb, sa, n1);
  cross(sc, sb, n2);
  const long double l1 = norm(n1);
  const long double l2 = norm(n2);
  Reference r;
  if (!(l1 >= 1e-4L * norm(sa) * norm(sb) && l2 >= 1e-4L * norm(sb) * norm(sc))) return r;
  // Values below the stored range become zero: an edge, a normal or the dot
  // product of the normals that small loses its direction to the roundings.
  if (norm(sa) < 1e-30L || norm(sb) < 1e-30L || norm(sc) < 1e-30L) return r;
  if (l1 < 1e-30L || l2 < 1e-30L || l1 * l2 < 1e-30L) return r;
  const long double c = (n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2]) / (l1 * l2);
  if (!(c > -0.99L && c < 0.99L)) return r;
  r.defined = true;
  r.degrees = acosl(c) * 180.0L / 3.14159265358979323846264338327950288L;
  return r;
}

std::string Describe(const diedre::CoordinateTexts& texts, char separator) {
  std::string d = "separator '";
  d += separator;
  d += "'";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    d += "\n    box " + std::to_string(i) + ": " + fuzz::HexText(texts[i], 64);
  }
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetCurrentInput(data, size);
  const fuzz::CommandInput input = fuzz::ReadCommandInput(data, size);
  const char separator = input.separator;
  const diedre::CoordinateTexts& texts = input.texts;

  const fuzz::BoxVerdict expected = fuzz::FirstFailingBox(texts.data(), texts.size(), separator);
  fuzz::CheckStartupState("after reading the boxes alone");

  std::string angle_text;
  std::string message;
  enum { kText, kConvert, kOverflow, kInvalid } outcome = kText;
  try {
    angle_text = diedre::ComputeAngleText(texts, separator);
  } catch (const numeric::EConvertError& e) {
    outcome = kConvert;
    message = e.Message();
  } catch (const numeric::EOverflow& e) {
    outcome = kOverflow;
    message = e.Message();
  } catch (const numeric::EInvalidOp& e) {
    outcome = kInvalid;
    message = e.Message();
  } catch (const numeric::EZeroDivide&) {
    fuzz::Fail("the command raised the division error, which its formulas cannot reach",
               Describe(texts, separator));
  } catch (const std::exception& e) {
    fuzz::Fail("the command raised something other than its error classes",
               std::string(e.what()) + "\n    " + Describe(texts, separator));
  }
  fuzz::CheckStartupState("after the command");

  switch (outcome) {
    case kConvert:
      if (expected.kind != fuzz::BoxVerdict::kRejected) {
        fuzz::Fail("a conversion error where no box is rejected", Describe(texts, separator));
      }
      if (message != fuzz::ExpectedConvertMessage(texts[expected.box])) {
        fuzz::Fail("the conversion error does not quote the first rejected box whole",
                   "box " + std::to_string(expected.box) + ", message " +
                       fuzz::HexText(message) + "\n    " + Describe(texts, separator));
      }
      break;
    case kOverflow:
      if (message != fuzz::kOverflow) fuzz::Fail("wrong overflow message", message);
      if (expected.kind == fuzz::BoxVerdict::kRejected) {
        fuzz::Fail("an overflow where an earlier box is rejected", Describe(texts, separator));
      }
      break;
    case kInvalid:
      if (message != fuzz::kInvalidOp) fuzz::Fail("wrong invalid-operation message", message);
      if (expected.kind != fuzz::BoxVerdict::kComputation) {
        fuzz::Fail("an invalid operation where a box decides the error",
                   Describe(texts, separator));
      }
      break;
    case kText: {
      if (expected.kind != fuzz::BoxVerdict::kComputation) {
        fuzz::Fail("an angle where a box must fail", Describe(texts, separator));
      }
      const Real6 shown = fuzz::CheckAngleText(angle_text, separator);
      fuzz::CheckStartupState("after reading the angle back");
      // The same boxes again give the same bytes, and the 15 digits shown
      // identify them.
      const Real6 computed = diedre::ComputeAngle(texts, separator);
      if (computed != shown) {
        fuzz::Fail("the angle text does not read back to the computed angle",
                   angle_text + ": " + fuzz::HexBytes(computed) + " -> " +
                       fuzz::HexBytes(shown));
      }
      fuzz::CheckStartupState("after the command again");
      // Only the silent flags may be raised here: every value is finite and
      // every divisor and root operand positive.
      const Reference ref = ReferenceAngle(texts, separator);
      if (ref.defined) {
        const long double got = fuzz::Ld(numeric::ToExtended(shown));
        const long double diff = got > ref.degrees ? got - ref.degrees : ref.degrees - got;
        if (diff > 1e-3L) {
          fuzz::Fail("the angle is not the angle between the two planes' normals",
                     angle_text + ", expected about " + fuzz::HexExtended(ref.degrees) + "\n    " +
                         Describe(texts, separator));
        }
      }
      break;
    }
  }
  fuzz::CheckStartupState("at the end of the input");
  return 0;
}
