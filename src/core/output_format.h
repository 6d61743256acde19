#pragma once
// The process-wide output format: every buffer, generator, view and WAV file uses it.

#include <array>
#include <string>
#include <string_view>

namespace wobble {

struct OutputFormat {
  int channels = 1;        // 1 mono, 2 stereo
  int bytesPerSample = 2;  // 1 for 8 bits, 2 for 16 bits
  int sampleRate = 44100;  // one of kSampleRates

  int frameSize() const { return channels * bytesPerSample; }
  bool operator==(const OutputFormat&) const = default;
};

// The sample rates offered, in the order the Options menu lists them, each with the text
// users see and type. "5512.5" runs at 5513: the rate field is a whole number.
struct SampleRateChoice {
  int rate;
  std::string_view text;
};
inline constexpr std::array<SampleRateChoice, 5> kSampleRates = {{
    {5513, "5512.5"},
    {11025, "11025"},
    {22050, "22050"},
    {44100, "44100"},
    {48000, "48000"},
}};

// The choice whose text is `text`, or whose rate is `text` as a whole number ("5513");
// null for anything else.
const SampleRateChoice* findSampleRate(std::string_view text);

// The rates' texts joined: "5512.5|11025|..." with separator "|", or "5512.5, 11025, ...
// or 48000" with separator ", " and last separator " or ".
std::string sampleRateTexts(std::string_view separator, std::string_view lastSeparator);

}  // namespace wobble
