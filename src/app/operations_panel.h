#pragma once
// The operations column: Add, Append, Mult, Mirror, +3dB and -3dB on the Composite buffer.

#include "app/window_panel.h"

namespace wobble {

class OperationsPanel {
 public:
  OperationsPanel(QWidget* client, const PanelContext& context);
};

}  // namespace wobble
