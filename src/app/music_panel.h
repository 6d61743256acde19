#pragma once
// The music panel: the twelve note buttons and Build Chord.

#include <array>

#include "app/window_panel.h"
#include "core/panel_state.h"

namespace wobble {

class MusicPanel {
 public:
  MusicPanel(QWidget* client, const PanelContext& context);

  std::array<ImageButton*, kNoteCount> noteButtons{};
  ImageButton* buildChordButton;
};

}  // namespace wobble
