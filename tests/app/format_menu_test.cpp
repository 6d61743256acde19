/*
 * Tests the output-format helpers. Each command id from 0 to 8, applied to a default OutputFormat,
 * changes one field and names that field's status slot and text. Any other id gives no format,
 * field -1 and an empty text. Start-up texts are built from a format's own values, and sample
 * rates are looked up by the text users type.
 */
#include "app/format_menu.h"

#include <gtest/gtest.h>

#include <optional>

namespace wobble {
namespace {

struct CommandCase {
  int id;
  // The resolution is held as 1 for 8 bits or 2 for 16 bits.
  OutputFormat expected;  // from the start-up format mono, 16 bits, 44100
  int field;
  const char* status;
};

TEST(FormatCommands, EachSetsOneFieldAndItsStatusText) {
  // Channel and resolution texts are padded to equal length, for example "mono  " against
  // "stereo". Rate 5512.5 is stored rounded to 5513.
  const CommandCase cases[] = {
      {0, {1, 2, 44100}, 0, "Channels: mono  "},    {1, {2, 2, 44100}, 0, "Channels: stereo"},
      {2, {1, 1, 44100}, 1, "Resolution: 8 bits "}, {3, {1, 2, 44100}, 1, "Resolution: 16 bits"},
      {4, {1, 2, 5513}, 2, "Sample rate: 5512.5"},  {5, {1, 2, 11025}, 2, "Sample rate: 11025"},
      {6, {1, 2, 22050}, 2, "Sample rate: 22050"},  {7, {1, 2, 44100}, 2, "Sample rate: 44100"},
      {8, {1, 2, 48000}, 2, "Sample rate: 48000"},
  };
  for (const CommandCase& c : cases) {
    // Each case starts from the default, so the field the command sets is the only one that
    // differs.
    const std::optional<OutputFormat> format = formatAfterCommand(OutputFormat{}, c.id);
    ASSERT_TRUE(format.has_value()) << c.id;
    EXPECT_EQ(*format, c.expected) << c.id;
    EXPECT_EQ(formatCommandStatusField(c.id), c.field) << c.id;
    EXPECT_EQ(formatCommandStatusText(c.id), c.status) << c.id;
  }
}

TEST(FormatCommands, OtherIdsChangeNothing) {
  for (int id : {-1, 9, 15, 30}) {
    EXPECT_FALSE(formatAfterCommand(OutputFormat{}, id).has_value());
    EXPECT_EQ(formatCommandStatusField(id), -1);
    EXPECT_EQ(formatCommandStatusText(id), "");
  }
}

TEST(StartupStatusTexts, HaveNoTrailingBlanks) {
  const OutputFormat start;
  EXPECT_EQ(startupChannelsText(start), "Channels: mono");
  EXPECT_EQ(startupResolutionText(start), "Resolution: 16 bits");
  EXPECT_EQ(startupSampleRateText(start), "Sample rate: 44100");
  // The start-up rate text shows the stored 5513, not the command's "5512.5".
  const OutputFormat other{2, 1, 5513};
  EXPECT_EQ(startupChannelsText(other), "Channels: stereo");
  EXPECT_EQ(startupResolutionText(other), "Resolution: 8 bits");
  EXPECT_EQ(startupSampleRateText(other), "Sample rate: 5513");
}

// The rates as users type them on the command line.
TEST(SampleRates, AreFoundByTheirTextOrRate) {
  const struct {
    const char* text;
    int rate;  // 0: not a rate
  } cases[] = {{"5512.5", 5513}, {"5513", 5513}, {"11025", 11025}, {"48000", 48000},
               {"5512", 0},      {"44100.0", 0}, {"", 0},          {"96000", 0}};
  for (const auto& c : cases) {
    const SampleRateChoice* choice = findSampleRate(c.text);
    // A null result counts as 0, so both near misses and blanks expect no match.
    EXPECT_EQ(choice == nullptr ? 0 : choice->rate, c.rate) << c.text;
  }
  // The rates are joined in table order, with the last separator before the final entry.
  EXPECT_EQ(sampleRateTexts(", ", " or "), "5512.5, 11025, 22050, 44100 or 48000");
}

}  // namespace
}  // namespace wobble
