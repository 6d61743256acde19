#pragma once
// The Shape window's picture of the tone: over the tone's length, the envelope's level
// (filled, 0 at the bottom, 1 at the top) and the pitch (a line about the middle, in
// semitones, so equal ratios are equal heights), with a legend naming both and the pitch
// scale, and the tone's length. Drawn again only when the shape or the length changes.

#include "synth/synthesize_waveform.h"
#include "ui/image_frame.h"

namespace wobble {

class ShapePicture : public ImageFrame {
  Q_OBJECT

 public:
  // The drawing area inside the sunken 2-pixel border.
  static constexpr int kWidth = 376;
  static constexpr int kHeight = 130;

  ShapePicture(QWidget* parent, int x, int y);

  // Draws `shape` over a tone of `durationSec`; nothing is drawn again when both are what
  // the picture shows already.
  void showShape(const ToneShape& shape, float durationSec);

  // The pitch scale: the picture's top and bottom edges of the pitch line are this many
  // semitones above and below the tone's own pitch.
  float pitchRangeSemitones() const { return pitchRange_; }

 private:
  void draw();

  ToneShape shape_;
  float durationSec_ = -1.0f;  // nothing drawn yet
  float pitchRange_ = 1.0f;
};

}  // namespace wobble
