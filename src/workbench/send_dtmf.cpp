#include "workbench/send_dtmf.h"

#include <string_view>

#include "core/number_text.h"
#include "synth/dtmf_table.h"
#include "workbench/buffer_clear.h"
#include "workbench/build_waveform.h"
#include "workbench/operations.h"

namespace wobble {
namespace {

// A silence is made as a pair of 1000 Hz tones in the silence style, so it takes the same
// road (and the same length) as a key.
constexpr float kGapToneHz = 1000.0f;

std::string_view trimTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

void appendTonePair(Workbench& wb, float lowHz, float highHz, int amplitude, float durationSec, WaveStyle style) {
  const float tones[2] = {lowHz, highHz};
  for (int i = 0; i < 2; ++i) {
    const float wholeHz = roundHalfAway(tones[i] * durationSec) / durationSec;
    synthesizeWithPanel(wb, wb.scratchBuffer, wholeHz, amplitude, durationSec, style);
    combineInto(wb, wb.scratchBuffer, wb.singleBuffer, i == 0 ? BufferOperation::MixAtEnd : BufferOperation::Append);
  }
}

}  // namespace

int dtmfToneAmplitude(int a) {
  const float level = static_cast<float>(a) * (1.1f - 0.006f * static_cast<float>(a));
  return roundHalfEvenToInt(level);
}

void sendDtmf(Workbench& wb) {
  const float toneSec = static_cast<float>(wb.panel.dtmfSpinValue) / 10.0f;
  const int amplitude = dtmfToneAmplitude(panelAmplitudePercent(wb.panel));
  const WaveStyle style = panelStyle(wb.panel);
  const std::string keys(trimTrailingSpaces(wb.panel.dtmfText));
  if (keys.empty()) return;

  // Recorded only on a change, and the change is remembered with capture off too, so a
  // recipe states the duration once and again only when it changes.
  if (toneSec != wb.lastDtmfDuration) {
    wb.lastDtmfDuration = toneSec;
    captureLine(wb, "DTMFduration " + formatFixed(toneSec, 2));
  }

  clearSingleBuffer(wb);
  for (char c : keys) {
    // Once the Single buffer is full every further tone would be dropped.
    if ((wb.fullFlags & kSingleFullBit) != 0) break;
    if (const auto pair = dtmfPair(c)) {
      appendTonePair(wb, static_cast<float>(pair->lowHz), static_cast<float>(pair->highHz), amplitude, toneSec, style);
    } else if (isDtmfGap(c)) {
      appendTonePair(wb, kGapToneHz, kGapToneHz, amplitude, toneSec, WaveStyle::silence);
    }
  }
  if (!wb.singleHasData && wb.singleBuffer.dataSize() != 0) markHasData(wb, BufferId::Single);
  wb.report().drawBufferView(BufferId::Single);
}

}  // namespace wobble
