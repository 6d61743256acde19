#include "audio/wav_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "core/little_endian.h"
#include "support/sndfile_reader.h"
#include "support/temp_folder.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

class WavFileTest : public testing::Test {
 protected:
  static std::vector<std::uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  test::TempFolder temp_;
  const fs::path folder_ = temp_.path();
};

// A known signal written straight into the buffer: a ramp through the sample range.
void fillRamp(AudioBuffer& b, std::uint32_t bytes) {
  const int width = b.bytesPerSample();
  for (std::uint32_t i = 0; i < bytes / static_cast<std::uint32_t>(width); ++i) {
    if (width == 1) {
      b.samples()[i] = static_cast<std::uint8_t>(i * 37);
    } else {
      writeLe16(b.samples() + 2 * i, static_cast<std::uint16_t>(static_cast<std::int16_t>(i * 997 - 30000)));
    }
  }
  b.setDataSize(bytes);
}

TEST_F(WavFileTest, HeaderStatesTheContentNotTheRoom) {
  AudioBuffer b = allocateSingleBuffer(20.0f, 1, 1, 5513);
  fillRamp(b, 551);  // odd: no pad byte is written
  const auto bytes = wavFileBytes(b);
  ASSERT_EQ(bytes.size(), 44u + 551u);
  EXPECT_EQ(readLe32(bytes.data() + 4), 36u + 551u);
  EXPECT_EQ(readLe32(bytes.data() + 40), 551u);
  EXPECT_EQ(std::memcmp(bytes.data() + 8, b.block() + 8, 32), 0);  // format fields as the buffer holds them
  EXPECT_EQ(b.riffSize(), 110296u);  // the buffer keeps its own RIFF size

  const auto path = folder_ / "odd.wav";
  ASSERT_TRUE(writeWavFile(b, path.string()).ok);
  EXPECT_EQ(read(path), bytes);
}

struct FormatCase {
  const char* name;
  int channels, bytesPerSample, rate;
  int sndfileSubtype;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class WavFileFormats : public WavFileTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(WavFileFormats, LibsndfileReadsTheFormatAndSamplesBack) {
  const FormatCase& c = GetParam();
  AudioBuffer b = allocateSingleBuffer(20.0f, c.channels, c.bytesPerSample, c.rate);
  const std::uint32_t frames = 1000;
  fillRamp(b, frames * static_cast<std::uint32_t>(b.frameSize()));
  const auto path = folder_ / "tone.wav";
  ASSERT_TRUE(writeWavFile(b, path.string()).ok);

  const test::SndfileContent content = test::readWithSndfile(path.string());
  ASSERT_TRUE(content.opened);
  EXPECT_EQ(content.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
  EXPECT_EQ(content.format & SF_FORMAT_SUBMASK, c.sndfileSubtype);
  EXPECT_EQ(content.channels, c.channels);
  EXPECT_EQ(content.sampleRate, c.rate);
  ASSERT_EQ(content.frames, frames);
  for (std::size_t i = 0; i < content.samples.size(); ++i) {
    const int expected = c.bytesPerSample == 1
                             ? static_cast<int>(b.samples()[i]) - 128
                             : static_cast<std::int16_t>(readLe16(b.samples() + 2 * i));
    ASSERT_EQ(content.samples[i], expected) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, WavFileFormats,
                         testing::Values(FormatCase{"Mono16At44100", 1, 2, 44100, SF_FORMAT_PCM_16},
                                         FormatCase{"Stereo16At48000", 2, 2, 48000, SF_FORMAT_PCM_16},
                                         FormatCase{"Mono8At5513", 1, 1, 5513, SF_FORMAT_PCM_U8},
                                         FormatCase{"Stereo8At11025", 2, 1, 11025, SF_FORMAT_PCM_U8}),
                         [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST_F(WavFileTest, AFullBufferIsWrittenWhole) {
  AudioBuffer b = allocateSingleBuffer(20.0f, 1, 2, 22050);
  fillRamp(b, b.capacity());
  const auto path = folder_ / "full.wav";
  ASSERT_TRUE(writeWavFile(b, path.string()).ok);
  EXPECT_EQ(fs::file_size(path), 44u + 882000u);
  const test::SndfileContent content = test::readWithSndfile(path.string());
  EXPECT_EQ(content.frames, 441000);
}

TEST_F(WavFileTest, AnEmptyBufferGivesAHeaderOnlyImage) {
  AudioBuffer b = allocateSingleBuffer(20.0f, 1, 2, 44100);
  b.setDataSize(0);
  const auto bytes = wavFileBytes(b);
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(readLe32(bytes.data() + 4), 36u);
  EXPECT_TRUE(wavFileBytes(AudioBuffer()).empty());
}

}  // namespace
}  // namespace wobble
