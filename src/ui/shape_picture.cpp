#include "ui/shape_picture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "synth/shape_curve.h"

namespace wobble {
namespace {

// The waveform views' colours: their background, their wave for the level, the yellow of
// their "Buffer Full" for the pitch, their black centre line for the tone's own pitch.
const QColor kBackground(0x17, 0x71, 0x0B);
const QColor kLevel(0x17, 0xF4, 0x0B);
const QColor kLevelFill(0x17, 0xF4, 0x0B, 70);
const QColor kPitch(0xFF, 0xFF, 0x00);
const QColor kCentreLine(0x00, 0x00, 0x00);

// The legend takes the top rows; the curves are drawn below it, level 1 on the top row of
// the plot and level 0 on its bottom row.
constexpr int kPlotTop = 18;
constexpr int kPlotBottom = ShapePicture::kHeight - 3;
// The pitch scale's ends stay this far inside the plot, off the level's top and bottom.
constexpr int kPitchMargin = 6;
// Points per pixel column: a fast vibrato swings several times across one column, and
// the line then fills the column's range instead of skipping it; the envelope's corners
// fall within a quarter of a pixel.
constexpr int kPitchPointsPerPixel = 8;
constexpr int kLevelPointsPerPixel = 4;

float timeOfX(float x, float durationSec) { return x / static_cast<float>(ShapePicture::kWidth - 1) * durationSec; }

// A short stroke of `colour` and `text` after it, from x; returns where the next entry starts.
int drawLegendEntry(QPainter& p, int x, const QColor& colour, const QString& text) {
  const QFontMetrics metrics(p.font());
  const int middle = (kPlotTop - 2) / 2;
  p.setPen(QPen(colour, 2));
  p.drawLine(x, middle, x + 10, middle);
  p.drawText(x + 14, middle - metrics.height() / 2 + metrics.ascent(), text);
  return x + 14 + metrics.horizontalAdvance(text) + 14;
}

QString semitonesText(float range) {
  const int whole = static_cast<int>(range);
  return QStringLiteral("pitch \u00B1%1 %2")
      .arg(whole)
      .arg(whole == 1 ? QStringLiteral("semitone") : QStringLiteral("semitones"));
}

}  // namespace

ShapePicture::ShapePicture(QWidget* parent, int x, int y) : ImageFrame(parent, x, y, kWidth, kHeight) {
  image_.fill(kBackground);
  connect(this, &ImageFrame::pixelRatioChanged, this, [this] {
    if (durationSec_ >= 0.0f) {
      draw();
    } else {
      fitImageToScreen();
      image_.fill(kBackground);
    }
  });
}

void ShapePicture::showShape(const ToneShape& shape, float durationSec) {
  if (shape == shape_ && durationSec == durationSec_) return;
  shape_ = shape;
  durationSec_ = durationSec;
  draw();
  update();
}

void ShapePicture::draw() {
  fitImageToScreen();
  image_.fill(kBackground);
  const float duration = std::max(durationSec_, 0.001f);

  // The pitch scale: the largest swing away from the tone's pitch, in whole semitones and
  // at least one, so a small vibrato still shows and a flat pitch lies on the centre line.
  QPolygonF pitchPoints;
  float largest = 0.0f;
  for (int i = 0; i <= (kWidth - 1) * kPitchPointsPerPixel; ++i) {
    const float x = static_cast<float>(i) / kPitchPointsPerPixel;
    const float semitones = shapeSemitonesAt(shape_, timeOfX(x, duration));
    largest = std::max(largest, std::abs(semitones));
    pitchPoints << QPointF(x, semitones);
  }
  pitchRange_ = std::max(1.0f, std::ceil(largest - 1e-4f));
  const float middle = static_cast<float>(kPlotTop + kPlotBottom) / 2.0f;
  const float pixelsPerSemitone = (static_cast<float>(kPlotBottom - kPlotTop) / 2.0f - kPitchMargin) / pitchRange_;
  for (QPointF& point : pitchPoints) point.setY(middle - point.y() * pixelsPerSemitone);

  QPolygonF levelPoints;
  const float plotHeight = static_cast<float>(kPlotBottom - kPlotTop);
  for (int i = 0; i <= (kWidth - 1) * kLevelPointsPerPixel; ++i) {
    const float x = static_cast<float>(i) / kLevelPointsPerPixel;
    const float level = shapeLevelAt(shape_, duration, timeOfX(x, duration));
    levelPoints << QPointF(x, static_cast<float>(kPlotBottom) - level * plotHeight);
  }

  QPainter p(&image_);
  p.setPen(kCentreLine);
  p.drawLine(0, static_cast<int>(middle), kWidth, static_cast<int>(middle));

  QPainterPath fill;
  fill.moveTo(0, kPlotBottom);
  for (const QPointF& point : levelPoints) fill.lineTo(point);
  fill.lineTo(kWidth - 1, kPlotBottom);
  fill.closeSubpath();
  p.fillPath(fill, kLevelFill);
  p.setPen(kLevel);
  p.drawPolyline(levelPoints);
  p.setPen(kPitch);
  p.drawPolyline(pitchPoints);

  p.setFont(font());
  const int next = drawLegendEntry(p, 4, kLevel, QStringLiteral("level"));
  drawLegendEntry(p, next, kPitch, semitonesText(pitchRange_));
  const QString length = QString::number(static_cast<double>(durationSec_), 'f', 1) + QStringLiteral(" s");
  p.setPen(kLevel);
  const QFontMetrics metrics(p.font());
  p.drawText(kWidth - 4 - metrics.horizontalAdvance(length),
             (kPlotTop - 2) / 2 - metrics.height() / 2 + metrics.ascent(), length);
}

}  // namespace wobble
