#pragma once
// A sound file decoded to full-scale samples (-1..1) by two readers nobody here wrote:
// libsndfile, and the command-line decoders sox (WAV, FLAC, Ogg Vorbis, MP3) and opusdec
// (Opus, which Debian's sox cannot read). What the test then measures is the sound as
// players will hear it.

#include <string>
#include <vector>

#include "audio/audio_buffer.h"

namespace wobble::test {

struct DecodedSound {
  std::string problem;  // empty when the file was decoded
  int channels = 0;
  int sampleRate = 0;
  int sndfileFormat = 0;                     // libsndfile's SF_FORMAT_* bits, from libsndfile only
  std::vector<std::vector<double>> samples;  // per channel, full scale

  double seconds() const { return samples.empty() ? 0.0 : static_cast<double>(samples[0].size()) / sampleRate; }
};

DecodedSound decodeWithSndfile(const std::string& path);

// Decodes to a WAV file in `scratchFolder` with sox (opusdec for a name ending ".opus"), then
// reads that plain WAV.
DecodedSound decodeWithCommandLineTool(const std::string& path, const std::string& scratchFolder);

// A buffer's samples on the same scale.
DecodedSound bufferSound(const AudioBuffer& buffer);

// The frequency of the dominant tone of a channel, from the times of its upward zero
// crossings in [beginSecond, endSecond); crossings count only after the signal went below
// a tenth of its peak, so coding noise near zero cannot add any.
double crossingFrequency(const std::vector<double>& samples, int sampleRate, double beginSecond, double endSecond);

// Root-mean-square level of a channel in [beginSecond, endSecond), in dB of full scale.
double levelDb(const std::vector<double>& samples, int sampleRate, double beginSecond, double endSecond);

// Checks `decoded` against the `original` sound it was encoded from: the same channels, the
// rate `fileRate`, as long to the frame (to the nearest frame after resampling) or up to
// `extraSeconds` longer, and on every channel the same tone, `toneHz`, within 1 % and its
// level within 1 dB, measured over the middle of the sound.
void expectSameTone(const DecodedSound& decoded, const DecodedSound& original, int fileRate, double extraSeconds,
                    double toneHz);

// MP3 frames carry an encoder delay and padding that only a decoder reading the LAME tag
// removes (libsndfile does, sox's libmad does not): up to two frames of 1152 samples.
constexpr double mp3PaddingSeconds(int rate) { return 2 * 1152.0 / rate; }

}  // namespace wobble::test
