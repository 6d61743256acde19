#include "synth/dtmf_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace wobble {
namespace {

struct KeyCase {
  const char* name;
  char key;
  int lowHz;
  int highHz;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The ITU-T Q.23 keypad: the row picks the low tone, the column the high tone.
//          1209  1336  1477  1633
//    697     1     2     3     A
//    770     4     5     6     B
//    852     7     8     9     C
//    941     *     0     #     D
const KeyCase kKeys[] = {
    {"Key1", '1', 697, 1209},      {"Key2", '2', 697, 1336},      {"Key3", '3', 697, 1477},
    {"KeyA", 'A', 697, 1633},      {"Key4", '4', 770, 1209},      {"Key5", '5', 770, 1336},
    {"Key6", '6', 770, 1477},      {"KeyB", 'B', 770, 1633},      {"Key7", '7', 852, 1209},
    {"Key8", '8', 852, 1336},      {"Key9", '9', 852, 1477},      {"KeyC", 'C', 852, 1633},
    {"KeyStar", '*', 941, 1209},   {"Key0", '0', 941, 1336},      {"KeyHash", '#', 941, 1477},
    {"KeyD", 'D', 941, 1633},      {"KeyLowerA", 'a', 697, 1633}, {"KeyLowerB", 'b', 770, 1633},
    {"KeyLowerC", 'c', 852, 1633}, {"KeyLowerD", 'd', 941, 1633},
};

class DtmfKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DtmfKeyTest, GivesTheKeypadPair) {
  const KeyCase& c = GetParam();
  const auto pair = dtmfPair(c.key);
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->lowHz, c.lowHz);
  EXPECT_EQ(pair->highHz, c.highHz);
  EXPECT_FALSE(isDtmfGap(c.key));
}

INSTANTIATE_TEST_SUITE_P(Keypad, DtmfKeyTest, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// Characters that are no key: the three gap characters, and the characters a wrong table
// would most likely take for keys. None has a pair; only the gaps are gaps.
struct OtherCharacterCase {
  const char* name;
  std::string characters;
  bool gap;
};

void PrintTo(const OtherCharacterCase& c, std::ostream* os) { *os << c.name; }

class DtmfOtherCharacterTest : public ::testing::TestWithParam<OtherCharacterCase> {};

TEST_P(DtmfOtherCharacterTest, HasNoPair) {
  const OtherCharacterCase& c = GetParam();
  for (char ch : c.characters) {
    EXPECT_FALSE(dtmfPair(ch).has_value()) << "code " << static_cast<int>(ch);
    EXPECT_EQ(isDtmfGap(ch), c.gap) << "code " << static_cast<int>(ch);
  }
}

INSTANTIATE_TEST_SUITE_P(NotKeys, DtmfOtherCharacterTest,
                         ::testing::Values(OtherCharacterCase{"Gaps", " -.", true},
                                           OtherCharacterCase{"OtherSeparators", "_,\t+/", false},
                                           OtherCharacterCase{"LettersAfterD", "EeXx", false},
                                           // The neighbours of '*', '#' and the digits in ASCII.
                                           OtherCharacterCase{"NeighboursOfKeys", "@`)+\"$/:", false},
                                           OtherCharacterCase{"NulByte", std::string(1, '\0'), false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
