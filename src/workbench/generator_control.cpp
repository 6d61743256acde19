/*
 * Replays the generator last used on the Single buffer, and resets the panel from a default
 * PanelState before clearing through that replay.
 */
#include "workbench/generator_control.h"

#include "workbench/buffer_clear.h"
#include "workbench/build_chord.h"
#include "workbench/build_waveform.h"
#include "workbench/send_dtmf.h"

namespace wobble {

void rerunLastGenerator(Workbench& wb) {
  switch (wb.lastGenerator) {
    case Generator::Waveform: buildWaveformFromPanel(wb); break;
    case Generator::Chord:
      buildChord(wb);  // the recipe line is not wanted here
      break;
    case Generator::Dtmf: sendDtmf(wb); break;
    case Generator::None:
      clearSingleBuffer(wb);
      wb.report().drawBufferView(BufferId::Single);
      break;
  }
}

void resetToDefaults(Workbench& wb) {
  const PanelState defaults;
  forEachSetting([&](const auto& row) {
    // Each row names a PanelState member through a member pointer; rows not marked Default keep
    // their value.
    if (row.onReset == OnReset::Default) wb.panel.*row.member = defaults.*row.member;
  });
  wb.lastDtmfDuration = 0.1f;
  wb.report().panelChanged();
  wb.report().resetScrollPosition(BufferId::Single);
  // Setting None first makes the rerun clear and redraw the Single buffer instead of regenerating
  // it.
  wb.lastGenerator = Generator::None;
  rerunLastGenerator(wb);
  wb.report().discardPendingEvents();
}

}  // namespace wobble
