#pragma once
// A picture kept in a cached image and shown inside a sunken 2-pixel border: the owner
// draws into the image when what it shows changes, and painting only copies it. The
// waveform views and the Shape window's picture are such frames.
//
// The image has the screen's device pixel ratio (2 at a scale factor of 2), so a picture
// is drawn sharp at the screen's resolution rather than drawn at 1x and blown up; a painter
// on it draws in the drawing area's own pixels, which are the same at every ratio.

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
  int drawingWidth() const { return drawWidth_; }
  int drawingHeight() const { return drawHeight_; }
  // A drawing area of a new size (the window was enlarged); the owner draws it again.
  void setDrawingSize(int width, int height);

 signals:
  // The screen's pixel ratio is no longer the image's (the window moved to another
  // screen): the owner draws the picture again.
  void pixelRatioChanged();

 protected:
  static constexpr int kBorder = 2;

  // Makes the image the drawing area's size at the screen's pixel ratio, keeping it when
  // it is that already. Drawing starts with it.
  void fitImageToScreen();

  void paintEvent(QPaintEvent* event) override;

  QImage image_;

 private:
  int drawWidth_;
  int drawHeight_;
};

}  // namespace wobble
