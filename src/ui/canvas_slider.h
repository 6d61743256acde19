#pragma once
// The owner-drawn slider of the generator panel: a thin band, red left of a dark rounded
// knob and olive right of it, on a canvas with a sunken border. The mouse sets the value
// (1..maximum); the slider reports when the left button is released, so a generator runs
// once per drag rather than on every move. The keyboard moves it too (arrows one step,
// Page Up/Down ten, Home/End to the ends), each key acting as a press and a release at the
// new value. Disabled, it draws its band and knob grey.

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

  // A change made with the keyboard or by assistive technology: a press at `value`
  // (limited to 1..maximum) followed by a release, so the owner sees exactly what a click
  // there gives it. Nothing happens when the value would not change.
  void setValueAsUser(int value);

  // How the label shows a value v: v * perStep + offset with `decimals` decimals. Only
  // assistive technology reads these; the label stays the owner's.
  void setShownUnits(double perStep, double offset, int decimals);
  double shownValue(int v) const { return v * shownPerStep_ + shownOffset_; }
  QString shownText(int v) const;

  int value() const { return value_; }
  int maximum() const { return maximum_; }
  int knobX() const { return knobX_; }
  const QImage& canvas() const { return canvas_; }

 signals:
  void valueSet(int value);  // a press or drag set a new value
  void released(int value);  // handleSliderEvent returned non-zero on a release

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  float pixelsPerUnit() const { return static_cast<float>(w_) / static_cast<float>(maximum_); }
  void drawValue(int v);
  void paintCanvas();
  int mouseXInDrawingArea(const QMouseEvent* event) const;

  int w_;
  int innerHeight_;
  int maximum_;
  int knobWidth_;
  int bandThickness_;
  int value_ = 1;
  int lastSetValue_ = 0;  // by a press, a drag or an explicit value; what a release reports
  int knobX_ = 0;
  double shownPerStep_ = 1.0;
  double shownOffset_ = 0.0;
  int shownDecimals_ = 0;
  QColor background_;
  QImage canvas_;
};

}  // namespace wobble
