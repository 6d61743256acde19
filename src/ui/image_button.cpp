#include "ui/image_button.h"

#include <QAccessible>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <cmath>

#include "ui/accessible_controls.h"

namespace wobble {
namespace {

// The empty look's colours, the same on both faces.
const QColor kEmptyTop(0xA0, 0xA0, 0xA0);
const QColor kEmptyBottom(0x80, 0x80, 0x80);
const QColor kEmptyText(0xD0, 0xD0, 0xD0);

// The button's 3D frame, two pixels wide like a standard push button.
constexpr int kFrame = 2;

void applyColor(QColor& target, const FaceColor& value) {
  if (value.kind == FaceColor::Kind::Set) target = value.color;
}

void applyOnColor(QColor& target, const QColor& offColor, const FaceColor& value) {
  if (value.kind == FaceColor::Kind::CopyOff) {
    target = offColor;
  } else {
    applyColor(target, value);
  }
}

}  // namespace

ImageButton::ImageButton(QWidget* parent, int x, int y, int width, int height, const QString& offText,
                         const QString& onText, const QFont& font)
    : QAbstractButton(parent),
      onText_(onText.isEmpty() ? offText : onText),
      offText_(offText),
      font_(font),
      faceSize_(width, height) {
  // Before anything that would tell assistive technology about the button, or Qt makes a
  // plain button's interface for it and keeps that.
  installAccessibleControls();
  setGeometry(x, y, width, height);
  setFocusPolicy(Qt::StrongFocus);
  setText(offText_);  // the face shows the text; assistive technology reads the face
  drawButtonFaces();
}

void ImageButton::paintFace(QImage& image, QColor top, QColor bottom, QColor text, const QString& caption) const {
  // At the screen's pixel ratio, so the caption is drawn sharp at its resolution; the
  // painter still works in the button's own pixels.
  const qreal ratio = devicePixelRatioF();
  if (image.isNull() || image.devicePixelRatio() != ratio) {
    image = QImage(static_cast<int>(std::ceil(faceSize_.width() * ratio)),
                   static_cast<int>(std::ceil(faceSize_.height() * ratio)), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
  }
  QPainter p(&image);
  // Exactly the top colour at row 0, blending per channel to the bottom colour at row
  // `height`. Row by row: a gradient brush samples at pixel centres through a colour
  // table and misses both the exact top colour and the per-channel steps.
  const int height = faceSize_.height();
  auto blend = [height](int from, int to, int row) { return from + (to - from) * row / height; };
  for (int row = 0; row < height; ++row) {
    const QColor colour(blend(top.red(), bottom.red(), row), blend(top.green(), bottom.green(), row),
                        blend(top.blue(), bottom.blue(), row));
    p.fillRect(0, row, faceSize_.width(), 1, colour);
  }
  p.setFont(font_);
  p.setPen(text);
  const QFontMetrics metrics(font_);
  const int textWidth = metrics.horizontalAdvance(caption);
  const int textHeight = metrics.height();
  // Integer halves, truncating: a caption wider than the face starts left of it.
  const int x = (faceSize_.width() - textWidth) / 2;
  const int y = (faceSize_.height() - textHeight) / 2;
  p.drawText(x, y + metrics.ascent(), caption);
}

void ImageButton::drawButtonFaces() {
  if (isEmpty_) {
    paintFace(onImage_, kEmptyTop, kEmptyBottom, kEmptyText, onText_);
    paintFace(offImage_, kEmptyTop, kEmptyBottom, kEmptyText, offText_);
  } else {
    paintFace(onImage_, onTop_, onBottom_, onTextColor_, onText_);
    paintFace(offImage_, offTop_, offBottom_, offTextColor_, offText_);
  }
  update();
}

void ImageButton::setButtonColors(const FaceColor& offTop, const FaceColor& offBottom, const FaceColor& onTop,
                                  const FaceColor& onBottom) {
  applyColor(offTop_, offTop);
  applyColor(offBottom_, offBottom);
  applyOnColor(onTop_, offTop_, onTop);
  applyOnColor(onBottom_, offBottom_, onBottom);
  drawButtonFaces();
}

void ImageButton::setButtonTextColors(const FaceColor& offText, const FaceColor& onText) {
  applyColor(offTextColor_, offText);
  applyOnColor(onTextColor_, offTextColor_, onText);
  drawButtonFaces();
}

void ImageButton::setToggleState(bool on) {
  if (isOn_ == on) return;
  isOn_ = on;
  update();  // only the shown image changes; the faces are not repainted
  if (isToggle_) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
  if (onText_ != offText_ && accessibleName().isEmpty()) {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
}

void ImageButton::setEmptyLook(bool empty) {
  isEmpty_ = empty;
  setEnabled(!empty);
  drawButtonFaces();
}

void ImageButton::paintEvent(QPaintEvent*) {
  if (onImage_.devicePixelRatio() != devicePixelRatioF()) drawButtonFaces();  // moved to another screen
  QPainter p(this);
  const QRect outer = rect();
  const QRect inner = outer.adjusted(kFrame, kFrame, -kFrame, -kFrame);
  const bool down = isDown();
  const QImage& face = isOn_ ? onImage_ : offImage_;

  // The face image centred on the button, clipped to the inside of the frame; one pixel
  // lower and to the right while the button is held down.
  p.save();
  p.setClipRect(inner);
  QPoint origin((width() - faceSize_.width()) / 2, (height() - faceSize_.height()) / 2);
  if (down) origin += QPoint(1, 1);
  if (isEnabled() || isEmpty_) {
    p.drawImage(origin, face);
  } else {
    p.drawImage(origin, face);
    p.fillRect(inner, QColor(255, 255, 255, 110));  // dimmed while disabled
  }
  p.restore();

  // A raised frame, sunken while held down.
  const QColor light(0xFF, 0xFF, 0xFF);
  const QColor midLight(0xE3, 0xE3, 0xE3);
  const QColor dark(0xA0, 0xA0, 0xA0);
  const QColor shadow(0x40, 0x40, 0x40);
  const QColor topLeftOuter = down ? shadow : light;
  const QColor topLeftInner = down ? dark : midLight;
  const QColor bottomRightOuter = down ? light : shadow;
  const QColor bottomRightInner = down ? midLight : dark;
  const int r = outer.right();
  const int b = outer.bottom();
  p.setPen(topLeftOuter);
  p.drawLine(0, 0, r - 1, 0);
  p.drawLine(0, 0, 0, b - 1);
  p.setPen(topLeftInner);
  p.drawLine(1, 1, r - 2, 1);
  p.drawLine(1, 1, 1, b - 2);
  p.setPen(bottomRightOuter);
  p.drawLine(0, b, r, b);
  p.drawLine(r, 0, r, b);
  p.setPen(bottomRightInner);
  p.drawLine(1, b - 1, r - 1, b - 1);
  p.drawLine(r - 1, 1, r - 1, b - 1);

  if (hasFocus()) {
    QPen focusPen(Qt::black, 1, Qt::DotLine);
    p.setPen(focusPen);
    p.drawRect(inner.adjusted(1, 1, -2, -2));
  }
}

}  // namespace wobble
