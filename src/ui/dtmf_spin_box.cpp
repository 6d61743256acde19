/*
 * Keeps a whole value within the DTMF spin range and turns steps into a stepped signal without
 * touching the value or text; the owner then calls setValue and setTextQuietly.
 */
#include "ui/dtmf_spin_box.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace wobble {

DtmfSpinBox::DtmfSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setAccelerated(false);
  setKeyboardTracking(true);
  connect(lineEdit(), &QLineEdit::textEdited, this, &DtmfSpinBox::textEditedByUser);
}

void DtmfSpinBox::setValue(int value) { value_ = std::clamp(value, minimum(), maximum()); }

void DtmfSpinBox::stepBy(int steps) {
  // The owner sets the new value and writes the text.
  const int taken = std::clamp(value_ + steps, minimum(), maximum()) - value_;
  // Steps are cut to what the range allows: one below the maximum, stepBy(3) emits stepped(1); at
  // the maximum nothing is emitted.
  if (taken != 0) emit stepped(taken);
}

QString DtmfSpinBox::text() const { return lineEdit()->text(); }

void DtmfSpinBox::setTextQuietly(const QString& text) {
  const QSignalBlocker block(lineEdit());
  if (lineEdit()->text() != text) lineEdit()->setText(text);
}

QAbstractSpinBox::StepEnabled DtmfSpinBox::stepEnabled() const {
  StepEnabled enabled = StepNone;
  // The arrows follow value_ alone, so they change with setValue, not with the typed text.
  if (value_ < maximum()) enabled |= StepUpEnabled;
  if (value_ > minimum()) enabled |= StepDownEnabled;
  return enabled;
}

}  // namespace wobble
