#include "ui/view_start_bar.h"

#include <QKeyEvent>
#include <QPainter>

#include "ui/accessible_controls.h"
#include "ui/focus_mark.h"

namespace wobble {

ViewStartBar::ViewStartBar(QWidget* parent) : QScrollBar(Qt::Horizontal, parent) {
  installAccessibleControls();  // before Qt could make a plain scroll bar's interface for it
  setFocusPolicy(Qt::TabFocus);
}

void ViewStartBar::keyPressEvent(QKeyEvent* event) {
  SliderAction action = SliderNoAction;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: action = SliderSingleStepSub; break;
    case Qt::Key_Right:
    case Qt::Key_Down: action = SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = SliderPageStepSub; break;
    case Qt::Key_PageDown: action = SliderPageStepAdd; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: QScrollBar::keyPressEvent(event); return;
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
