// The UTF-8 rules the program checks text with, over every code point.

#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace wobble {
namespace {

// Every scalar value encodes to its 1 to 4 bytes and reads back whole; the surrogates,
// which UTF-8 may not carry, are refused in the same three-byte form.
TEST(Utf8, EveryCodePointReadsBackAndSurrogatesAreRefused) {
  for (char32_t value = 0; value <= 0x10FFFF; ++value) {
    std::string bytes;
    appendUtf8(bytes, value);
    const std::size_t expectedLength = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
    ASSERT_EQ(bytes.size(), expectedLength) << std::hex << static_cast<unsigned>(value);
    char32_t read = 0xFFFFFFFF;
    const std::size_t length = utf8SequenceAt(bytes, 0, read);
    const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (surrogate) {
      ASSERT_EQ(length, 0u) << std::hex << static_cast<unsigned>(value);
      ASSERT_FALSE(isValidUtf8(bytes)) << std::hex << static_cast<unsigned>(value);
    } else {
      ASSERT_EQ(length, expectedLength) << std::hex << static_cast<unsigned>(value);
      ASSERT_EQ(read, value);
      ASSERT_TRUE(isValidUtf8(bytes)) << std::hex << static_cast<unsigned>(value);
    }
  }
}

// Every two-byte form whose value fits in one byte, and every three- and four-byte form
// whose value fits in fewer, is an overlong and refused.
TEST(Utf8, OverlongFormsAreRefused) {
  for (unsigned lead = 0xC0; lead <= 0xC1; ++lead) {
    for (unsigned next = 0x80; next <= 0xBF; ++next) {
      const std::string bytes = {static_cast<char>(lead), static_cast<char>(next)};
      EXPECT_FALSE(isValidUtf8(bytes)) << std::hex << lead << ' ' << next;
    }
  }
  for (unsigned next = 0x80; next <= 0x9F; ++next) {
    EXPECT_FALSE(isValidUtf8(std::string{'\xe0', static_cast<char>(next), '\x80'})) << std::hex << next;
  }
  for (unsigned next = 0x80; next <= 0x8F; ++next) {
    EXPECT_FALSE(isValidUtf8(std::string{'\xf0', static_cast<char>(next), '\x80', '\x80'})) << std::hex << next;
  }
}

TEST(Utf8, TextValidOnlyWhenEverySequenceIs) {
  EXPECT_TRUE(isValidUtf8(""));
  EXPECT_TRUE(isValidUtf8("Style caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5"));
  EXPECT_TRUE(isValidUtf8(std::string("a\0b", 3)));
  EXPECT_FALSE(isValidUtf8("Style caf\xe9"));
  EXPECT_FALSE(isValidUtf8("ok \xc3"));           // cut off at the end
  EXPECT_FALSE(isValidUtf8("ok \xe2\x82 more"));  // cut off inside
  EXPECT_FALSE(isValidUtf8("\xbf"));
  EXPECT_FALSE(isValidUtf8("\xf8\x88\x80\x80\x80"));  // the old five-byte form
}

}  // namespace
}  // namespace wobble
