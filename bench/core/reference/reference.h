// The core's conversions and the command as they were first written, before
// they were made fast: the straightforward versions, kept as the oracle that
// bench_core_equivalence compares the fast versions with, bit for bit. Same
// behaviour, same signatures, in namespace reference.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "diedre/command.h"
#include "numeric/number_to_text.h"
#include "numeric/real6.h"
#include "numeric/text_to_number.h"

namespace reference {

long double ToExtended(numeric::Real6 r);
numeric::Real6 FromExtended(long double x);

numeric::ScannedNumber ScanNumber(std::string_view text, char separator) noexcept;
numeric::ParsedNumber ParseNumber(std::string_view text, char separator) noexcept;
std::string ConvertErrorMessage(std::string_view text);
std::size_t CountCodePoints(std::string_view text) noexcept;
long double TextToNumber(std::string_view text, char separator);
numeric::Real6 TextToReal6(std::string_view text, char separator);

numeric::Digits18 ToDigits18(numeric::Real6 magnitude);
std::string NumberToText(numeric::Real6 value, char separator);
std::size_t NumberToText(numeric::Real6 value, char separator, char* out) noexcept;

numeric::Real6 ComputeAngle(const diedre::CoordinateTexts& texts, char separator);
std::string ComputeAngleText(const diedre::CoordinateTexts& texts, char separator);

}  // namespace reference
