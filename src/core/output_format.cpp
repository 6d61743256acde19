/*
 * Finds a sample rate choice from typed text, and joins every choice's text into one list.
 */
#include "core/output_format.h"

namespace wobble {

const SampleRateChoice* findSampleRate(std::string_view text) {
  for (const SampleRateChoice& choice : kSampleRates) {
    // Either form finds a choice: "5512.5" and "5513" both return the first.
    if (text == choice.text || text == std::to_string(choice.rate)) return &choice;
  }
  return nullptr;
}

std::string sampleRateTexts(std::string_view separator, std::string_view lastSeparator) {
  std::string joined;
  for (std::size_t i = 0; i < kSampleRates.size(); ++i) {
    // Only the gap before the final text uses lastSeparator.
    if (i > 0) joined += i + 1 == kSampleRates.size() ? lastSeparator : separator;
    joined += kSampleRates[i].text;
  }
  return joined;
}

}  // namespace wobble
