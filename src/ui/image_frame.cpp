/*
 * Keeps the drawing area's image at the screen's pixel ratio and paints it inside the sunken
 * border; the constructor and setDrawingSize size frame and image, and painting signals the owner
 * when the ratio changes.
 */
#include "ui/image_frame.h"

#include <QPainter>
#include <cmath>

namespace wobble {

ImageFrame::ImageFrame(QWidget* parent, int x, int y, int width, int height)
    : QFrame(parent), drawWidth_(width), drawHeight_(height) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kBorder);
  setGeometry(x, y, width + 2 * kBorder, height + 2 * kBorder);
  setFocusPolicy(Qt::NoFocus);
  fitImageToScreen();
}

void ImageFrame::setDrawingSize(int width, int height) {
  if (width == drawWidth_ && height == drawHeight_) return;
  drawWidth_ = width;
  drawHeight_ = height;
  resize(width + 2 * kBorder, height + 2 * kBorder);
  // Clearing the image makes fitImageToScreen rebuild it, since an image at the same ratio would
  // otherwise be kept at the old size.
  image_ = QImage();
  fitImageToScreen();
}

void ImageFrame::fitImageToScreen() {
  const qreal ratio = devicePixelRatioF();
  if (!image_.isNull() && image_.devicePixelRatio() == ratio) return;
  // At 150 by 100 and ratio 1.5 the image is 225 by 150; ceil rounds fractional sizes up.
  image_ = QImage(static_cast<int>(std::ceil(drawWidth_ * ratio)), static_cast<int>(std::ceil(drawHeight_ * ratio)),
                  QImage::Format_RGB32);
  image_.setDevicePixelRatio(ratio);
}

void ImageFrame::paintEvent(QPaintEvent* event) {
  if (image_.devicePixelRatio() != devicePixelRatioF()) emit pixelRatioChanged();
  QFrame::paintEvent(event);
  QPainter p(this);
  p.drawImage(kBorder, kBorder, image_);
}

}  // namespace wobble
