#include "ui/image_frame.h"

#include <QPainter>

namespace wobble {

ImageFrame::ImageFrame(QWidget* parent, int x, int y, int width, int height)
    : QFrame(parent), image_(width, height, QImage::Format_RGB32) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kBorder);
  setGeometry(x, y, width + 2 * kBorder, height + 2 * kBorder);
  setFocusPolicy(Qt::NoFocus);
}

void ImageFrame::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  p.drawImage(kBorder, kBorder, image_);
}

}  // namespace wobble
