#include "app/format_menu.h"

namespace wobble {
namespace {

bool isRateCommand(int id) { return id >= kFirstRateCommand && id <= kLastFormatCommand; }

const SampleRateChoice& rateOfCommand(int id) { return kSampleRates[static_cast<std::size_t>(id - kFirstRateCommand)]; }

}  // namespace

std::optional<OutputFormat> formatAfterCommand(const OutputFormat& format, int id) {
  OutputFormat changed = format;
  switch (id) {
    case 0: changed.channels = 1; break;
    case 1: changed.channels = 2; break;
    case 2: changed.bytesPerSample = 1; break;
    case 3: changed.bytesPerSample = 2; break;
    default:
      if (!isRateCommand(id)) return std::nullopt;
      changed.sampleRate = rateOfCommand(id).rate;
  }
  return changed;
}

int formatCommandStatusField(int id) {
  if (id == 0 || id == 1) return 0;
  if (id == 2 || id == 3) return 1;
  if (isRateCommand(id)) return 2;
  return -1;
}

std::string formatCommandStatusText(int id) {
  switch (id) {
    case 0: return "Channels: mono  ";
    case 1: return "Channels: stereo";
    case 2: return "Resolution: 8 bits ";
    case 3: return "Resolution: 16 bits";
    default:
      if (!isRateCommand(id)) return {};
      return "Sample rate: " + std::string(rateOfCommand(id).text);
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
