// Playback through the real SDL mixer, on SDL's disk driver: what the mixer played is
// written to a file in the device's format (16-bit stereo here) and read back.

#include "audio/sdl_sound_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/output_format.h"
#include "support/temp_folder.h"
#include "support/tone_analysis.h"
#include "synth/combine_buffers.h"
#include "synth/random_source.h"
#include "synth/synthesize_waveform.h"

namespace wobble {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct StereoFrame {
  std::int16_t left;
  std::int16_t right;
};

class DiskPlaybackTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    // Write about twenty times faster than real time, so tests take milliseconds.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
  }

  // Closes the output and reads everything the mixer wrote.
  std::vector<StereoFrame> finish(SdlSoundSlots& slots) {
    slots.close();
    std::ifstream in(path_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<StereoFrame> frames(bytes.size() / sizeof(StereoFrame));
    std::memcpy(frames.data(), bytes.data(), frames.size() * sizeof(StereoFrame));
    return frames;
  }

  // Waits until the driver has written `bytes` more than it had at the call, so what was
  // asked of the mixer before has reached the file, however busy the machine is.
  void waitForOutput(std::uintmax_t bytes) const {
    std::error_code error;
    const std::uintmax_t start = fs::file_size(path_, error);
    for (int i = 0; i < 5000 && fs::file_size(path_, error) < start + bytes; ++i) std::this_thread::sleep_for(1ms);
  }

  static void waitUntilSilent(const SdlSoundSlots& slots, int slot) {
    for (int i = 0; i < 2000 && slots.isPlaying(slot); ++i) std::this_thread::sleep_for(1ms);
  }

  static std::size_t firstSound(const std::vector<StereoFrame>& frames, std::size_t from = 0) {
    for (std::size_t i = from; i < frames.size(); ++i) {
      if (frames[i].left != 0 || frames[i].right != 0) return i;
    }
    return frames.size();
  }

  static AudioBuffer tone(int channels, int bytesPerSample, int rate, float hz, float seconds,
                          WaveStyle style = WaveStyle::sine) {
    AudioBuffer b = allocateSingleBuffer(20.0f, channels, bytesPerSample, rate);
    b.setDataSize(0);
    NoiseGenerator noise(7);
    synthesizeWaveform(&b, hz, 50, seconds, style, ToneShape{}, noise);
    return b;
  }

  test::TempFolder folder_;
  const fs::path path_ = folder_.path() / "disk.raw";
};

TEST_F(DiskPlaybackTest, PlaysTheBufferSamplesInBothChannels) {
  SdlSoundSlots slots;
  ASSERT_TRUE(slots.open(44100)) << slots.error();
  const AudioBuffer b = tone(1, 2, 44100, 441.0f, 0.25f);
  ASSERT_TRUE(slots.loadSoundSlot(0, b));
  slots.playSoundSlot(0, false);
  waitUntilSilent(slots, 0);
  const auto out = finish(slots);

  const std::size_t frames = b.dataSize() / 2;
  // A sine starts at 0, so the sound begins one frame before the first non-zero one.
  const std::size_t start = firstSound(out) - 1;
  ASSERT_LE(start + frames, out.size());
  for (std::size_t i = 0; i < frames; ++i) {
    const int expected = test::sampleAt(b, i);
    ASSERT_EQ(out[start + i].left, expected) << "frame " << i;
    ASSERT_EQ(out[start + i].right, expected) << "frame " << i;
  }
  // Played once: silence after it.
  EXPECT_EQ(firstSound(out, start + frames), out.size());
}

TEST_F(DiskPlaybackTest, LoopRepeatsUntilStopped) {
  SdlSoundSlots slots;
  ASSERT_TRUE(slots.open(44100)) << slots.error();
  const AudioBuffer b = tone(1, 2, 44100, 1000.0f, 0.1f, WaveStyle::square);
  ASSERT_TRUE(slots.loadSoundSlot(0, b));
  slots.playSoundSlot(0, true);
  std::this_thread::sleep_for(150ms);  // many lengths at the driver's speed
  EXPECT_TRUE(slots.isPlaying(0));
  slots.stopSoundSlot(0);
  EXPECT_FALSE(slots.isPlaying(0));
  EXPECT_TRUE(slots.holdsSound(0));  // stopped, not freed
  std::this_thread::sleep_for(20ms);
  const auto out = finish(slots);

  const std::size_t frames = b.dataSize() / 2;
  const std::size_t start = firstSound(out);
  ASSERT_LT(start + 3 * frames, out.size());
  // The second and third passes repeat the first exactly.
  for (std::size_t i = 0; i < 2 * frames; ++i) {
    ASSERT_EQ(out[start + frames + i].left, out[start + i % frames].left) << i;
  }
  // After the stop the output is silent to the end.
  std::size_t lastSound = start;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i].left != 0) lastSound = i;
  }
  EXPECT_LT(lastSound + 1000, out.size());
}

