// Buffers saved as FLAC, Ogg Vorbis, Opus and MP3, read back by libsndfile and by the
// command-line decoders: channels, rate and length as stated, FLAC sample for sample, the
// lossy formats with the tone's pitch within 1 % and its level within 1 dB.

#include "audio/encoded_file.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/save_file.h"
#include "support/decoded_sound.h"
#include "support/run_program.h"
#include "support/sndfile_reader.h"
#include "support/tone_analysis.h"
#include "synth/synthesize_waveform.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;

constexpr float kToneHz = 440.0f;

// One second of a 440 Hz sine at 60 % amplitude.
AudioBuffer sine(int channels, int bytesPerSample, int rate) {
  AudioBuffer b = allocateSingleBuffer(20.0f, channels, bytesPerSample, rate);
  b.setDataSize(0);
  NoiseGenerator noise;
  synthesizeWaveform(&b, kToneHz, 60, 1.0f, WaveStyle::sine, ToneShape{}, noise);
  return b;
}

struct FormatCase {
  const char* name;
  FileFormat format;
  int channels;
  int bytesPerSample;
  int bufferRate;
  int fileRate;            // what the file must say: the buffer's, or what the format can hold
  int sndfileMajor;        // SF_FORMAT_* the file must be
  double soxExtraSeconds;  // how much longer the command-line decoder may make it
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const FormatCase kCases[] = {
    {"FlacMono16", FileFormat::flac, 1, 2, 44100, 44100, SF_FORMAT_FLAC, 0.0},
    {"FlacStereo8BitAtTheOddRate", FileFormat::flac, 2, 1, 5513, 5513, SF_FORMAT_FLAC, 0.0},
    {"VorbisMono", FileFormat::oggVorbis, 1, 2, 44100, 44100, SF_FORMAT_OGG, 0.0},
    {"VorbisStereoAt11025", FileFormat::oggVorbis, 2, 2, 11025, 11025, SF_FORMAT_OGG, 0.0},
    {"Vorbis8BitAtTheOddRate", FileFormat::oggVorbis, 1, 1, 5513, 5513, SF_FORMAT_OGG, 0.0},
    {"OpusMonoResampledFrom44100", FileFormat::opus, 1, 2, 44100, 48000, SF_FORMAT_OGG, 0.0},
    {"OpusStereoAt48000", FileFormat::opus, 2, 2, 48000, 48000, SF_FORMAT_OGG, 0.0},
    {"Opus8BitResampledFromTheOddRate", FileFormat::opus, 1, 1, 5513, 48000, SF_FORMAT_OGG, 0.0},
    {"Mp3Mono", FileFormat::mp3, 1, 2, 44100, 44100, SF_FORMAT_MPEG, test::mp3PaddingSeconds(44100)},
    {"Mp3StereoAt11025", FileFormat::mp3, 2, 2, 11025, 11025, SF_FORMAT_MPEG, test::mp3PaddingSeconds(11025)},
    {"Mp3ResampledFromTheOddRate", FileFormat::mp3, 2, 1, 5513, 8000, SF_FORMAT_MPEG, test::mp3PaddingSeconds(8000)},
};

class EncodedFileTest : public testing::TestWithParam<FormatCase> {
 protected:
  test::TempFolder folder;
};

TEST_P(EncodedFileTest, ReadsBackAsTheSameSound) {
  const FormatCase& c = GetParam();
  if (!canWriteFileFormat(c.format))
    GTEST_SKIP() << "the installed libsndfile cannot write " << namesOf(c.format).label;
  const AudioBuffer buffer = sine(c.channels, c.bytesPerSample, c.bufferRate);
  const std::string path = folder.file(std::string("tone") + std::string(namesOf(c.format).extension));
  const FileWriteResult written = writeAudioFile(buffer, c.format, path);
  ASSERT_TRUE(written.ok) << written.error;
  const test::DecodedSound original = test::bufferSound(buffer);

  const test::DecodedSound bySndfile = test::decodeWithSndfile(path);
  EXPECT_EQ(bySndfile.sndfileFormat & SF_FORMAT_TYPEMASK, c.sndfileMajor);
  {
    SCOPED_TRACE("libsndfile");
    test::expectSameTone(bySndfile, original, c.fileRate, 0.0, kToneHz);
  }
  {
    SCOPED_TRACE("sox / opusdec");
    test::expectSameTone(test::decodeWithCommandLineTool(path, folder.path().string()), original, c.fileRate,
                         c.soxExtraSeconds, kToneHz);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, EncodedFileTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// FLAC is lossless: every sample of the file is the buffer's, 8-bit samples as 8-bit PCM.
TEST(FlacFile, HoldsEverySampleExactly) {
  if (!canWriteFileFormat(FileFormat::flac)) GTEST_SKIP() << "the installed libsndfile cannot write FLAC";
  test::TempFolder folder;
  for (const int bytesPerSample : {1, 2}) {
    SCOPED_TRACE(bytesPerSample * 8);
    AudioBuffer buffer = allocateSingleBuffer(20.0f, 2, bytesPerSample, 22050);
    buffer.setDataSize(0);
    NoiseGenerator noise;
    // Noise uses every sample value, the extremes included.
    synthesizeWaveform(&buffer, 440.0f, 100, 0.5f, WaveStyle::noise, ToneShape{}, noise);
    const std::string path = folder.file("noise.flac");
    ASSERT_TRUE(writeAudioFile(buffer, FileFormat::flac, path).ok);
    const test::SndfileContent content = test::readWithSndfile(path);
    EXPECT_EQ(content.format, SF_FORMAT_FLAC | (bytesPerSample == 1 ? SF_FORMAT_PCM_S8 : SF_FORMAT_PCM_16));
    const std::size_t frames = buffer.dataSize() / static_cast<std::size_t>(buffer.frameSize());
    ASSERT_EQ(content.frames, static_cast<long long>(frames));
    for (std::size_t i = 0; i < frames; ++i) {
      ASSERT_EQ(content.samples[2 * i], test::sampleAt(buffer, i, 0)) << i;
      ASSERT_EQ(content.samples[2 * i + 1], test::sampleAt(buffer, i, 1)) << i;
    }
  }
}

// An encoding libsndfile refuses comes back as its reason, with no bytes to save.
TEST(EncodeFrames, ARefusalIsTheEncodersReasonAndNoBytes) {
  if (!canWriteFileFormat(FileFormat::opus)) GTEST_SKIP() << "the installed libsndfile cannot write Opus";
  const std::vector<std::int16_t> samples(4410, 1000);
  const EncodedFile encoded = encodeFrames({samples, 1, 44100, 16}, FileFormat::opus);
  EXPECT_TRUE(encoded.bytes.empty());
  EXPECT_NE(encoded.error.find("48000"), std::string::npos) << encoded.error;
}

// A buffer that cannot be saved is refused for every format before the target is touched.
TEST(WriteAudioFile, AnUnsavableBufferLeavesTheTargetAsItWas) {
  test::TempFolder folder;
  const std::string target = folder.file("old.ogg");
  test::writeFileBytes(target, "precious");
  for (const FileFormat format : writableFileFormats()) {
    const FileWriteResult result = writeAudioFile(AudioBuffer{}, format, target);
    EXPECT_FALSE(result.ok) << namesOf(format).word;
    EXPECT_EQ(result.error, "No valid WAV header in the buffer");
  }
  EXPECT_EQ(test::readFileBytes(target), "precious");
}

// The save rules hold for encoded files: a link stays a link and its target gets the file,
// a FIFO is written into, a failed write keeps the old file, and nothing is left behind.
TEST(WriteAudioFile, KeepsWhatTheUserPointedAt) {
  if (!canWriteFileFormat(FileFormat::flac)) GTEST_SKIP() << "the installed libsndfile cannot write FLAC";
  test::TempFolder folder;
  const fs::path f = folder.path();
  const AudioBuffer buffer = sine(1, 2, 22050);
  const AudioFileImage image(buffer, FileFormat::flac);
  ASSERT_TRUE(image.ok()) << image.error();
  std::string expected;
  for (const auto piece : image.content()) expected.append(piece.begin(), piece.end());

  test::writeFileBytes((f / "target.flac").string(), "old");
  fs::create_symlink("target.flac", f / "link.flac");
  ASSERT_TRUE(writeAudioFile(buffer, FileFormat::flac, (f / "link.flac").string()).ok);
  EXPECT_TRUE(fs::is_symlink(f / "link.flac"));
  EXPECT_TRUE(test::readFileBytes((f / "target.flac").string()) == expected);

  ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = test::readFileBytes((f / "fifo").string()); });
  const FileWriteResult intoFifo = writeAudioFile(buffer, FileFormat::flac, (f / "fifo").string());
  reader.join();
  EXPECT_TRUE(intoFifo.ok) << intoFifo.error;
  EXPECT_TRUE(fs::is_fifo(f / "fifo"));
  EXPECT_TRUE(received == expected);

  test::writeFileBytes((f / "keep.flac").string(), "precious");
  setWriteFailureHookForTesting([](std::size_t) { return false; });
  const FileWriteResult full = writeAudioFile(buffer, FileFormat::flac, (f / "keep.flac").string());
  setWriteFailureHookForTesting(nullptr);
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.error, std::strerror(ENOSPC));
  EXPECT_EQ(test::readFileBytes((f / "keep.flac").string()), "precious");

  for (const auto& entry : fs::directory_iterator(f)) {
    EXPECT_EQ(entry.path().filename().string().rfind(kTemporaryFilePrefix, 0), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace wobble
