#pragma once
// The Options menu's format items and the status bar texts they write: the window's view
// of an OutputFormat.

#include <optional>
#include <string>

#include "core/output_format.h"

namespace wobble {

// Command ids 0 to 8: 0 mono, 1 stereo, 2 8 bits, 3 16 bits, then one per sample rate in
// the order of kSampleRates.
inline constexpr int kFirstFormatCommand = 0;
inline constexpr int kFirstRateCommand = 4;
inline constexpr int kLastFormatCommand = kFirstRateCommand + static_cast<int>(kSampleRates.size()) - 1;

// `format` with command `id` applied; nothing for an id outside the format commands.
std::optional<OutputFormat> formatAfterCommand(const OutputFormat& format, int id);

// Which of the three status fields a format command writes: 0 channels, 1 resolution,
// 2 sample rate; -1 for any other id.
int formatCommandStatusField(int id);

// The text of a format command's menu item: "mono", "8 bits", "22050".
std::string formatCommandItemText(int id);

// The status text a format command writes. Note the trailing blanks of "mono" and
// "8 bits", which the menu commands write and start-up does not.
std::string formatCommandStatusText(int id);

// The three status texts written at start-up for `format`.
std::string startupChannelsText(const OutputFormat& format);
std::string startupResolutionText(const OutputFormat& format);
std::string startupSampleRateText(const OutputFormat& format);

}  // namespace wobble
