#pragma once
// The strip beside a waveform view that shows the whole buffer at a glance: for each pixel
// column the lowest and highest sample over every channel (larger values lower, as the view
// draws them), with the part the view shows lit and edged. A click or a drag asks for the
// view to centre on that point; Tab reaches it, and the arrow keys, Page Up/Down and
// Home/End ask for the moves the view-start bar makes with them. The owner moves the
// view-start bar, so the view, the bar and this strip always agree.
//
// The extremes are worked out when the buffer (or the strip's width) changes, not when it
// paints: a paint draws one line a column. Assistive technology hears it as a slider named
// by the window, whose value is the sentence "0.20 to 0.30 of 1.50 seconds"; a change of
// the part shown is told to it, and announced while the strip has the keyboard.

#include <QAbstractSlider>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "audio/audio_buffer.h"
#include "ui/overview_math.h"

namespace wobble {

class OverviewStrip : public QWidget {
  Q_OBJECT

 public:
  explicit OverviewStrip(QWidget* parent);

  // Takes the extremes of `buffer` unless they are those of the same buffer contents at the
  // same width already.
  void showBuffer(const AudioBuffer& buffer);
  // No data: a plain strip.
  void showEmpty();
  // The part of the buffer the view shows now.
  void setShownPart(double startSeconds, double spanSeconds);

  double startSeconds() const { return start_; }
  double spanSeconds() const { return span_; }
  double lengthSeconds() const { return length_; }
  // What assistive technology hears as the value.
  QString shownText() const;
  // The drawing area inside the 1-pixel ring that carries the focus mark.
  QRect drawingArea() const { return rect().adjusted(kRing, kRing, -kRing, -kRing); }
  const std::vector<ColumnExtremes>& extremes() const { return extremes_; }
  // Asks for the view to be centred on `seconds` into the buffer (assistive technology
  // setting the value does it too).
  void requestCentre(double seconds) { emit centreRequested(seconds); }

 signals:
  void centreRequested(double seconds);
  void stepRequested(QAbstractSlider::SliderAction action);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  static constexpr int kRing = 1;
  void centreOnPointer(int x);
  // Tells assistive technology of a new part shown (`before` is the old sentence).
  void tellChange(const QString& before);

  std::vector<ColumnExtremes> extremes_;
  int fullScale_ = 32767;
  // What the extremes were taken from, so an unchanged buffer is not read again.
  const std::uint8_t* block_ = nullptr;
  std::uint64_t version_ = 0;
  std::uint32_t dataSize_ = 0;
  double length_ = 0.0;
  double start_ = 0.0;
  double span_ = 0.0;
};

}  // namespace wobble