TEST_F(DiskPlaybackTest, PlayAgainRestartsFromTheBeginning) {
  SdlSoundSlots slots;
  ASSERT_TRUE(slots.open(44100)) << slots.error();
  // Noise: no run of frames repeats by chance, so a restart shows as a repeat.
  const AudioBuffer b = tone(1, 2, 44100, 440.0f, 2.0f, WaveStyle::noise);
  ASSERT_TRUE(slots.loadSoundSlot(0, b));
  // A few thousand frames of 16-bit stereo each time, so both beginnings are written
  // before the next step, however busy the machine is.
  constexpr std::uintmax_t kSomeBuffers = 3 * 1024 * 4;
  slots.playSoundSlot(0, false);
  waitForOutput(kSomeBuffers);
  ASSERT_TRUE(slots.loadSoundSlot(0, b));  // what the Play button does: reload, then play
  slots.playSoundSlot(0, false);
  waitForOutput(kSomeBuffers);
  slots.stopSoundSlot(0);
  const auto out = finish(slots);

  // Find where the noise's beginning reappears.
  const std::size_t first = firstSound(out);
  std::size_t restarts = 0;
  for (std::size_t i = first + 1; i + 3 < out.size(); ++i) {
    if (out[i].left == out[first].left && out[i + 1].left == out[first + 1].left &&
        out[i + 2].left == out[first + 2].left && out[i + 3].left == out[first + 3].left) {
      ++restarts;
    }
  }
  EXPECT_EQ(restarts, 1u);
}

TEST_F(DiskPlaybackTest, RewritingTheBufferWhilePlayingChangesNothingHeard) {
  SdlSoundSlots slots;
  ASSERT_TRUE(slots.open(44100)) << slots.error();
  const OutputFormat format{1, 2, 44100};
  AudioBuffer composite = tone(1, 2, 44100, 441.0f, 0.25f);
  const AudioBuffer before = composite;
  ASSERT_TRUE(slots.loadSoundSlot(1, composite));
  slots.playSoundSlot(1, false);
  // Add a loud tone into the buffer while the slot plays its own copy.
  const AudioBuffer loud = tone(1, 2, 44100, 3000.0f, 0.25f, WaveStyle::square);
  combineBuffers(loud, composite, BufferOperation::Add, format);
  waitUntilSilent(slots, 1);
  const auto out = finish(slots);

  const std::size_t start = firstSound(out) - 1;
  for (std::size_t i = 0; i < before.dataSize() / 2; ++i) {
    ASSERT_EQ(out[start + i].left, test::sampleAt(before, i)) << i;
  }
}

// The device buffer at each rate the program offers: short enough that a Play starts within
// a few milliseconds, a power of two frames, and no shorter than it needs to be (each halving
// doubles the device's wake-ups and the risk of a gap on a busy machine).
TEST(DeviceBufferTest, LastsAtMostSixMillisecondsAtEveryRate) {
  for (const SampleRateChoice& choice : kSampleRates) {
    const int frames = deviceBufferFrames(choice.rate);
    SCOPED_TRACE(choice.text);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(frames & (frames - 1), 0) << frames;
    const double ms = 1000.0 * frames / choice.rate;
    EXPECT_LE(ms, 6.0) << frames;
    EXPECT_GT(2.0 * ms, 6.0) << frames;
  }
}

class LongPlayTest : public DiskPlaybackTest, public testing::WithParamInterface<SampleRateChoice> {};

