#pragma once
// A picture kept in a cached image and shown inside a sunken 2-pixel border: the owner
// draws into the image when what it shows changes, and painting only copies it. The
// waveform views and the Shape window's picture are such frames.

#include <QFrame>
#include <QImage>

namespace wobble {

class ImageFrame : public QFrame {
  Q_OBJECT

 public:
  // The frame at (x, y) around a drawing area of width x height pixels. It never takes the
  // keyboard.
  ImageFrame(QWidget* parent, int x, int y, int width, int height);

  const QImage& image() const { return image_; }

 protected:
  static constexpr int kBorder = 2;

  void paintEvent(QPaintEvent* event) override;

  QImage image_;
};

}  // namespace wobble
