/*
 * Reads numbers from text in two ways. The lenient way takes the longest numeric prefix after
 * blanks and gives 0 when there is none. The strict way accepts only whole tokens of an optional
 * sign, digits and at most one inner point. Both lenient readers share scanDecimal and clamp
 * out-of-range values to the float or int32 limits instead of failing. The strict readers feed
 * readWholeUnits, which scales each number to integer units with half-even rounding and range
 * checks; unitsText turns units back into text.
 */
#include "core/number_text.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace wobble {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the leading number of a text lies: from `begin` (after the blanks) to `end`, sign
// included; `begin == end` when the text does not start with one.
struct NumberSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool negative = false;
  std::size_t digitsBegin = 0;  // first character after the sign
};

// The longest prefix of `text` after blanks that is a number: with `allowFraction` as
// readLeadingNumber takes it (fraction and exponent), otherwise digits only.
NumberSpan scanDecimal(std::string_view text, bool allowFraction) {
  NumberSpan span;
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  span.begin = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    span.negative = text[i] == '-';
    ++i;
  }
  span.digitsBegin = i;
  std::size_t intDigits = 0;
  while (i < text.size() && isDigit(text[i])) {
    ++i;
    ++intDigits;
  }
  std::size_t fracDigits = 0;
  // A point joins the number only when a digit sits on at least one side of it: "5." and ".5" are
  // numbers, a lone "." is not.
  if (allowFraction && i < text.size() && text[i] == '.') {
    std::size_t j = i + 1;
    while (j < text.size() && isDigit(text[j])) {
      ++j;
      ++fracDigits;
    }
    if (intDigits + fracDigits > 0) i = j;
  }
  if (intDigits + fracDigits == 0) {
    span.end = span.begin;  // no number
    return span;
  }
  // An exponent counts only with at least one digit, so "2e" and "2e+" end before the e and read
  // as 2.
  if (allowFraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < text.size() && isDigit(text[j])) {
      ++j;
      ++expDigits;
    }
    if (expDigits > 0) i = j;
  }
  span.end = i;
  return span;
}

// For a number beyond the double range: whether it is huge (rather than tiny). Its
// decimal order of magnitude is the position of its first significant digit plus the
// exponent, which may itself have thousands of digits.
bool outOfRangeIsHuge(std::string_view number) {
  const auto ePos = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, ePos);
  std::int64_t exponent = 0;
  if (ePos != std::string_view::npos) {
    std::size_t i = ePos + 1;
    const bool negative = i < number.size() && number[i] == '-';
    if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
    for (; i < number.size(); ++i) {
      // Capping at a billion keeps the exponent from overflowing; an order that large is far past
      // the double range either way.
      exponent = std::min<std::int64_t>(exponent * 10 + (number[i] - '0'), 1'000'000'000);
    }
    if (negative) exponent = -exponent;
  }
  const auto point = mantissa.find('.');
  const std::string_view integerPart = mantissa.substr(0, point);
  const auto firstSignificant = integerPart.find_first_not_of('0');
  std::int64_t order = 0;
  if (firstSignificant != std::string_view::npos) {
    // Example: "1e400" has order 0 plus 400, so it is huge; "0.0001e-400" has fraction order -4
    // plus -400, so it is tiny.
    order = static_cast<std::int64_t>(integerPart.size() - firstSignificant) - 1;
  } else {
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    const auto firstFraction = fraction.find_first_not_of('0');
    order = -static_cast<std::int64_t>(firstFraction == std::string_view::npos ? fraction.size() : firstFraction) - 1;
  }
  return order + exponent >= 0;
}

}  // namespace

float readLeadingNumber(std::string_view text) {
  const NumberSpan span = scanDecimal(text, true);
  if (span.end == span.begin) return 0.0f;
  // from_chars takes no leading '+', and its sign handling is ours anyway.
  const char* first = text.data() + span.digitsBegin;
  const char* last = text.data() + span.end;
  double magnitude = 0.0;
  const auto result = std::from_chars(first, last, magnitude, std::chars_format::general);
  // Huge values clamp to the double maximum (and then to FLT_MAX below), while tiny ones become 0,
  // so the result is never infinite.
  if (result.ec == std::errc::result_out_of_range) {
    magnitude = outOfRangeIsHuge(std::string_view(first, static_cast<std::size_t>(last - first)))
                    ? std::numeric_limits<double>::max()
                    : 0.0;
  } else if (result.ec != std::errc()) {
    return 0.0f;
  }
  // Clamping before the cast keeps every result finite: 1e300 reads as FLT_MAX.
  if (magnitude > static_cast<double>(FLT_MAX)) magnitude = FLT_MAX;
  const float value = static_cast<float>(magnitude);
  return span.negative ? -value : value;
}

