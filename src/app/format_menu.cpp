/*
 * Maps the format command ids to changes of an OutputFormat and to their menu and status texts.
 * Ids 0 to 3 index kFixedItems directly. Ids from kFirstRateCommand to kLastFormatCommand index
 * kSampleRates after kFirstRateCommand is subtracted. Any other id gives nullopt, -1 or an empty
 * string.
 */
#include "app/format_menu.h"

#include <array>
#include <string_view>

namespace wobble {
namespace {

// The channel and resolution items, ids 0 to 3 in this order; the rates follow them.
struct FixedItem {
  int statusField;
  std::string_view item;
  std::string_view status;  // with the blanks the menu commands write
  int channels;             // 0: not this item's to change
  // As with channels, 0 leaves the resolution as it was.
  int bytesPerSample;
};
// The table's length is kFirstRateCommand, so the fixed items end exactly where the rate ids
// begin.
constexpr std::array<FixedItem, kFirstRateCommand> kFixedItems{{
    {0, "mono", "Channels: mono  ", 1, 0},
    {0, "stereo", "Channels: stereo", 2, 0},
    {1, "8 bits", "Resolution: 8 bits ", 0, 1},
    {1, "16 bits", "Resolution: 16 bits", 0, 2},
}};

bool isFixedCommand(int id) { return id >= kFirstFormatCommand && id < kFirstRateCommand; }
bool isRateCommand(int id) { return id >= kFirstRateCommand && id <= kLastFormatCommand; }

// Indexing by id itself holds because kFirstFormatCommand is 0; callers check isFixedCommand
// first.
const FixedItem& fixedItem(int id) { return kFixedItems[static_cast<std::size_t>(id)]; }
// For example, id 5 gives kSampleRates[1].
const SampleRateChoice& rateOfCommand(int id) { return kSampleRates[static_cast<std::size_t>(id - kFirstRateCommand)]; }

}  // namespace

std::optional<OutputFormat> formatAfterCommand(const OutputFormat& format, int id) {
  OutputFormat changed = format;
  if (isFixedCommand(id)) {
    const FixedItem& item = fixedItem(id);
    // Each fixed item changes only one field: mono sets channels to 1 and leaves bytesPerSample,
    // since its resolution entry is 0.
    if (item.channels != 0) changed.channels = item.channels;
    if (item.bytesPerSample != 0) changed.bytesPerSample = item.bytesPerSample;
  } else if (isRateCommand(id)) {
    changed.sampleRate = rateOfCommand(id).rate;
  } else {
    return std::nullopt;
  }
  return changed;
}

int formatCommandStatusField(int id) {
  if (isFixedCommand(id)) return fixedItem(id).statusField;
  return isRateCommand(id) ? 2 : -1;
}

std::string formatCommandItemText(int id) {
  if (isFixedCommand(id)) return std::string(fixedItem(id).item);
  return isRateCommand(id) ? std::string(rateOfCommand(id).text) : std::string();
}

std::string formatCommandStatusText(int id) {
  if (isFixedCommand(id)) return std::string(fixedItem(id).status);
  return isRateCommand(id) ? "Sample rate: " + std::string(rateOfCommand(id).text) : std::string();
}

std::string startupChannelsText(const OutputFormat& format) {
  // Any channel count other than 1 reads as stereo, and any bytesPerSample other than 1 reads as
  // 16 bits; none of the three texts has the menu's trailing blanks.
  return format.channels == 1 ? "Channels: mono" : "Channels: stereo";
}

std::string startupResolutionText(const OutputFormat& format) {
  return format.bytesPerSample == 1 ? "Resolution: 8 bits" : "Resolution: 16 bits";
}

std::string startupSampleRateText(const OutputFormat& format) {
  return "Sample rate: " + std::to_string(format.sampleRate);
}

}  // namespace wobble
