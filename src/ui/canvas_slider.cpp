#include "ui/canvas_slider.h"

#include <QAccessible>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/number_text.h"
#include "ui/accessible_controls.h"

namespace wobble {
namespace {

const QColor kBandLeft(0xFF, 0x5F, 0x5F);
const QColor kBandRight(0x91, 0xA1, 0x48);
const QColor kKnob(0x60, 0x5B, 0x50);
// Disabled: the same shapes in greys, the left part still darker than the right and the
// knob darkest, so the value stays readable while the slider plainly does not take input.
const QColor kDisabledBandLeft(0xA0, 0xA0, 0xA0);
const QColor kDisabledBandRight(0xD0, 0xD0, 0xD0);
const QColor kDisabledKnob(0x78, 0x78, 0x78);
constexpr int kBorder = 2;
// Page Up and Page Down move this many steps.
constexpr int kPageSteps = 10;

}  // namespace

CanvasSlider::CanvasSlider(QWidget* parent, int x, int y, int w, int h, int initialValue, int maximum,
                           QColor background)
    : QFrame(parent),
      w_(w),
      innerHeight_(std::max(h, 7) + 1),
      maximum_(std::max(maximum, 1)),
      background_(background),
      canvas_() {
  installAccessibleControls();  // before Qt could make a plain frame's interface for it
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kBorder);
  setGeometry(x, y, w + 2 * kBorder, innerHeight_ + 2 * kBorder);
  // Tab reaches it; a click does not take the focus, so clicking the slider while a text
  // field is being edited does not end that edit.
  setFocusPolicy(Qt::TabFocus);
  // The knob is at least 7 pixels wide, the band a third of the height.
  knobWidth_ = std::max(static_cast<int>(pixelsPerUnit()), 7);
  bandThickness_ = innerHeight_ / 3;
  value_ = std::clamp(initialValue, 1, maximum_);
  paintCanvas();
}

void CanvasSlider::drawValue(int v) {
  const bool changed = v != value_;
  value_ = v;
  paintCanvas();
  if (changed) {
    QAccessibleValueChangeEvent event(this, shownValue(v));
    QAccessible::updateAccessibility(&event);
  }
}

void CanvasSlider::paintCanvas() {
  const float knob = static_cast<float>(value_) * pixelsPerUnit() - static_cast<float>(knobWidth_) / 2.0f - 1.0f;
  knobX_ = std::clamp(roundHalfEvenToInt(knob), 0, w_ - knobWidth_);
  const bool enabled = isEnabled();

  // At the screen's pixel ratio, so the knob's corners are drawn at its resolution.
  const qreal ratio = devicePixelRatioF();
  if (canvas_.isNull() || canvas_.devicePixelRatio() != ratio) {
    canvas_ = QImage(static_cast<int>(std::ceil(w_ * ratio)), static_cast<int>(std::ceil(innerHeight_ * ratio)),
                     QImage::Format_RGB32);
    canvas_.setDevicePixelRatio(ratio);
  }
  QPainter p(&canvas_);
  p.fillRect(0, 0, w_, innerHeight_, background_);
  p.fillRect(knobX_, bandThickness_ + 1, w_, bandThickness_, enabled ? kBandRight : kDisabledBandRight);
  p.fillRect(0, bandThickness_ + 1, knobX_, bandThickness_, enabled ? kBandLeft : kDisabledBandLeft);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPainterPath knobPath;
  knobPath.addRoundedRect(QRectF(knobX_, 1, knobWidth_, innerHeight_ - 2), 2, 2);
  p.fillPath(knobPath, enabled ? kKnob : kDisabledKnob);
  p.end();
  update();
}

void CanvasSlider::setShownUnits(double perStep, double offset, int decimals) {
  shownPerStep_ = perStep;
  shownOffset_ = offset;
  shownDecimals_ = decimals;
}

QString CanvasSlider::shownText(int v) const { return QString::number(shownValue(v), 'f', shownDecimals_); }

void CanvasSlider::setValueAsUser(int value) {
  const int v = std::clamp(value, 1, maximum_);
  if (v == value_ || !isEnabled()) return;
  handleSliderEvent(EventType::LeftButtonDown, v);
  emit valueSet(value_);
  const int result = handleSliderEvent(EventType::LeftButtonUp, 0);
  if (result != 0) emit released(result);
}

void CanvasSlider::keyPressEvent(QKeyEvent* event) {
  int target = 0;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: target = value_ - 1; break;
    case Qt::Key_Right:
    case Qt::Key_Up: target = value_ + 1; break;
    case Qt::Key_PageDown: target = value_ - kPageSteps; break;
    case Qt::Key_PageUp: target = value_ + kPageSteps; break;
    case Qt::Key_Home: target = 1; break;
    case Qt::Key_End: target = maximum_; break;
    default: QFrame::keyPressEvent(event); return;
  }
  event->accept();
  setValueAsUser(target);
}

void CanvasSlider::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) paintCanvas();
}

int CanvasSlider::handleSliderEvent(EventType type, int explicitValue, int mouseX, bool leftButtonHeld) {
  if (type == EventType::LeftButtonUp) return lastSetValue_;
  if (type != EventType::LeftButtonDown && !(type == EventType::MouseMove && leftButtonHeld)) return 0;
  int v = 0;
  if (explicitValue != 0) {
    v = std::clamp(explicitValue, 1, maximum_);
  } else {
    // Truncated, so pixel 0 is value 1 and the last pixel the maximum. The pointer is
    // confined to the canvas while dragging; a position outside still maps inside.
    const int x = std::clamp(mouseX, 0, w_ - 1);
    v = std::clamp(static_cast<int>(static_cast<float>(x) / pixelsPerUnit()) + 1, 1, maximum_);
  }
  lastSetValue_ = v;
  drawValue(v);
  return 0;
}

int CanvasSlider::mouseXInDrawingArea(const QMouseEvent* event) const {
  return static_cast<int>(event->position().x()) - kBorder;
}

void CanvasSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  handleSliderEvent(EventType::LeftButtonDown, 0, mouseXInDrawingArea(event));
  emit valueSet(value_);
}

void CanvasSlider::mouseMoveEvent(QMouseEvent* event) {
  const bool held = (event->buttons() & Qt::LeftButton) != 0;
  if (!held) return;
  // Keep the pointer inside the drawing area while the button is held. The window system
  // then reports a move to where the pointer was put back, so the area must reach the last
  // pixel (x = w - 1, the maximum) or a drag past the end settles one short of it.
  const QRect area(kBorder, kBorder, w_, innerHeight_);
  const QPoint local = event->position().toPoint();
  if (!area.contains(local)) {
    const QPoint confined(std::clamp(local.x(), area.left(), area.right()),
                          std::clamp(local.y(), area.top(), area.bottom()));
    QCursor::setPos(mapToGlobal(confined));
  }
  handleSliderEvent(EventType::MouseMove, 0, mouseXInDrawingArea(event), held);
  emit valueSet(value_);
}

void CanvasSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const int result = handleSliderEvent(EventType::LeftButtonUp, 0);
  if (result != 0) emit released(result);
}

void CanvasSlider::paintEvent(QPaintEvent* event) {
  if (canvas_.devicePixelRatio() != devicePixelRatioF()) paintCanvas();  // moved to another screen
  QFrame::paintEvent(event);
  QPainter p(this);
  p.drawImage(kBorder, kBorder, canvas_);
  if (hasFocus()) {
    // The focus mark: a dotted line round the drawing area, as the image buttons draw theirs.
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(kBorder, kBorder, w_ - 1, innerHeight_ - 1);
  }
}

}  // namespace wobble
