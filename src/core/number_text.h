#pragma once
// The number rules for control texts: numbers are read and printed with "." as the
// decimal point whatever the process locale, and two named rounding rules.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wobble {

// Reads the leading decimal number of a control text: optional blanks (spaces or tabs),
// an optional sign, digits with an optional "." fraction and an optional exponent.
// Text that does not begin with a number reads 0. "nan" and "inf" are not numbers here.
// Values beyond the float range saturate to +-FLT_MAX, so the result is always finite.
float readLeadingNumber(std::string_view text);

// Reads the leading whole number: optional blanks (spaces or tabs), an optional sign and
// the decimal digits up to the first other character; no digits read 0. Saturates to the
// 32-bit range.
std::int32_t readLeadingInteger(std::string_view text);

// The numbers of recipe lines that take them (the shape, the effects) are plain: a whole
// token that is an optional sign, digits and an optional fraction. No exponent, no hex, no
// trailing text, so "0.1s" or "1e3" are not read as something else.
bool readPlainNumber(std::string_view token, double& value);

// A whole number of decimal digits alone (no sign, no blanks, no point; leading zeros are
// fine) up to `highest`; nothing for any other text, or one with too many digits.
std::optional<std::uint64_t> readDigitsUpTo(std::string_view text, std::uint64_t highest);

// Reads the blank-separated tokens of `text` (spaces or tabs) as plain numbers into
// `values`, in order. Returns how many were read, or -1 when a token is not a plain number
// or there are more tokens than `values` holds.
int readPlainNumbers(std::string_view text, std::span<double> values);

// A recipe number held in whole units of its setting (1000 milliseconds make the second a
// recipe writes): `value` times `unitsPerRecipeUnit`, halves to even, when that lies within
// min..max; false otherwise (and `units` is left alone).
bool wholeUnitsWithin(double value, int unitsPerRecipeUnit, int min, int max, int& units);

// One number of a recipe line as whole units of its setting: their range and how many of
// them make one unit of the recipe's number.
struct UnitRange {
  int min;
  int max;
  int unitsPerRecipeUnit;
};

// Reads a line's argument, the shape's and the effects' alike: up to `ranges.size()` (at
// most 4) blank-separated plain numbers, the i-th held to ranges[i] as wholeUnitsWithin
// holds it, into units[i]. Returns how many were read; -1, with `units` left alone, when a
// token is not a plain number, a number lies outside its range or there are too many.
int readWholeUnits(std::string_view text, std::span<const UnitRange> ranges, std::span<int> units);

// A count of units as a recipe writes it: "0.05" for 50 thousandths, "6.5" for 65 tenths,
// "-5" for -5 whole units. As many decimals as the units need, trailing zeros left out.
// `unitsPerRecipeUnit` is 1, 10, 100 or 1000.
std::string unitsText(int units, int unitsPerRecipeUnit);

// Prints value with exactly `decimals` digits after ".", locale-independent.
// Non-finite values print as "nan", "inf" or "-inf".
std::string formatFixed(double value, int decimals);

// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);
// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3). The float form is the
// one whole-cycle frequencies use: it rounds the float itself, in one step.
double roundHalfAway(double value);
float roundHalfAway(float value);

// roundHalfEven then conversion to int32, saturating; NaN gives 0.
std::int32_t roundHalfEvenToInt(double value);

// Saturating conversion of an already whole value to int32; NaN gives 0.
std::int32_t saturateToInt(double value);

}  // namespace wobble
