/*
 * Tests turning an AudioBuffer into WAV bytes: wavFileBytes builds the image in memory, and
 * writeWavFile puts it on disk and reports ok or an error. A ramp written straight into the buffer
 * gives known content, which is checked byte by byte or read back with libsndfile. Buffers whose
 * block is absent or inconsistent must give an empty image, and writing them must leave the target
 * path and the folder as they were.
 */
#include "audio/wav_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "audio/pcm16.h"
#include "core/little_endian.h"
#include "support/sndfile_reader.h"
#include "support/temp_folder.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder. temp_ is declared before folder_, so it is built first
// and folder_ can take its path.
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
      // The product wraps to 8 bits: at i = 7, 259 is stored as 3.
      b.samples()[i] = static_cast<std::uint8_t>(i * 37);
    } else {
      // The arithmetic is unsigned and wraps, and the cast keeps the low 16 bits. At i = 0, the
      // value 2^32 − 30000 becomes −30000; at i = 100, 69700 becomes 4164.
      storePcm16(b.samples() + 2 * i, static_cast<std::int16_t>(i * 997 - 30000));
    }
  }
  // The data size is set only after filling, so a header written afterwards counts exactly these
  // bytes. The count is in bytes, so a stereo buffer fills both channels' samples.
  b.setDataSize(bytes);
}

// Twenty seconds of mono 8-bit at 5513/s is 110260 bytes of room, so the buffer's own RIFF size is
// 36 + 110260. The file image must state 551 instead.
TEST_F(WavFileTest, HeaderStatesTheContentNotTheRoom) {
  AudioBuffer b = allocateSingleBuffer(20.0f, 1, 1, 5513);
  fillRamp(b, 551);  // odd: no pad byte is written
  const auto bytes = wavFileBytes(b);
  ASSERT_EQ(bytes.size(), 44u + 551u);
  EXPECT_EQ(readLe32(bytes.data() + 4), 36u + 551u);
  EXPECT_EQ(readLe32(bytes.data() + 40), 551u);
  // Bytes 8 to 39 hold the WAVE id and the fmt chunk, and they are copied from the buffer
  // unchanged.
  EXPECT_EQ(std::memcmp(bytes.data() + 8, b.block() + 8, 32), 0);  // format fields as the buffer holds them
  EXPECT_EQ(b.riffSize(), 110296u);                                // the buffer keeps its own RIFF size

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
  // The size is frames times frameSize, so stereo cases get 2000 samples.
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
    // Unsigned 8-bit PCM holds silence at 128, so the expected value is recentred before it is
    // compared with what libsndfile read.
    const int expected =
        c.bytesPerSample == 1 ? static_cast<int>(b.samples()[i]) - 128 : loadPcm16(b.samples() + 2 * i);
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
  // 20 s of mono 16-bit at 22050/s is 441000 frames, or 882000 bytes.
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
  // A buffer with no block gives no image at all, not even a header.
  EXPECT_TRUE(wavFileBytes(AudioBuffer()).empty());
}

// A buffer made from a valid one's block, with `change` applied to a copy of the block.
template <class Change>
AudioBuffer changedBuffer(Change change) {
  AudioBuffer valid = allocateSingleBuffer(0.01f, 1, 2, 11025);  // 220 bytes of room
  fillRamp(valid, 100);
  // A copy of the block is changed, so the valid buffer itself is left as it was.
  AudioBuffer::Block block(valid.block(), valid.block() + valid.blockSize());
  change(block);
  return AudioBuffer(std::move(block));
}

AudioBuffer absentBuffer() { return AudioBuffer(); }
AudioBuffer riffIdOverwritten() {
  return changedBuffer([](AudioBuffer::Block& block) { block[0] = 'X'; });
}
AudioBuffer zeroChannels() {
  return changedBuffer([](AudioBuffer::Block& block) { writeLe16(block.data() + 22, 0); });
}
AudioBuffer byteRateOfAnotherRate() {
  // 44100 bytes a second fits 22050/s mono 16-bit, not this buffer's 11025/s.
  return changedBuffer([](AudioBuffer::Block& block) { writeLe32(block.data() + 28, 2 * 22050); });
}
// The header is intact, but the block ends before the data it states.
AudioBuffer dataPastTheBlock() {
  // The header still states 100 data bytes, but only 50 follow it.
  return changedBuffer([](AudioBuffer::Block& block) { block.resize(44 + 50); });
}

struct UnsavableCase {
  const char* name;
  AudioBuffer (*make)();
};

void PrintTo(const UnsavableCase& c, std::ostream* os) { *os << c.name; }

class UnsavableBuffer : public WavFileTest, public testing::WithParamInterface<UnsavableCase> {};

TEST_P(UnsavableBuffer, IsAnErrorAndLeavesTheTargetAlone) {
  const AudioBuffer b = GetParam().make();
  EXPECT_TRUE(wavFileBytes(b).empty());

  const auto existing = folder_ / "existing.wav";
  const std::vector<std::uint8_t> old{'o', 'l', 'd'};
  // The target is filled with "old" first, so a partial or truncating write would show in its
  // content.
  std::ofstream(existing, std::ios::binary).write("old", 3);
  const FileWriteResult overwrite = writeWavFile(b, existing.string());
  EXPECT_FALSE(overwrite.ok);
  EXPECT_FALSE(overwrite.error.empty());
  EXPECT_EQ(read(existing), old);

  const auto fresh = folder_ / "new.wav";
  EXPECT_FALSE(writeWavFile(b, fresh.string()).ok);
  EXPECT_FALSE(fs::exists(fresh));
  // existing.wav is the folder's only entry, so any temporary file written and not removed would
  // raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);  // no temporary left
}

INSTANTIATE_TEST_SUITE_P(Buffers, UnsavableBuffer,
                         testing::Values(UnsavableCase{"Absent", absentBuffer},
                                         UnsavableCase{"RiffIdOverwritten", riffIdOverwritten},
                                         UnsavableCase{"ZeroChannels", zeroChannels},
                                         UnsavableCase{"ByteRateOfAnotherRate", byteRateOfAnotherRate},
                                         UnsavableCase{"DataPastTheBlock", dataPastTheBlock}),
                         [](const testing::TestParamInfo<UnsavableCase>& info) { return info.param.name; });

}  // namespace
}  // namespace wobble
