// The fast paths against the procedure: twelve box texts and a separator.
//
// Input layout, as for the command target: the first byte picks the
// separator (even: ".", odd: ","); the rest splits on newline bytes into the
// boxes in the order they are read; boxes the input does not reach keep their
// start-up text.
//
// Invariants: the fast conversion of a box, where it decides, gives the six
// bytes of the procedure's conversion, which then raises nothing; the command
// with its fast path first gives the very bytes, error class and message of
// the procedure alone; after each the extended unit is in its start-up state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "diedre/command.h"
#include "fuzz/command_input.h"
#include "fuzz/fuzz_checks.h"
#include "numeric/errors.h"
#include "numeric/fast_text_to_number.h"
#include "numeric/text_to_number.h"

namespace {

// A result or an error, as one comparable text: the six bytes in hex, or the
// error class and its whole message.
template <class F>
std::string Outcome(F&& f) {
  try {
    return "bytes " + fuzz::HexBytes(f());
  } catch (const numeric::EConvertError& e) {
    return "EConvertError " + e.Message();
  } catch (const numeric::EOverflow& e) {
    return "EOverflow " + e.Message();
  } catch (const numeric::EInvalidOp& e) {
    return "EInvalidOp " + e.Message();
  } catch (const numeric::EZeroDivide& e) {
    return "EZeroDivide " + e.Message();
  }
}

void Compare(std::string_view what, const std::string& fast, const std::string& plain,
             std::string_view input) {
  if (fast != plain) {
    fuzz::Fail(std::string(what) + ": the fast path and the procedure differ",
               "fast: " + fuzz::HexText(fast, 64) + "\n    procedure: " +
                   fuzz::HexText(plain, 64) + "\n    text: " + fuzz::HexText(input, 64));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::SetCurrentInput(data, size);
  const fuzz::CommandInput input = fuzz::ReadCommandInput(data, size);
  const char separator = input.separator;
  const diedre::CoordinateTexts& texts = input.texts;

  for (const std::string_view text : texts) {
    const std::string plain = Outcome([&] { return numeric::TextToReal6(text, separator); });
    fuzz::CheckStartupState("after the procedure's conversion");
    // The text with room after it, filled with digits: what follows a text
    // must not matter.
    std::string room(text);
    room.append(numeric::fast::kTextPadding, '7');
    std::uint64_t value = 0;
    if (numeric::fast::PlainDecimal(std::string_view(room.data(), text.size()), separator, value)) {
      Compare("the fast conversion", "bytes " + fuzz::HexBytes(numeric::fast::Real6OfDoubleBits(value)),
              plain, text);
    }
    fuzz::CheckStartupState("after the fast conversion");
  }

  const std::string plain = Outcome([&] { return diedre::plain::ComputeAngle(texts, separator); });
  fuzz::CheckStartupState("after the procedure's command");
  const std::string first = Outcome([&] { return diedre::ComputeAngle(texts, separator); });
  fuzz::CheckStartupState("after the command");
  Compare("the command", first, plain, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
