/*
 * Draws the span slider through the style with the style's own focus outline turned off, then lays
 * the window's dotted focus mark over it. Its milliseconds come from the view math for the bar's
 * sample rate and view width.
 */
#include "ui/span_bar.h"

#include <QStyleOptionSlider>
#include <QStylePainter>

#include "ui/accessible_controls.h"
#include "ui/focus_mark.h"
#include "ui/view_math.h"

namespace wobble {

SpanBar::SpanBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  installAccessibleControls();  // before Qt could make a plain slider's interface for it
}

float SpanBar::milliseconds(int span) const { return spanMilliseconds(span, sampleRate_, viewWidth_); }

void SpanBar::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionSlider option;
  initStyleOption(&option);
  // Clearing the focus flag stops the style from drawing its thin outline, so the dotted mark
  // drawn below is the only one.
  option.state &= ~QStyle::State_HasFocus;
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  if (tickPosition() != NoTicks) option.subControls |= QStyle::SC_SliderTickmarks;
  p.drawComplexControl(QStyle::CC_Slider, option);
  if (hasFocus()) drawFocusMark(p, rect().adjusted(1, 1, -2, -2));
}

}  // namespace wobble
