#pragma once
// A buffer's view: its first channel as a polyline on a 375 x 150 drawing area (larger in
// an enlarged window: a wider view shows more of the buffer) inside a sunken 2-pixel border, with the buffer's length
// and "Buffer Full" printed on top. Drawing goes into a cached image; painting only copies it.

#include "audio/audio_buffer.h"
#include "ui/image_frame.h"

namespace wobble {

class WaveformView : public ImageFrame {
  Q_OBJECT

 public:
  WaveformView(QWidget* parent, int x, int y);

  // Draws the data of `buffer` from `startSeconds` at span 1..17.
  void render(const AudioBuffer& buffer, int span, float startSeconds, bool full);
  // The background over the drawing area and the centre line, nothing else.
  void renderEmpty();

 private:
  void fillBackground();
};

}  // namespace wobble
