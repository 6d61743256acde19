#include "core/output_format.h"

#include <array>

namespace wobble {
namespace {

// Menu ids 4..8. "5512.5" selects 5513: the rate field is an integer.
constexpr std::array<int, 5> kRates = {5513, 11025, 22050, 44100, 48000};
constexpr std::array<const char*, 5> kRateTexts = {"5512.5", "11025", "22050", "44100", "48000"};

}  // namespace

bool applyFormatCommand(OutputFormat& format, int id) {
  switch (id) {
    case 0: format.channels = 1; return true;
    case 1: format.channels = 2; return true;
    case 2: format.bytesPerSample = 1; return true;
    case 3: format.bytesPerSample = 2; return true;
    case 4: case 5: case 6: case 7: case 8:
      format.sampleRate = kRates[static_cast<std::size_t>(id - 4)];
      return true;
    default:
      return false;
  }
}

int formatCommandStatusField(int id) {
  if (id == 0 || id == 1) return 0;
  if (id == 2 || id == 3) return 1;
  if (id >= 4 && id <= 8) return 2;
  return -1;
}

std::string formatCommandStatusText(int id) {
  switch (id) {
    case 0: return "Channels: mono  ";
    case 1: return "Channels: stereo";
    case 2: return "Resolution: 8 bits ";
    case 3: return "Resolution: 16 bits";
    case 4: case 5: case 6: case 7: case 8:
      return std::string("Sample rate: ") + kRateTexts[static_cast<std::size_t>(id - 4)];
    default:
      return {};
  }
}

std::string startupChannelsText(const OutputFormat& format) {
  return format.channels == 1 ? "Channels: mono" : "Channels: stereo";
}

std::string startupResolutionText(const OutputFormat& format) {
  return format.bytesPerSample == 1 ? "Resolution: 8 bits" : "Resolution: 16 bits";
}

std::string startupSampleRateText(const OutputFormat& format) {
  return "Sample rate: " + std::to_string(format.sampleRate);
}

}  // namespace wobble
