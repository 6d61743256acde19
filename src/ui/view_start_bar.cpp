#include "ui/view_start_bar.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/accessible_controls.h"
#include "ui/focus_mark.h"

namespace wobble {

QAbstractSlider::SliderAction viewStartKeyAction(int key) {
  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up: return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_Right:
    case Qt::Key_Down: return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home: return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End: return QAbstractSlider::SliderToMaximum;
    default: return QAbstractSlider::SliderNoAction;
  }
}

ViewStartBar::ViewStartBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  installAccessibleControls();  // before Qt could make a plain scroll bar's interface for it
  setFocusPolicy(Qt::TabFocus);
}

void ViewStartBar::keyPressEvent(QKeyEvent* event) {
  const SliderAction action = viewStartKeyAction(event->key());
  if (action == SliderNoAction) {
    QScrollBar::keyPressEvent(event);
    return;
  }
  event->accept();
  // As the arrows of the bar would: the owner hears of the move through valueChanged.
  triggerAction(action);
}

void ViewStartBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  if (!hasFocus()) return;
  QPainter p(this);
  drawFocusMark(p, rect().adjusted(1, 1, -2, -2));
}

}  // namespace wobble
