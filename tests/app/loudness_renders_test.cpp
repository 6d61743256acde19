// Loudness as another meter reads it: sounds rendered by the real program, read back with
// libsndfile and measured by our meter and by ffmpeg's ebur128 filter, an EBU R 128 meter
// nobody here wrote; then `render --loudness` and Loudness lines, whose files both meters
// read at the level asked for, or whose peak sits on -1 dBFS with a warning.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/sndfile_reader.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"
#include "synth/loudness_meter.h"

namespace wobble {
namespace {

// Our meter on the file as libsndfile reads it, at the full scale of its sample width.
double ourReading(const test::SndfileContent& sound) {
  const double fullScale = (sound.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 ? 128.0 : 32768.0;
  std::vector<double> samples;
  samples.reserve(sound.samples.size());
  for (int level : sound.samples) samples.push_back(level / fullScale);
  return maxMomentaryLoudness(samples, sound.channels, sound.sampleRate);
}

// The largest momentary loudness ffmpeg's ebur128 filter logs, one reading every 100 ms
// ("... M: -23.0 S: ..."); NaN when it gives none. Below 22050/s the sound goes through
// ffmpeg's own resampler to 48000/s first, where the filter uses the standard's
// coefficients: at such a rate ffmpeg 5.1 strays from the standard's curve (a steady 100 Hz
// tone at 5512.5/s reads 0.3 LU louder than at 48000/s, a 2 kHz one 0.8 LU). Not above:
// the resampler's delay would move a short sound out of the first window.
double ffmpegReading(const std::string& wav, int sampleRate) {
  const std::string filter = std::string(sampleRate < 22050 ? "aresample=48000," : "") + "ebur128=peak=none";
  const test::ProgramRun run =
      test::runProgram("ffmpeg", {"-nostdin", "-nostats", "-hide_banner", "-i", wav, "-af", filter, "-f", "null", "-"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  double loudest = std::numeric_limits<double>::quiet_NaN();
  const std::regex reading(R"( M: *(-?[0-9]+\.[0-9]+) )");
  for (auto m = std::sregex_iterator(run.err.begin(), run.err.end(), reading); m != std::sregex_iterator(); ++m) {
    const double value = std::stod((*m)[1].str());
    if (std::isnan(loudest) || value > loudest) loudest = value;
  }
  EXPECT_FALSE(std::isnan(loudest)) << "no momentary loudness in ffmpeg's log:\n" << run.err;
  return loudest;
}

struct RenderCase {
  const char* name;
  std::string recipe;                // given on standard input, or a file of the Recipes folder
  std::vector<std::string> options;  // of render, beside -o
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

// Renders the case into `folder`/out.wav and reads it back.
test::SndfileContent rendered(const RenderCase& c, const test::TempFolder& folder,
                              const std::vector<std::string>& more = {}, std::string* warnings = nullptr) {
  const std::string wav = folder.file("out.wav");
  const bool file = c.recipe.ends_with(".apr");
  std::vector<std::string> args = {
      "render", file ? std::string(test::kSourceTree) + "/resources/Recipes/" + c.recipe : "-", "-o", wav};
  args.insert(args.end(), c.options.begin(), c.options.end());
  args.insert(args.end(), more.begin(), more.end());
  const test::ProgramRun run = test::runProgram(test::kWobbletoneProgram, args, file ? std::string() : c.recipe);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  if (warnings != nullptr) {
    *warnings = run.err;
  } else {
    EXPECT_EQ(run.err, "");
  }
  return test::readWithSndfile(wav);
}

// Every sound is 0.4 s or longer: ffmpeg's windows, stepped every 100 ms, cover what ours
// do, and a sound shorter than one window is one window of its own length to our meter
// but a window padded with silence to ffmpeg's.
// clang-format off
const RenderCase kSounds[] = {
    {"NoiseBurstMono", "Style noise\nDuration 0.4\nFadeOut On\nBuildWaveform\nAdd\n", {"--seed", "7"}},
    {"NoiseLowPassedStereo48000", "Style noise\nDuration 2\nFadeIn On\nBuildWaveform\nAdd\nLowPass 300\n",
     {"--seed", "3", "--channels", "2", "--rate", "48000"}},
    {"SawSweepStereo48000", "Style saw\nSweep On\nFrequency 100\nFreqStop 6000\nDuration 1.5\nBuildWaveform\nAdd\n",
     {"--channels", "2", "--rate", "48000"}},
    {"ChordStereo22050", "Amplitude 30\nBuildChord A C# E\nAdd\n", {"--channels", "2", "--rate", "22050"}},
    // Low enough for the high-pass stage to take 6 dB.
    {"LowSineMono", "Frequency 35\nAmplitude 80\nBuildWaveform\nAdd\n", {}},
    {"SquareMono5512", "Style square\nFrequency 300\nDuration 0.8\nBuildWaveform\nAdd\n", {"--rate", "5512.5"}},
    {"HighSineMono11025", "Frequency 4000\nDuration 0.5\nBuildWaveform\nAdd\n", {"--rate", "11025"}},
    {"EchoedTriangle8BitStereo", "Style triangle\nFrequency 1500\nAmplitude 60\nDuration 0.3\nBuildWaveform\nAdd\n"
     "Echo 0.3 50\n", {"--bits", "8", "--channels", "2", "--rate", "11025"}},
    {"LaserEcho", "laser-echo.apr", {}},
    {"RisingAlarmStereo", "rising-alarm.apr", {"--channels", "2"}},
};
// clang-format on

class LoudnessRendersTest : public ::testing::TestWithParam<RenderCase> {};

// The issue asks 0.5 LU of agreement.
TEST_P(LoudnessRendersTest, OurMeterAgreesWithFfmpegs) {
  const test::TempFolder folder;
  const test::SndfileContent sound = rendered(GetParam(), folder);
  ASSERT_TRUE(sound.opened);
  ASSERT_GE(sound.frames, static_cast<long long>(0.4 * sound.sampleRate));
  const double ours = ourReading(sound);
  const double theirs = ffmpegReading(folder.file("out.wav"), sound.sampleRate);
  std::cout << "[ loudness ] " << GetParam().name << ": ours " << ours << " LUFS, ffmpeg " << theirs << " LUFS\n";
  EXPECT_NEAR(ours, theirs, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Sounds, LoudnessRendersTest, ::testing::ValuesIn(kSounds),
                         [](const auto& info) { return std::string(info.param.name); });

// `render --loudness` levels what it writes: our meter reads the level from the file, and
// ffmpeg's within its 0.5 LU of ours.
TEST(RenderLoudnessTest, WritesTheLevelAskedFor) {
  const struct {
    RenderCase sound;
    const char* level;
  } cases[] = {{kSounds[0], "-16"}, {kSounds[2], "-23.5"}, {kSounds[3], "-30"}, {kSounds[7], "-18"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sound.name) + " at " + c.level);
    const test::TempFolder folder;
    const test::SndfileContent sound = rendered(c.sound, folder, {"--loudness", c.level});
    ASSERT_TRUE(sound.opened);
    const double asked = std::stod(c.level);
    // 8 bits round each level to a step: a few hundredths of an LU.
    EXPECT_NEAR(ourReading(sound), asked, (sound.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 ? 0.05 : 0.01);
    EXPECT_NEAR(ffmpegReading(folder.file("out.wav"), sound.sampleRate), asked, 0.5);
  }
}

int peakOf(const test::SndfileContent& sound) {
  int peak = 0;
  for (int level : sound.samples) peak = std::max(peak, std::abs(level));
  return peak;
}

// 0.1 s of tone in 1 s, asked for -6 LUFS: the peak meets -1 dBFS (29203) first. From
// --loudness the warning names no line; from a recipe line it names the line.
TEST(RenderLoudnessTest, StopsAtMinusOneDbfsAndWarns) {
  const std::string blip = "Duration 0.1\nBuildWaveform\nAdd\nAmplitude 0\nDuration 0.9\nAppend\n";
  const test::TempFolder folder;
  std::string warnings;
  const test::SndfileContent fromOption = rendered({"Blip", blip, {}}, folder, {"--loudness", "-6"}, &warnings);
  EXPECT_EQ(warnings, "wobbletone: warning: Loudness stopped at -1 dBFS peak \"-6\"\n");
  EXPECT_EQ(peakOf(fromOption), 29203);
  EXPECT_LT(ourReading(fromOption), -6.5);

  const test::SndfileContent fromLine = rendered({"Blip", blip + "Loudness -7.5\n", {}}, folder, {}, &warnings);
  EXPECT_EQ(warnings, "-:7: warning: Loudness stopped at -1 dBFS peak \"-7.5\"\n");
  EXPECT_EQ(fromLine.samples, fromOption.samples);
}

}  // namespace
}  // namespace wobble
