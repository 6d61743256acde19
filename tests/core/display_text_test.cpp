// User text quoted in messages: what stays as it is and what is spelled out as \xHH.

#include "core/display_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wobble {
namespace {

struct DisplayCase {
  const char* name;
  std::string text;
  std::string shown;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class EscapeForDisplay : public testing::TestWithParam<DisplayCase> {};

TEST_P(EscapeForDisplay, KeepsPrintableUtf8AndSpellsOutTheRest) {
  EXPECT_EQ(escapeForDisplay(GetParam().text), GetParam().shown);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, EscapeForDisplay, testing::Values(
    DisplayCase{"PlainAscii", "frequency 440", "frequency 440"},
    DisplayCase{"Empty", "", ""},
    DisplayCase{"BackslashKept", "a\\b", "a\\b"},
    DisplayCase{"Escape", "a\x1b[2Jb", "a\\x1b[2Jb"},
    DisplayCase{"Nul", std::string("a\0b", 3), "a\\x00b"},
    DisplayCase{"Delete", "a\x7f", "a\\x7f"},
    DisplayCase{"Tab", "frequency\t440", "frequency\\x09440"},
    DisplayCase{"BellAndBackspace", "\x07\x08", "\\x07\\x08"},
    // C1 controls are valid UTF-8 but still drive a terminal: CSI is U+009B.
    DisplayCase{"C1ControlAsUtf8", "\xc2\x9b" "31m", "\\xc2\\x9b31m"},
    DisplayCase{"FirstC1", "\xc2\x80", "\\xc2\\x80"},
    DisplayCase{"NoBreakSpaceJustPastC1Kept", "\xc2\xa0", "\xc2\xa0"},
    DisplayCase{"LoneLatin1Byte", "caf\xe9", "caf\\xe9"},
    DisplayCase{"LoneC1Byte", "\x9b" "31m", "\\x9b31m"},
    DisplayCase{"StrayContinuationByte", "\x80z", "\\x80z"},
    // Each byte of a broken sequence on its own; what follows it is read afresh.
    DisplayCase{"TruncatedAtEnd", "a\xe2\x82", "a\\xe2\\x82"},
    DisplayCase{"TruncatedBeforeAscii", "\xe2\x82z", "\\xe2\\x82z"},
    DisplayCase{"TruncatedBeforeValid", "\xe2\x82\xc3\xa9", "\\xe2\\x82\xc3\xa9"},
    DisplayCase{"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
    DisplayCase{"OverlongThreeBytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
    DisplayCase{"OverlongFourBytes", "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf"},
    DisplayCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    DisplayCase{"BeyondU10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    DisplayCase{"NeverALeadByte", "\xf5\xff", "\\xf5\\xff"},
    DisplayCase{"EAcute", "caf\xc3\xa9", "caf\xc3\xa9"},
    DisplayCase{"Euro", "\xe2\x82\xac" "5", "\xe2\x82\xac" "5"},
    DisplayCase{"LastBmpBeforeSurrogates", "\xed\x9f\xbf", "\xed\x9f\xbf"},
    DisplayCase{"FourByteEmoji", "\xf0\x9f\x8e\xb5", "\xf0\x9f\x8e\xb5"},
    DisplayCase{"HighestCodePoint", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace wobble
