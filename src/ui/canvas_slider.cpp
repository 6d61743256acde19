#include "ui/canvas_slider.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "core/number_text.h"

namespace wobble {
namespace {

const QColor kBandLeft(0xFF, 0x5F, 0x5F);
const QColor kBandRight(0x91, 0xA1, 0x48);
const QColor kKnob(0x60, 0x5B, 0x50);
constexpr int kBorder = 2;

}  // namespace

CanvasSlider::CanvasSlider(QWidget* parent, int x, int y, int w, int h, int initialValue, int maximum,
                           QColor background)
    : QFrame(parent),
      w_(w),
      innerHeight_(std::max(h, 7) + 1),
      maximum_(std::max(maximum, 1)),
      background_(background),
      canvas_(w, std::max(h, 7) + 1, QImage::Format_RGB32) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kBorder);
  setGeometry(x, y, w + 2 * kBorder, innerHeight_ + 2 * kBorder);
  setFocusPolicy(Qt::NoFocus);
  // The knob is at least 7 pixels wide, the band a third of the height.
  knobWidth_ = std::max(static_cast<int>(pixelsPerUnit()), 7);
  bandThickness_ = innerHeight_ / 3;
  drawValue(std::clamp(initialValue, 1, maximum_));
}

void CanvasSlider::drawValue(int v) {
  value_ = v;
  const float knob = static_cast<float>(v) * pixelsPerUnit() - static_cast<float>(knobWidth_) / 2.0f - 1.0f;
  knobX_ = std::clamp(roundHalfEvenToInt(knob), 0, w_ - knobWidth_);

  QPainter p(&canvas_);
  p.fillRect(0, 0, w_, innerHeight_, background_);
  p.fillRect(knobX_, bandThickness_ + 1, w_, bandThickness_, kBandRight);
  p.fillRect(0, bandThickness_ + 1, knobX_, bandThickness_, kBandLeft);
  p.setRenderHint(QPainter::Antialiasing, false);
  QPainterPath knobPath;
  knobPath.addRoundedRect(QRectF(knobX_, 1, knobWidth_, innerHeight_ - 2), 2, 2);
  p.fillPath(knobPath, kKnob);
  p.end();
  update();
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
  QFrame::paintEvent(event);
  QPainter p(this);
  p.drawImage(kBorder, kBorder, canvas_);
}

}  // namespace wobble
