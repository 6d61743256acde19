/*
 * Tests the helpers that turn text into numbers and numbers into text. readLeadingNumber and
 * readLeadingInteger read only the numeric start of a string: text that cannot be parsed gives
 * zero, and values out of range saturate. formatFixed must print a point and a fixed count of
 * decimals whatever the global locale is. The rounding helpers are checked for both half-to-even
 * and half-away-from-zero. Each table case carries a name that becomes the generated test name.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <locale>
#include <ostream>
#include <string>

namespace wobble {
namespace {

// The name must be unique and made only of letters, digits and underscores, because the suite's
// name generator uses it as the test name.
struct NumberCase {
  const char* name;
  std::string text;
  float expected;
};

// Lets gtest print only the case name in failure messages, rather than a byte dump of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class ReadLeadingNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ReadLeadingNumber, ReadsTheLeadingNumberOnly) {
  // EXPECT_FLOAT_EQ allows a difference of a few ULPs, so an expected value such as 440.7f need
  // not match bit for bit.
  EXPECT_FLOAT_EQ(readLeadingNumber(GetParam().text), GetParam().expected);
}

// Worked cases: "1,5" gives 1 because the comma ends the number. "3e" gives 3 because an exponent
// without digits is not taken. "1e39" is above FLT_MAX (about 3.4e38), so it saturates. A point,
// 400 zeros and a 1 is about 1e-401, so it becomes 0, while the same digits with e999 reach about
// 1e598, which gives FLT_MAX. The mantissa's digit count and the exponent must therefore be judged
// together.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadLeadingNumber,
    testing::Values(NumberCase{"Plain", "440", 440.0f}, NumberCase{"Fraction", "440.7", 440.7f},
                    NumberCase{"LeadingPoint", ".5", 0.5f}, NumberCase{"TrailingPoint", "5.", 5.0f},
                    NumberCase{"TrailingText", "2.5 Sec", 2.5f}, NumberCase{"Negative", "-5", -5.0f},
                    NumberCase{"PlusSign", "+7", 7.0f}, NumberCase{"LeadingBlanks", " \t 12", 12.0f},
                    NumberCase{"Exponent", "1e3", 1000.0f}, NumberCase{"DanglingExponent", "3e", 3.0f},
                    NumberCase{"CommaIsNotAPoint", "1,5", 1.0f}, NumberCase{"Empty", "", 0.0f},
                    NumberCase{"Letters", "abc", 0.0f}, NumberCase{"NanIsText", "nan", 0.0f},
                    NumberCase{"InfIsText", "inf", 0.0f}, NumberCase{"LonePoint", ".", 0.0f},
                    NumberCase{"LoneSign", "-", 0.0f},
                    NumberCase{"NonAscii",
                               "\xC3\xA9"
                               "5",
                               0.0f},
                    NumberCase{"HugeSaturates", "1e999", FLT_MAX},
                    NumberCase{"HugeNegativeSaturates", "-1e999", -FLT_MAX}, NumberCase{"BeyondFloat", "1e39", FLT_MAX},
                    NumberCase{"TinyIsZero", "1e-999", 0.0f},
                    NumberCase{"TinyFractionIsZero", "0." + std::string(400, '0') + "1", 0.0f},
                    NumberCase{"LongFractionHugeExponent", "0." + std::string(400, '0') + "1e999", FLT_MAX},
                    NumberCase{"HugeMantissaTinyExponent", "1" + std::string(400, '0') + "e-999", 0.0f},
                    NumberCase{"TenThousandDigits", std::string(10000, '9'), FLT_MAX}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

// A process locale with a decimal comma must not change how control texts are read or
// printed (Qt sets the process locale from the user's environment).
struct CommaDecimal : std::numpunct<char> {
  // A facet whose decimal point is a comma, used to imitate such a process locale.
  char do_decimal_point() const override { return ','; }
};

TEST(NumberTextLocale, UsesThePointWhateverTheLocale) {
  // std::locale::global returns the previous locale so it can be restored. The locale takes
  // ownership of the new facet.
  const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  EXPECT_FLOAT_EQ(readLeadingNumber("0.25"), 0.25f);
  // Shows that the comma is not accepted as a point, even though the global locale says it is.
  EXPECT_FLOAT_EQ(readLeadingNumber("0,25"), 0.0f);
  EXPECT_EQ(formatFixed(0.25, 2), "0.25");
  // The checks above are EXPECTs, not ASSERTs, so this restore always runs and later tests see the
  // saved locale.
  std::locale::global(saved);
}

struct IntegerCase {
  const char* name;
  std::string text;
  std::int32_t expected;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class ReadLeadingInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(ReadLeadingInteger, ReadsSignAndDigitsUpToTheFirstOtherCharacter) {
  EXPECT_EQ(readLeadingInteger(GetParam().text), GetParam().expected);
}

// "15.9" gives 15, so the fraction is cut, not rounded. "1e9" gives 1 because the reader stops at
// the 'e'. The minimum is written as -2147483647 - 1 because 2147483648 does not fit in an int
// literal.
INSTANTIATE_TEST_SUITE_P(Texts, ReadLeadingInteger,
                         testing::Values(IntegerCase{"Plain", "35", 35}, IntegerCase{"FractionCut", "15.9", 15},
                                         IntegerCase{"Negative", "-5", -5}, IntegerCase{"LeadingBlanks", "\t 20", 20},
                                         IntegerCase{"Letters", "abc", 0}, IntegerCase{"Empty", "", 0},
                                         IntegerCase{"ExponentIsText", "1e9", 1},
                                         IntegerCase{"Saturates", "99999999999", 2147483647},
                                         IntegerCase{"SaturatesNegative", "-99999999999", -2147483647 - 1},
                                         IntegerCase{"TenThousandDigits", std::string(10000, '7'), 2147483647}),
                         [](const testing::TestParamInfo<IntegerCase>& info) { return info.param.name; });

TEST(FormatFixed, PrintsAFixedCountOfDecimals) {
  EXPECT_EQ(formatFixed(1.0, 1), "1.0");
  // 0.3f widens to about 0.3000000119, which still prints as 0.30 at two decimals.
  EXPECT_EQ(formatFixed(0.3f, 2), "0.30");
  // The eleventh decimal is a 9, so ...0839 rounds up to ...084.
  EXPECT_EQ(formatFixed(8.5941043083900226, 10), "8.5941043084");
  EXPECT_EQ(formatFixed(880.0, 4), "880.0000");
  EXPECT_EQ(formatFixed(-2.5, 0), "-2");  // exact halves print to even, as printf does
  // 1e300 prints as 301 integer digits, a point and one decimal, which is 303 characters, so no
  // exponent form is allowed.
  EXPECT_EQ(formatFixed(1e300, 1).size(), 303u);
}

TEST(Rounding, HalvesGoToEvenOrAwayFromZero) {
  struct Case {
    double value, even, away;
  };
  // 1102.5 shows the two rules part: it goes to 1102 by even and to 1103 away from zero. 2.4999 is
  // not a half, so both rules give 2.
  for (const Case c : {Case{0.5, 0, 1}, Case{1.5, 2, 2}, Case{2.5, 2, 3}, Case{-2.5, -2, -3}, Case{2.4999, 2, 2},
                       Case{551.3, 551, 551}, Case{1102.5, 1102, 1103}}) {
    EXPECT_EQ(roundHalfEven(c.value), c.even) << c.value;
    EXPECT_EQ(roundHalfAway(c.value), c.away) << c.value;
  }
}

// The float form rounds in one step: 0.49999997 (the float just under a half) would reach
// 1 if a half were added in float first, and 8388609 (odd, above 2^23 floats are whole)
// would become 8388610.
TEST(Rounding, FloatHalvesGoAwayFromZeroInOneStep) {
  struct Case {
    float value, away;
  };
  // EXPECT_EQ treats -0.0f and 0.0f as equal, so the sign of the zero is not checked here.
  for (const Case c : {Case{2.5f, 3.0f}, Case{-2.5f, -3.0f}, Case{440.5f, 441.0f}, Case{0.49999997f, 0.0f},
                       Case{-0.49999997f, -0.0f}, Case{8388609.0f, 8388609.0f}}) {
    EXPECT_EQ(roundHalfAway(c.value), c.away) << c.value;
  }
}

TEST(Rounding, ConversionToIntSaturatesAndMapsNanToZero) {
  // 1e20 is far above INT32_MAX, so the result saturates. -3.5 goes to -4, the even neighbour.
  EXPECT_EQ(roundHalfEvenToInt(1e20), 2147483647);
  EXPECT_EQ(roundHalfEvenToInt(-1e20), -2147483647 - 1);
  EXPECT_EQ(roundHalfEvenToInt(std::nan("")), 0);
  EXPECT_EQ(roundHalfEvenToInt(-3.5), -4);
}

}  // namespace
}  // namespace wobble
