#pragma once
// The horizontal scroll bar under a waveform view that picks where the view starts. Tab
// reaches it; the arrow keys move it one step, Page Up/Down a page, Home/End to the ends.
// A click does not take the focus (a field being edited keeps it). Qt's scroll bar neither
// moves with those keys nor draws a focus mark, so this one does both itself; the mark is
// dotted, as the image buttons draw theirs. Assistive technology hears its value as the
// view start in seconds, the number its label shows, rather than the step number.

#include <QScrollBar>

namespace wobble {

// The move a key makes on the bar (and on the overview strip beside it): the arrows a step,
// Page Up/Down a page, Home/End to the ends; no action for any other key.
QAbstractSlider::SliderAction viewStartKeyAction(int key);

class ViewStartBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit ViewStartBar(QWidget* parent);

  // Each step moves the view this far; the owner sets it with the range.
  void setSecondsPerStep(double seconds) { secondsPerStep_ = seconds; }
  double seconds(int position) const { return position * secondsPerStep_; }
  double secondsPerStep() const { return secondsPerStep_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  double secondsPerStep_ = 0.0;
};

}  // namespace wobble
