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

}  // namespace wobble::test
