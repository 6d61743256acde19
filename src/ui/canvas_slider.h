#pragma once
// The owner-drawn slider of the generator panel: a thin band, red left of a dark rounded
// knob and olive right of it, on a canvas with a sunken border. The mouse sets the value
// (1..maximum); the slider reports when the left button is released, so a generator runs
// once per drag rather than on every move.

#include <QColor>
#include <QFrame>
#include <QImage>

namespace wobble {

class CanvasSlider : public QFrame {
  Q_OBJECT

 public:
  enum class EventType { LeftButtonDown, LeftButtonUp, MouseMove, Other };

  // w x h is the slider's own size; the canvas adds a 2-pixel border and is at least
  // 8 pixels high inside.
  CanvasSlider(QWidget* parent, int x, int y, int w, int h, int initialValue, int maximum, QColor background);

  // One event of the slider canvas. With `explicitValue` != 0 the value is that, limited
  // to 1..maximum (a reset or a recipe setting it); with 0 it comes from `mouseX`.
  // Press and a move with the left button held set the value, redraw and return 0; a
  // release returns the value last set on this slider (0 if none was ever set); anything
  // else returns 0.
  int handleSliderEvent(EventType type, int explicitValue, int mouseX = 0, bool leftButtonHeld = false);

  int value() const { return value_; }
  int maximum() const { return maximum_; }
  int knobX() const { return knobX_; }
  int drawWidth() const { return w_; }
  int drawHeight() const { return innerHeight_; }
  const QImage& canvas() const { return canvas_; }

 signals:
  void valueSet(int value);  // a press or drag set a new value
  void released(int value);  // handleSliderEvent returned non-zero on a release

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  float pixelsPerUnit() const { return static_cast<float>(w_) / static_cast<float>(maximum_); }
  void drawValue(int v);
  int mouseXInDrawingArea(const QMouseEvent* event) const;

  int w_;
  int innerHeight_;
  int maximum_;
  int knobWidth_;
  int bandThickness_;
  int value_ = 1;
  int lastSetValue_ = 0;  // by a press, a drag or an explicit value; what a release reports
  int knobX_ = 0;
  QColor background_;
  QImage canvas_;
};

}  // namespace wobble
