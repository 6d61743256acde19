/*
 * Builds the DTMF panel's key field, DTMF Send button and duration spin box, and wires it both
 * ways. User edits go out as workbench actions through the context's control event; faces
 * registered on PanelState fields copy the workbench's values back into the widgets. The faces
 * write under QSignalBlocker or with setTextQuietly, so a redisplay does not come back as another
 * edit. The field and spin box pass their text as typed, apart from the capitals, and the
 * workbench functions they call decide what the panel then shows.
 */
#include "app/dtmf_panel.h"

#include <QSignalBlocker>

#include "app/window_controls.h"
#include "core/panel_state.h"
#include "workbench/user_actions.h"

namespace wobble {

DtmfPanel::DtmfPanel(QWidget* client, const PanelContext& context) {
  QFrame* dtmfPanel = nullptr;
  QWidget* d = makeContainer(client, 535, 270, 165, 70, dtmfPanel);
  named(dtmfPanel, "dtmfPanel");
  dtmfField = named(makeTextField(d, 5, 5, 150, 25, QStringLiteral("867-5309")), "dtmfField");
  dtmfField->setToolTip(QStringLiteral("valid chars = 0-9, A-D, *, #, ., -"));
  sendButton = named(context.button(d, 5, 35, 90, 25, "DTMF Send"), "dtmfSendButton");
  sendButton->setToolTip(QStringLiteral("build the DTMF string"));
  setGeneratorColours(sendButton);
  durationSpin = named(new DtmfSpinBox(d), "dtmfDurationSpin");
  durationSpin->setGeometry(100, 35, 55, 25);
  durationSpin->setValue(1);
  // The spin box starts on 1 and shows the label dtmfSpinText makes for 1, the same text the
  // dtmfSpinLabel face later writes.
  durationSpin->setTextQuietly(QString::fromStdString(dtmfSpinText(1)));
  durationSpin->setToolTip(QStringLiteral("tone duration (seconds)"));
  setFieldColours(durationSpin);

  Workbench& wb = context.wb;
  const auto& event = context.controlEvent;
  context.onClick(sendButton, [&wb] { clickDtmfSend(wb); }, "DTMF Send");
  QObject::connect(dtmfField, &QLineEdit::textEdited, dtmfField, [this, &wb, event](const QString& text) {
    // The field turns typed letters into capitals.
    const QString upper = text.toUpper();
    // Only a changed text is written back; setText would otherwise move the cursor to the end, so
    // the position is saved and restored, and the blocker keeps the field's own signals quiet
    // during the swap.
    if (upper != text) {
      const QSignalBlocker block(dtmfField);
      const int cursor = dtmfField->cursorPosition();
      dtmfField->setText(upper);
      dtmfField->setCursorPosition(cursor);
    }
    // The workbench gets the capitalised text, so "867-5309a" arrives as "867-5309A".
    event([&wb, upper] { editDtmfField(wb, upper.toStdString()); }, {});
  });
  QObject::connect(durationSpin, &DtmfSpinBox::textEditedByUser, durationSpin, [&wb, event](const QString& text) {
    event([&wb, text] { editDtmfSpinText(wb, text.toStdString()); }, {});
  });
  QObject::connect(durationSpin, &DtmfSpinBox::stepped, durationSpin,
                   [&wb, event](int steps) { event([&wb, steps] { stepDtmfSpin(wb, steps); }, {}); });

  SettingFaces& faces = context.faces;
  faces.show(&PanelState::dtmfText, [this](const Workbench& wb) {
    const QSignalBlocker block(dtmfField);
    const QString value = QString::fromStdString(wb.panel.dtmfText);
    // Comparing first leaves the cursor and selection alone when the workbench's text already
    // matches what the user typed.
    if (dtmfField->text() != value) dtmfField->setText(value);
  });
  faces.show(&PanelState::dtmfSendOn, [this](const Workbench& wb) { sendButton->setToggleState(wb.panel.dtmfSendOn); });
  faces.show(&PanelState::dtmfSpinValue, [this](const Workbench& wb) { durationSpin->setValue(wb.panel.dtmfSpinValue); });
  faces.show(&PanelState::dtmfSpinLabel, [this](const Workbench& wb) {
    durationSpin->setTextQuietly(QString::fromStdString(wb.panel.dtmfSpinLabel));
  });
}

}  // namespace wobble
