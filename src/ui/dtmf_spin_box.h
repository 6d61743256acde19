#pragma once
// A spin box whose arrows change a whole value (the panel's DTMF spin range) without
// writing its edit box: the program writes the text (the value in tenths of a second)
// itself.

#include <QAbstractSpinBox>

#include "core/panel_state.h"

namespace wobble {

class DtmfSpinBox : public QAbstractSpinBox {
  Q_OBJECT
  // What assistive technology reads as the spin box's value: seconds, as the box shows them.
  Q_PROPERTY(double value READ seconds)
  Q_PROPERTY(double minimum READ minimumSeconds CONSTANT)
  Q_PROPERTY(double maximum READ maximumSeconds CONSTANT)
  Q_PROPERTY(double singleStep READ stepSeconds CONSTANT)

 public:
  explicit DtmfSpinBox(QWidget* parent);

  int value() const { return value_; }
  void setValue(int value);  // no signal
  int minimum() const { return kDtmfSpinMin; }
  int maximum() const { return kDtmfSpinMax; }
  double seconds() const { return value_ / 10.0; }
  double minimumSeconds() const { return minimum() / 10.0; }
  double maximumSeconds() const { return maximum() / 10.0; }
  double stepSeconds() const { return 0.1; }

  void stepBy(int steps) override;

  // The edit box shows the program's text, not the value.
  QLineEdit* editBox() const { return lineEdit(); }
  QString text() const;
  void setTextQuietly(const QString& text);  // no textEditedByUser

 signals:
  void stepped(int steps);  // an arrow, a wheel turn or an arrow key, before the text is written
  void textEditedByUser(const QString& text);

 protected:
  StepEnabled stepEnabled() const override;

 private:
  int value_ = 1;
};

}  // namespace wobble
