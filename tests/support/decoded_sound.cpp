/*
 * Turns sound files and audio buffers into per-channel double samples on a full scale of -1..1,
 * then measures and compares them. decodeWithSndfile reads a file directly.
 * decodeWithCommandLineTool first has an outside decoder write a WAV, which decodeWithSndfile then
 * reads. bufferSound scales a buffer's samples to the same range. Failures are written into the
 * problem text instead of stopping the test. expectSameTone runs crossingFrequency and levelDb
 * over the middle of each channel to compare a decoded file with the sound it was encoded from.
 */
#include "support/decoded_sound.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "support/run_program.h"
#include "support/tone_analysis.h"

namespace wobble::test {

DecodedSound decodeWithSndfile(const std::string& path) {
  DecodedSound sound;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    sound.problem = std::string("libsndfile cannot open it: ") + sf_strerror(nullptr);
    return sound;
  }
  sound.channels = info.channels;
  sound.sampleRate = info.samplerate;
  sound.sndfileFormat = info.format;
  // libsndfile hands back frames interleaved, so the buffer holds frames times channels values.
  std::vector<double> interleaved(static_cast<std::size_t>(info.frames * info.channels));
  const sf_count_t got = sf_readf_double(file, interleaved.data(), info.frames);
  sf_close(file);
  // A short read is reported in problem, but the frames that did arrive are still kept and
  // returned.
  if (got != info.frames)
    sound.problem = "libsndfile read " + std::to_string(got) + " of " + std::to_string(info.frames);
  sound.samples.assign(static_cast<std::size_t>(info.channels), std::vector<double>(static_cast<std::size_t>(got)));
  // De-interleaving puts frame i of channel c at index i * channels + c; for example, the right
  // channel of stereo frame 3 is at index 7.
  for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
    for (std::size_t c = 0; c < sound.samples.size(); ++c)
      sound.samples[c][i] = interleaved[i * sound.samples.size() + c];
  }
  return sound;
}

DecodedSound decodeWithCommandLineTool(const std::string& path, const std::string& scratchFolder) {
  const std::string wav = scratchFolder + "/decoded-by-tool.wav";
  // Only the last five characters are compared, case-sensitively. Every other file goes to sox
  // with "-b 16", so the copy is a 16-bit WAV.
  const bool opus = path.size() >= 5 && path.compare(path.size() - 5, 5, ".opus") == 0;
  const ProgramRun run =
      opus ? runProgram("opusdec", {"--quiet", path, wav}) : runProgram("sox", {path, "-b", "16", wav});
  if (run.exitStatus != 0) {
    DecodedSound failed;
    failed.problem =
        (opus ? "opusdec" : "sox") + std::string(" failed (") + std::to_string(run.exitStatus) + "): " + run.err;
    return failed;
  }
  DecodedSound sound = decodeWithSndfile(wav);
  sound.sndfileFormat = 0;  // the format of the decoded copy, not of the file
  return sound;
}

DecodedSound bufferSound(const AudioBuffer& buffer) {
  DecodedSound sound;
  sound.channels = buffer.channels();
  sound.sampleRate = buffer.sampleRate();
  // One-byte samples have a full scale of 128 and wider ones 32768, so both end up on the same
  // -1..1 scale as decoded files.
  const double fullScale = buffer.bytesPerSample() == 1 ? 128.0 : 32768.0;
  for (int c = 0; c < buffer.channels(); ++c) {
    std::vector<double> channel = channelSamples(buffer, c);
    for (double& v : channel) v /= fullScale;
    sound.samples.push_back(std::move(channel));
  }
  return sound;
}

double crossingFrequency(const std::vector<double>& samples, int sampleRate, double beginSecond, double endSecond) {
  // Seconds become sample indices by truncation, and the end is clipped to the channel's length.
  const auto begin = static_cast<std::size_t>(beginSecond * sampleRate);
  const auto end = std::min(samples.size(), static_cast<std::size_t>(endSecond * sampleRate));
  double peak = 0.0;
  for (std::size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(samples[i]));
  // A crossing counts only after the signal has dipped below minus a tenth of the peak. A wiggle
  // around zero therefore cannot count twice within one period.
  const double threshold = peak / 10.0;
  bool armed = false;
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if (samples[i] < -threshold) armed = true;
    if (armed && samples[i - 1] < 0.0 && samples[i] >= 0.0) {
      // Where the line between the two samples crosses zero.
      const double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
      armed = false;
    }
  }
  if (crossings < 2) return 0.0;
  // N crossings span N-1 periods. For example, 5 crossings from sample 100 to 500 at 44100 Hz give
  // 4 * 44100 / 400 = 441 Hz. Fewer than two crossings give 0.
  return (crossings - 1) * static_cast<double>(sampleRate) / (last - first);
}

double levelDb(const std::vector<double>& samples, int sampleRate, double beginSecond, double endSecond) {
  const auto begin = static_cast<std::size_t>(beginSecond * sampleRate);
  const auto end = std::min(samples.size(), static_cast<std::size_t>(endSecond * sampleRate));
  // A full-scale sine has an RMS of about 0.707, which is about -3 dB.
  return 20.0 * std::log10(rms(samples, begin, end));
}

void expectSameTone(const DecodedSound& decoded, const DecodedSound& original, int fileRate, double extraSeconds,
                    double toneHz) {
  // Stops here if decoding failed, because problem then explains the empty or short samples.
  ASSERT_EQ(decoded.problem, "");
  EXPECT_EQ(decoded.channels, original.channels);
  EXPECT_EQ(decoded.sampleRate, fileRate);
  // Lengths may differ by half a frame at the file rate to allow for rounding after resampling.
  // The upper bound also allows extraSeconds for a decoder's padding.
  EXPECT_GE(decoded.seconds(), original.seconds() - 0.5 / fileRate);
  EXPECT_LE(decoded.seconds(), original.seconds() + extraSeconds + 0.5 / fileRate);
  // The window drops the first and last tenth of the sound; for a 2 s sound it runs from 0.2 s to
  // 1.8 s. Both sounds use the same window in seconds, so different rates still line up.
  const double middle = original.seconds() / 10;
  for (std::size_t ch = 0; ch < decoded.samples.size() && ch < original.samples.size(); ++ch) {
    const auto& got = decoded.samples[ch];
    const auto& want = original.samples[ch];
    // Away from the codecs' start-up and a decoder's padding.
    const double begin = middle;
    const double end = original.seconds() - middle;
    EXPECT_NEAR(crossingFrequency(got, decoded.sampleRate, begin, end),
                crossingFrequency(want, original.sampleRate, begin, end), 0.01 * toneHz)
        << "channel " << ch;
    EXPECT_NEAR(levelDb(got, decoded.sampleRate, begin, end), levelDb(want, original.sampleRate, begin, end), 1.0)
        << "channel " << ch;
  }
}

}  // namespace wobble::test
