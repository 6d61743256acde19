// Recipe files keep their bytes: a file is read as UTF-8 when all of it is valid UTF-8,
// else as Latin-1, and written back in the encoding it came in while the text fits it.
// Expected bytes are worked out by hand (Latin-1 byte E9 is U+00E9, C3 A9 in UTF-8).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "recipe/recipe_file.h"

namespace wobble {
namespace {

struct DecodeCase {
  const char* name;
  std::string fileBytes;
  std::string text;
  TextEncoding encoding;
};
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeRecipeBytes : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeRecipeBytes, Utf8AsItIsElseLatin1) {
  const DecodedRecipe decoded = decodeRecipeBytes(GetParam().fileBytes);
  EXPECT_EQ(decoded.text, GetParam().text);
  EXPECT_EQ(decoded.encoding, GetParam().encoding);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, DecodeRecipeBytes, testing::Values(
    DecodeCase{"Empty", "", "", TextEncoding::Utf8},
    DecodeCase{"Ascii", "Style saw\nAdd", "Style saw\nAdd", TextEncoding::Utf8},
    DecodeCase{"Utf8", "Style caf\xc3\xa9 \xe2\x82\xac", "Style caf\xc3\xa9 \xe2\x82\xac", TextEncoding::Utf8},
    DecodeCase{"NulIsUtf8", std::string("a\0b", 3), std::string("a\0b", 3), TextEncoding::Utf8},
    DecodeCase{"Latin1", "Style caf\xe9", "Style caf\xc3\xa9", TextEncoding::Latin1},
    DecodeCase{"Latin1Ends", "\x80\xa0\xff", "\xc2\x80\xc2\xa0\xc3\xbf", TextEncoding::Latin1},
    // One byte that is not UTF-8 makes the whole file Latin-1, the UTF-8-looking pair too.
    DecodeCase{"MixedIsLatin1", "\xc3\xa9 \xe9", "\xc3\x83\xc2\xa9 \xc3\xa9", TextEncoding::Latin1},
    DecodeCase{"SurrogateIsLatin1", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80", TextEncoding::Latin1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct EncodeCase {
  const char* name;
  std::string text;
  TextEncoding preferred;
  std::string fileBytes;
  TextEncoding encoding;
};
void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

class EncodeRecipeText : public testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeRecipeText, Latin1WhileEveryCharacterFits) {
  const EncodedRecipe encoded = encodeRecipeText(GetParam().text, GetParam().preferred);
  EXPECT_EQ(encoded.bytes, GetParam().fileBytes);
  EXPECT_EQ(encoded.encoding, GetParam().encoding);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, EncodeRecipeText, testing::Values(
    EncodeCase{"Utf8StaysUtf8", "caf\xc3\xa9", TextEncoding::Utf8, "caf\xc3\xa9", TextEncoding::Utf8},
    EncodeCase{"Latin1FileStaysLatin1", "caf\xc3\xa9", TextEncoding::Latin1, "caf\xe9", TextEncoding::Latin1},
    EncodeCase{"AsciiInLatin1", "Add", TextEncoding::Latin1, "Add", TextEncoding::Latin1},
    EncodeCase{"HighestLatin1", "\xc3\xbf\xc2\x80", TextEncoding::Latin1, "\xff\x80", TextEncoding::Latin1},
    // A character Latin-1 has no byte for makes the whole file UTF-8.
    EncodeCase{"EuroMakesUtf8", "caf\xc3\xa9 \xe2\x82\xac", TextEncoding::Latin1, "caf\xc3\xa9 \xe2\x82\xac",
               TextEncoding::Utf8},
    EncodeCase{"FirstBeyondLatin1", "\xc3\xa9\xc4\x80", TextEncoding::Latin1, "\xc3\xa9\xc4\x80", TextEncoding::Utf8},
    EncodeCase{"EmojiMakesUtf8", "\xf0\x9f\x8e\xb5", TextEncoding::Latin1, "\xf0\x9f\x8e\xb5", TextEncoding::Utf8}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Saving what was loaded gives every byte back: all single bytes and all pairs of bytes
// (line breaks are the line-splitting's business and not in these files).
TEST(RecipeEncoding, EveryOneAndTwoByteFileSurvivesLoadAndSave) {
  const auto check = [](const std::string& file) {
    const DecodedRecipe decoded = decodeRecipeBytes(file);
    const EncodedRecipe encoded = encodeRecipeText(decoded.text, decoded.encoding);
    return encoded.bytes == file && encoded.encoding == decoded.encoding;
  };
  for (int first = 0; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    ASSERT_TRUE(check(one)) << first;
    for (int second = 0; second < 256; ++second) {
      ASSERT_TRUE(check(one + static_cast<char>(second))) << first << ' ' << second;
    }
  }
}

TEST(RecipeEncoding, EveryByteOfALatin1FileSurvives) {
  std::string file;
  for (int byte = 0; byte < 256; ++byte) file += static_cast<char>(byte);
  const DecodedRecipe decoded = decodeRecipeBytes(file);
  EXPECT_EQ(decoded.encoding, TextEncoding::Latin1);
  // 128 ASCII bytes, then 128 characters of two bytes each in UTF-8.
  EXPECT_EQ(decoded.text.size(), 128u + 2u * 128u);
  const EncodedRecipe encoded = encodeRecipeText(decoded.text, decoded.encoding);
  EXPECT_EQ(encoded.encoding, TextEncoding::Latin1);
  EXPECT_TRUE(encoded.bytes == file);
}

}  // namespace
}  // namespace wobble
