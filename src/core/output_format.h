#pragma once
// The process-wide output format: every buffer, generator, view and WAV file uses it.

#include <string>

namespace wobble {

struct OutputFormat {
  int channels = 1;        // 1 mono, 2 stereo
  int bytesPerSample = 2;  // 1 for 8 bits, 2 for 16 bits
  int sampleRate = 44100;  // 5513, 11025, 22050, 44100 or 48000

  int frameSize() const { return channels * bytesPerSample; }
  bool operator==(const OutputFormat&) const = default;
};

// The Options menu's format commands, ids 0 to 8.
inline constexpr int kFirstFormatCommand = 0;
inline constexpr int kLastFormatCommand = 8;

// Applies format command `id` (0 mono, 1 stereo, 2 8 bits, 3 16 bits, 4..8 the five
// rates) to `format`. Returns false, changing nothing, for any other id.
bool applyFormatCommand(OutputFormat& format, int id);

// Which of the three status fields a format command writes: 0 channels, 1 resolution,
// 2 sample rate; -1 for an id outside 0..8.
int formatCommandStatusField(int id);

// The status text a format command writes. Note the trailing blanks of "mono" and
// "8 bits", which the menu commands write and start-up does not.
std::string formatCommandStatusText(int id);

// The three status texts written at start-up for `format`.
std::string startupChannelsText(const OutputFormat& format);
std::string startupResolutionText(const OutputFormat& format);
std::string startupSampleRateText(const OutputFormat& format);

}  // namespace wobble
