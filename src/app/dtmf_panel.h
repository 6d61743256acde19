#pragma once
// The DTMF panel: the keys to send, DTMF Send and the tone length.

#include <QLineEdit>
#include <QObject>

#include "app/window_panel.h"
#include "ui/dtmf_spin_box.h"

namespace wobble {

class DtmfPanel {
 public:
  DtmfPanel(QWidget* client, const PanelContext& context);

  QLineEdit* dtmfField;
  ImageButton* sendButton;
  DtmfSpinBox* durationSpin;
};

}  // namespace wobble
