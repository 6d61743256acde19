#include "workbench/build_chord.h"

#include <cmath>

#include "core/number_text.h"
#include "synth/note_table.h"
#include "workbench/buffer_clear.h"
#include "workbench/build_waveform.h"
#include "workbench/operations.h"

namespace wobble {
namespace {

std::string stripBothEnds(std::string text, char c) {
  const auto first = text.find_first_not_of(c);
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(c);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string restoredFreqStopText(float stopHz) {
  return stripBothEnds(stripBothEnds(formatFixed(stopHz, 4), '0'), '.');
}

std::string buildChord(Workbench& wb) {
  PanelState& panel = wb.panel;
  const float baseHz = panelFrequencyHz(panel);
  const int amplitude = panelAmplitudePercent(panel);
  const float durationSec = panelDurationSec(panel);
  const WaveStyle style = panelStyle(panel);

  int noteCount = 0;
  for (bool on : panel.notesOn) noteCount += on ? 1 : 0;
  if (noteCount == 0) {
    // The A major triad.
    panel.notesOn[0] = panel.notesOn[4] = panel.notesOn[7] = true;
    noteCount = 3;
    wb.report().panelChanged();
  }
  // The notes share the level: their peaks add up to sqrt(n) times the note amplitude.
  const int noteAmplitude =
      roundHalfEvenToInt(static_cast<float>(amplitude) / std::sqrt(static_cast<float>(noteCount)));

  clearSingleBuffer(wb);

  // Every note sweeps by the same ratio as the panel's stop frequency to A.
  float stopHz = 0.0f;
  float ratio = 0.0f;
  if (panel.sweepOn) {
    stopHz = readLeadingNumber(panel.freqStopText);
    ratio = stopHz / baseHz;
  }
  const bool sweepNotes = panel.sweepOn && stopHz != 0.0f;

  std::string line = "BuildChord ";
  int remaining = noteCount;
  for (int j = 0; j < kNoteCount; ++j) {
    if (!panel.notesOn[static_cast<std::size_t>(j)]) continue;
    const float noteHz = wholeCycleNoteHz(baseHz, j, durationSec);
    if (sweepNotes) panel.freqStopText = formatFixed(noteHz * ratio, 10);
    synthesizeWithPanel(wb, wb.scratchBuffer, noteHz, noteAmplitude, durationSec, style);
    if (sweepNotes) panel.freqStopText = restoredFreqStopText(stopHz);
    line += std::string(kNoteCaptions[static_cast<std::size_t>(j)]) + " ";
    // All notes but the last mix onto the frames after the (cleared) data; the last one
    // lengthens the data by one note.
    if (remaining > 1) {
      combineInto(wb, wb.scratchBuffer, wb.singleBuffer, BufferOperation::MixAtEnd);
      --remaining;
    } else {
      combineInto(wb, wb.scratchBuffer, wb.singleBuffer, BufferOperation::Append);
    }
  }
  if (sweepNotes) wb.report().panelChanged();

  if (!wb.singleHasData) markHasData(wb, BufferId::Single);
  wb.report().drawBufferView(BufferId::Single);
  return line;
}

}  // namespace wobble
