#pragma once
// The horizontal scroll bar under a waveform view that picks where the view starts. Tab
// reaches it; the arrow keys move it one step, Page Up/Down a page, Home/End to the ends.
// A click does not take the focus (a field being edited keeps it). Qt's scroll bar neither
// moves with those keys nor draws a focus mark, so this one does both itself; the mark is
// dotted, as the image buttons draw theirs.

#include <QScrollBar>

namespace wobble {

class ViewStartBar : public QScrollBar {
  Q_OBJECT

 public:
  explicit ViewStartBar(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace wobble
