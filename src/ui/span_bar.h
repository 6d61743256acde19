#pragma once
// The track bar above a waveform view that picks its span (1..17). Assistive technology
// hears its value as the time across the view in milliseconds, the number the span label
// shows, rather than the step number. Its focus mark is the window's dotted one, not the
// style's thin outline.

#include <QSlider>

#include "ui/view_math.h"

namespace wobble {

class SpanBar : public QSlider {
  Q_OBJECT

 public:
  explicit SpanBar(QWidget* parent);

  // The sample rate the milliseconds are worked out for; the owner sets it with the label.
  void setSampleRate(int sampleRate) { sampleRate_ = sampleRate; }
  // The outer width of the view it sets the span of (wider in an enlarged window).
  void setViewWidth(int outerWidth) { viewWidth_ = outerWidth; }
  float milliseconds(int span) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int sampleRate_ = 44100;
  int viewWidth_ = kViewOuterWidth;
};

}  // namespace wobble