// A long sound through many short device buffers: every frame is written once, in order,
// with nothing left out or repeated between buffers. Noise, so any slip shows.
TEST_P(LongPlayTest, WritesEveryFrameWithoutAGap) {
  const int rate = GetParam().rate;
  SdlSoundSlots slots;
  ASSERT_TRUE(slots.useSampleRate(rate)) << slots.error();
  const AudioBuffer b = tone(1, 2, rate, 440.0f, 3.0f, WaveStyle::noise);
  ASSERT_TRUE(slots.loadSoundSlot(0, b));
  slots.playSoundSlot(0, false);
  for (int i = 0; i < 20000 && slots.isPlaying(0); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_FALSE(slots.isPlaying(0));
  const auto out = finish(slots);

  const std::size_t frames = b.dataSize() / 2;
  const std::size_t start = firstSound(out);
  // The noise's first sample is not 0, so its first sound is where it begins.
  ASSERT_NE(test::sampleAt(b, 0), 0);
  ASSERT_LE(start + frames, out.size());
  for (std::size_t i = 0; i < frames; ++i) {
    ASSERT_EQ(out[start + i].left, test::sampleAt(b, i)) << "frame " << i << " of " << frames;
    ASSERT_EQ(out[start + i].right, test::sampleAt(b, i)) << "frame " << i << " of " << frames;
  }
  EXPECT_EQ(firstSound(out, start + frames), out.size());
}

INSTANTIATE_TEST_SUITE_P(EveryRate, LongPlayTest, testing::ValuesIn(kSampleRates),
                         [](const testing::TestParamInfo<SampleRateChoice>& info) {
                           return "At" + std::to_string(info.param.rate);
                         });

struct RateCase {
  const char* name;
  int channels, bytesPerSample, rate;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class ConvertedPlaybackTest : public DiskPlaybackTest, public testing::WithParamInterface<RateCase> {};

// A buffer whose format differs from the device's plays at its own speed and pitch.
TEST_P(ConvertedPlaybackTest, KeepsDurationAndPitch) {
  const RateCase& c = GetParam();
  SdlSoundSlots slots;
  ASSERT_TRUE(slots.open(44100)) << slots.error();
  const AudioBuffer b = tone(c.channels, c.bytesPerSample, c.rate, 500.0f, 0.5f, WaveStyle::square);
  ASSERT_TRUE(slots.loadSoundSlot(0, b));
  slots.playSoundSlot(0, false);
  waitUntilSilent(slots, 0);
  const auto out = finish(slots);

  const std::size_t start = firstSound(out);
  std::size_t end = start;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (std::abs(out[i].left) > 2000) end = i;
  }
  const double seconds = static_cast<double>(end - start) / 44100.0;
  EXPECT_NEAR(seconds, 0.5, 0.01);
  std::vector<double> left;
  for (std::size_t i = start; i <= end; ++i) left.push_back(out[i].left);
  const int cycles = test::upwardZeroCrossings(left, 0, left.size());
  EXPECT_NEAR(cycles, 250, 2);  // 500 Hz for 0.5 s
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertedPlaybackTest,
                         testing::Values(RateCase{"Mono16At5513", 1, 2, 5513}, RateCase{"Stereo8At44100", 2, 1, 44100},
                                         RateCase{"Stereo16At48000", 2, 2, 48000},
                                         RateCase{"Mono8At11025", 1, 1, 11025}),
                         [](const testing::TestParamInfo<RateCase>& info) { return info.param.name; });

TEST_F(DiskPlaybackTest, SlotsRefuseEmptyBuffersAndIgnoreEmptySlots) {
  SdlSoundSlots slots;
  ASSERT_TRUE(slots.open(44100)) << slots.error();
  AudioBuffer empty = allocateSingleBuffer(20.0f, 1, 2, 44100);
  empty.setDataSize(0);
  EXPECT_FALSE(slots.loadSoundSlot(0, empty));
  EXPECT_FALSE(slots.holdsSound(0));
  slots.playSoundSlot(0, false);  // an empty slot is ignored
  slots.stopSoundSlot(1);
  EXPECT_FALSE(slots.isPlaying(0));
  const AudioBuffer b = tone(1, 2, 44100, 440.0f, 0.1f);
  ASSERT_TRUE(slots.loadSoundSlot(1, b));
  slots.freeSoundSlot(1);
  EXPECT_FALSE(slots.holdsSound(1));
}

TEST_F(DiskPlaybackTest, ReopeningAtAnotherRateFreesTheSlots) {
  SdlSoundSlots slots;
  ASSERT_TRUE(slots.useSampleRate(44100)) << slots.error();
  const AudioBuffer b = tone(1, 2, 44100, 440.0f, 0.1f);
  ASSERT_TRUE(slots.loadSoundSlot(0, b));
  ASSERT_TRUE(slots.useSampleRate(44100));
  EXPECT_TRUE(slots.holdsSound(0));  // same rate: nothing reopened
  ASSERT_TRUE(slots.useSampleRate(5513));
  EXPECT_EQ(slots.deviceRate(), 5513);
  EXPECT_FALSE(slots.holdsSound(0));
}

}  // namespace
}  // namespace wobble