std::int32_t readLeadingInteger(std::string_view text) {
  const NumberSpan span = scanDecimal(text, false);
  if (span.end == span.begin) return 0;
  std::int64_t value = 0;
  // The limit is one past INT32_MAX so that "-2147483648" reaches INT32_MIN exactly; positive
  // values at the limit clamp to INT32_MAX below.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  for (std::size_t i = span.digitsBegin; i < span.end; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;  // saturate early so ten thousand digits cannot overflow
  }
  if (span.negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::string formatFixed(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  // 309 integer digits at most for a double, plus sign, point and decimals.
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "0";
  return std::string(buffer.data(), result.ptr);
}

bool readPlainNumber(std::string_view token, double& value) {
  if (token.empty()) return false;
  std::string_view digits = token;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  // Accepted: "-1.5", "+2", "7". Refused: "1.", ".5", "1e3", "" and anything with a blank.
  if (digits.empty() || digits.front() == '.' || digits.back() == '.') return false;
  bool point = false;
  for (char c : digits) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (!isDigit(c)) {
      return false;
    }
  }
  // from_chars takes a '-' but not a '+', so only a plus is skipped here.
  const char* begin = token.data() + (token.front() == '+' ? 1 : 0);
  const auto [end, error] = std::from_chars(begin, token.data() + token.size(), value, std::chars_format::fixed);
  // A digit string beyond the double range fails here with result_out_of_range.
  return error == std::errc() && end == token.data() + token.size();
}

std::optional<std::uint64_t> readDigitsUpTo(std::string_view text, std::uint64_t highest) {
  // Only digits are accepted, with no sign, blank or point; "007" is 7, and a value past the
  // uint64 range fails.
  if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > highest) return std::nullopt;
  return value;
}

int readPlainNumbers(std::string_view text, std::span<double> values) {
  std::size_t read = 0;
  std::size_t at = 0;
  while (true) {
    at = text.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
    // A token beyond the span's room fails the whole text, so "1 2 3" into two values gives -1,
    // not 2. Values read before a failure are already stored.
    if (read == values.size()) return -1;
    if (!readPlainNumber(text.substr(at, end - at), values[read])) return -1;
    ++read;
    at = end;
  }
  return static_cast<int>(read);
}

bool wholeUnitsWithin(double value, int unitsPerRecipeUnit, int min, int max, int& units) {
  // For example, 0.125 at 100 units per recipe unit is 12.5, which rounds to 12.
  const double whole = roundHalfEven(value * unitsPerRecipeUnit);
  // Written as a negated test so that a NaN product fails too.
  if (!(whole >= min && whole <= max)) return false;
  units = static_cast<int>(whole);
  return true;
}

int readWholeUnits(std::string_view text, std::span<const UnitRange> ranges, std::span<int> units) {
  std::array<double, 4> numbers{};
  std::array<int, 4> held{};
  if (ranges.size() > numbers.size() || units.size() < ranges.size()) return -1;
  const int read = readPlainNumbers(text, std::span(numbers.data(), ranges.size()));
  // A -1 from the reader skips both loops and is returned. Fewer numbers than ranges return their
  // count, each checked against its own range.
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(read, 0)); ++i) {
    const UnitRange& range = ranges[i];
    if (!wholeUnitsWithin(numbers[i], range.unitsPerRecipeUnit, range.min, range.max, held[i])) return -1;
  }
  // Copying only after every check leaves `units` as it was when any number is out of range.
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(read, 0)); ++i) units[i] = held[i];
  return read;
}

std::string unitsText(int units, int unitsPerRecipeUnit) {
  int decimals = 0;
  // Decimals are the count of tens in unitsPerRecipeUnit: at 1000, 1500 units give "1.500",
  // trimmed to "1.5"; 2000 gives "2".
  for (int u = unitsPerRecipeUnit; u >= 10; u /= 10) ++decimals;
  std::string text = formatFixed(static_cast<double>(units) / unitsPerRecipeUnit, decimals);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

double roundHalfEven(double value) {
  // nearbyint uses the current rounding mode, which this program never changes from
  // round-to-nearest-even.
  return std::nearbyint(value);
}

// Halves go away from zero: -2.5 becomes -3.
double roundHalfAway(double value) { return std::round(value); }

float roundHalfAway(float value) { return std::round(value); }

std::int32_t saturateToInt(double value) {
  if (std::isnan(value)) return 0;
  // The bounds are tested in double before the cast, since casting an out-of-range double to int32
  // is undefined.
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// For example, 2.5 gives 2, 3.5 gives 4, and 1e12 gives INT32_MAX.
std::int32_t roundHalfEvenToInt(double value) { return saturateToInt(roundHalfEven(value)); }

}  // namespace wobble
