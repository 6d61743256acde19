/*
 * Holds the twelve demo recipes as fixed tables of lines and hands them out by number. demoLines
 * gives one demo's lines, and demoText joins them into the text the recipe editor shows. Each demo
 * opens with its header line, then lists keyword lines, most of them building a sound and
 * combining it through Add, Append and Mult. The views point at string literals, so the lines a
 * caller gets stay valid for the whole run.
 */
#include "recipe/demos.h"

#include <array>

namespace wobble {
namespace {

// The twelve demo recipes, line by line. A blank before a closing quote belongs to its
// line; the interpreter strips it from the argument.
const std::array<std::vector<std::string_view>, kDemoCount> kDemos = {{
    {
        "< Demo: 01 >",
        "Frequency 50",
        "Style saw",
        "Duration 5.0",
        "Sweep On",
        "BuildWaveform",
        "Add",
        "Frequency 80",
        "FreqStop 910",
        "Add",
        "Style square",
        "Frequency 50",
        "FreqStop 750",
        "Mult",
    },
    {
        "< Demo: 02 >",
        "Frequency 75",
        "Style organ",
        "Duration 5.0",
        "BuildChord A B D ",
        "Add",
        "Frequency 350",
        "Sweep On",
        "FreqStop 250",
        "BuildWaveform",
        "Add",
        "Sweep Off",
        "Frequency 250",
        "BuildWaveform",
        "Mult",
    },
    {
        "< Demo: 03 >",
        "Duration 0.8",
        "DTMFduration 0.2",
        "Send 1-2-3-4-5-6-7-8-9-",
        "Add",
        "DTMFduration 0.1",
        "Send 1-2-3-4-5-6-7-8-9-",
        "Append",
        "Send 123456789",
        "Append",
        "Duration 6.3",
        "Frequency 1000",
        "Sweep On",
        "FreqStop 60",
        "BuildWaveform",
        "Mult",
    },
    {
        "< Demo: 04 >",   "Frequency 200", "Style organ",  "Send 123456789", "Add",      "Style triangle",
        "Send 123456789", "Append",        "Style saw",    "Send 123456789", "Append",   "Style square",
        "Send 123456789", "Append",        "Duration 3.6", "Style sine",     "Sweep On", "Frequency 3000",
        "FreqStop 100",   "BuildWaveform", "Mult",
    },
    {
        "< Demo: 05 >",
        "Frequency 100",
        "Style square",
        "Duration 5.0",
        "Amplitude 15",
        "Sweep On",
        "FreqStop 3000",
        "BuildChord A A# C# D F G# ",
        "Add",
        "Sweep Off",
        "Frequency 400",
        "Style saw",
        "BuildWaveform",
        "Mult",
    },
    {
        "< Demo: 06 >", "Style chunosta", "Duration 0.5",   "Sweep On",      "BuildWaveform", "Add",    "Append",
        "Append",       "Append",         "Append",         "Append",        "Append",        "Append", "Append",
        "Append",       "Append",         "Append",         "Append",        "Append",        "Append", "Append",
        "Duration 8.0", "Style sine",     "Frequency 1000", "FreqStop 3000", "Mult",
    },
    {
        "< Demo: 07 >",  "Style square", "Duration 0.5", "Sweep On",      "BuildWaveform", "Add",
        "Frequency 880", "FreqStop 440", "Append",       "Frequency 440", "FreqStop 880",  "Append",
        "Frequency 880", "FreqStop 440", "Append",       "Frequency 440", "FreqStop 880",  "Append",
        "Frequency 880", "FreqStop 440", "Append",       "Frequency 440", "FreqStop 880",  "Append",
        "Frequency 880", "FreqStop 440", "Append",       "Frequency 440", "FreqStop 880",  "Append",
        "Frequency 880", "FreqStop 440", "Append",       "Frequency 440", "FreqStop 880",  "Append",
        "Frequency 880", "FreqStop 440", "Append",       "Duration 6.0",  "Style organ",   "Frequency 50",
        "FreqStop 100",  "Mult",
    },
    {
        "< Demo: 08 >",
        "Frequency 400",
        "Style organ",
        "Duration 8.0",
        "Sweep On",
        "FreqStop 500",
        "BuildWaveform",
        "Add",
        "Frequency 500",
        "FreqStop 400",
        "Add",
        "Sweep Off",
        "Frequency 80",
        "Style sine",
        "Mult",
    },
    {
        "< Demo: 09 >",
        "Frequency 250",
        "Style square",
        "Duration 4.0",
        "BuildChord A A# C# D F G# ",
        "Add",
        "-3dB",
        "Style chunosta",
        "Frequency 110",
        "BuildWaveform",
        "Mult",
    },
    {
        "< Demo: 10 >",
        "Frequency 3000",
        "Duration 3.6",
        "Sweep On",
        "FreqStop 100",
        "BuildChord A A# C# D F G#",
        "Add",
    },
    {
        "< Demo: 11 >",  "Frequency 400", "Style chunosta", "Duration 0.2",
        "BuildChord A",  "Add",           "BuildChord C#",  "Append",
        "BuildChord E",  "Append",        "Amplitude 0",    "BuildChord E",
        "Append",        "Amplitude 20",  "BuildChord E",   "Append",
        "Amplitude 0",   "BuildChord E",  "Append",         "Amplitude 20",
        "BuildChord E",  "Append",        "Amplitude 0",    "BuildChord E",
        "Append",        "Amplitude 20",  "BuildChord E",   "Append",
        "Amplitude 0",   "BuildChord E",  "Append",         "Amplitude 20",
        "BuildChord E",  "Append",        "BuildChord E",   "Append",
        "Frequency 800", "BuildChord A",  "Append",         "Frequency 400",
        "Duration 0.4",  "BuildChord E",  "Append",         "Duration 0.2",
        "BuildChord C#", "Append",        "BuildChord D",   "Append",
        "BuildChord E",  "Append",        "Amplitude 0",    "BuildChord E",
        "Append",        "Amplitude 20",  "BuildChord E",   "Append",
        "BuildChord E",  "Append",        "BuildChord D",   "Append",
        "Duration 0.4",  "BuildChord B",  "Append",         "BuildChord A C# E",
        "Append",        "+3dB",
    },
    {
        "< Demo: 12 >",
        "Frequency 250",
        "Style saw",
        "Duration 2.0",
        "BuildChord A B D",
        "Add",
        "BuildChord A C E ",
        "Append",
        "BuildChord A C E G ",
        "Append",
        "BuildChord B D G ",
        "Append",
    },
}};

}  // namespace

// Demos are numbered from 1, so number - 1 picks the slot: demo 1 is kDemos[0] and demo 12 is
// kDemos[11]. std::array::at throws std::out_of_range for anything outside 1 to kDemoCount. A 0 or
// a negative number turns into a huge index after the cast to size_t and is refused the same way.
// The reference is to the table itself, so callers read the lines without a new vector being
// built.
const std::vector<std::string_view>& demoLines(int number) { return kDemos.at(static_cast<std::size_t>(number - 1)); }

// Builds the editor text by putting a line break after every line, the last one included. Example:
// demo 10 has seven lines, so its text holds seven line breaks, starts with its header line and
// ends with Add and a break.
std::string demoText(int number) {
  // Starts empty; an out-of-range number throws from demoLines before anything is added.
  std::string text;
  // Each line goes in as written, so a blank before a closing quote, as in the line BuildChord A B
  // D with its trailing blank, stays in the text for the interpreter to strip.
  for (std::string_view line : demoLines(number)) {
    text += line;
    // The break follows each line instead of separating lines, and that is what leaves the empty
    // last line the header promises.
    text += '\n';
  }
  // Each call builds a fresh string, so a caller may edit it without touching the demo table.
  return text;
}

}  // namespace wobble
