/*
 * Checks that fileFormatOfName reads the format only from the extension of a path's last part, in
 * any case, while fileFormatNamed takes only the exact lower-case words that fileFormatWords
 * lists.
 */
#include "audio/file_format.h"

#include <gtest/gtest.h>

namespace wobble {
namespace {

struct NameCase {
  const char* path;
  // std::nullopt means the name must yield no format.
  std::optional<FileFormat> format;
};

TEST(FileFormatOfName, TheExtensionOfTheLastPartInAnyCase) {
  const NameCase cases[] = {
      {"beep.wav", FileFormat::wav},
      {"beep.flac", FileFormat::flac},
      {"/tmp/Beep.OGG", FileFormat::oggVorbis},
      {"beep.Opus", FileFormat::opus},
      {"my.sound.mp3", FileFormat::mp3},
      {"beep", std::nullopt},
      {"beep.aiff", std::nullopt},
      {"beep.flac.bak", std::nullopt},
      {"sounds.flac/beep", std::nullopt},  // a folder's extension is not the file's
      {".ogg", std::nullopt},              // a hidden file named ".ogg" has no extension
      {"beep.", std::nullopt},
      {"-", std::nullopt},
  };
  // Streaming the path into the failure message names the failing row.
  for (const NameCase& c : cases) EXPECT_EQ(fileFormatOfName(c.path), c.format) << c.path;
}

TEST(FileFormatNamed, TakesTheFormatWordsOnly) {
  EXPECT_EQ(fileFormatNamed("ogg"), FileFormat::oggVorbis);
  EXPECT_EQ(fileFormatNamed("mp3"), FileFormat::mp3);
  // "vorbis" is refused although "ogg" maps to oggVorbis.
  EXPECT_EQ(fileFormatNamed("vorbis"), std::nullopt);
  EXPECT_EQ(fileFormatNamed(".flac"), std::nullopt);
  EXPECT_EQ(fileFormatNamed("FLAC"), std::nullopt);
  // The first separator joins every pair but the last, which gets the second.
  EXPECT_EQ(fileFormatWords(", ", " or "), "wav, flac, ogg, opus or mp3");
}

}  // namespace
}  // namespace wobble
