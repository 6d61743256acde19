/*
 * Paints a waveform view into its image. Each render fits the image to the screen, clears it to
 * the background with a black centre line, and traces the left channel from the view start,
 * stretching or skipping frames by the span. It then lays the "Buffer Full" and length texts over
 * the trace on their own background. An absent buffer leaves only the cleared picture.
 */
#include "ui/waveform_view.h"

#include <QPainter>

#include "audio/pcm16.h"
#include "ui/view_math.h"

namespace wobble {
namespace {

const QColor kBackground(0x17, 0x71, 0x0B);
const QColor kCentreLine(0x00, 0x00, 0x00);
const QColor kWave(0x17, 0xF4, 0x0B);
const QColor kFullText(0xFF, 0xFF, 0x00);

// Text drawn on its own background, top-left at (x, y).
void drawOpaqueText(QPainter& p, int x, int y, const QString& text, QColor color) {
  const QFontMetrics metrics(p.font());
  const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
  p.fillRect(box, kBackground);
  p.setPen(color);
  p.drawText(x, y + metrics.ascent(), text);
}

}  // namespace

WaveformView::WaveformView(QWidget* parent, int x, int y) : ImageFrame(parent, x, y, kViewWidth, kViewHeight) {
  renderEmpty();
}

void WaveformView::fillBackground() {
  fitImageToScreen();
  QPainter p(&image_);
  p.fillRect(0, 0, drawingWidth(), drawingHeight(), kBackground);
  p.setPen(kCentreLine);
  p.drawLine(0, drawingHeight() / 2, drawingWidth(), drawingHeight() / 2);
}

void WaveformView::renderEmpty() {
  fillBackground();
  update();
}

void WaveformView::render(const AudioBuffer& buffer, int span, float startSeconds, bool full) {
  fillBackground();
  if (buffer.isAbsent()) {
    update();
    return;
  }
  const int bytesPerSample = buffer.bytesPerSample();
  const int rate = buffer.sampleRate();
  const std::size_t frameSize = static_cast<std::size_t>(buffer.frameSize());
  const std::size_t end = buffer.dataSize();
  // The start is truncated to a whole frame before it becomes a byte offset: 0.0001 s at 44100 Hz
  // is 4.41 frames, so the trace begins at frame 4. A start past the data is held at the end, and
  // nothing is traced.
  std::size_t position =
      static_cast<std::size_t>(static_cast<long long>(startSeconds * static_cast<float>(rate))) * frameSize;
  if (position > end) position = end;

  // Spans 1..5 stretch a frame over 7 - s pixels; 7..17 skip frames.
  const int xStep = span < 7 ? 7 - span : 1;
  // At span 8 each column moves three frames on; at span 3 each frame moves the x four pixels on.
  const std::size_t positionStep = span < 7 ? frameSize : static_cast<std::size_t>(span - 5) * frameSize;

  const int width = drawingWidth();
  const int height = drawingHeight();
  auto rowAt = [&](std::size_t offset) {
    const std::uint8_t* p = buffer.samples() + offset;
    // 8-bit samples reach sampleRow as stored, 0..255, which places them from the top; 16-bit ones
    // arrive as loadPcm16 reads them.
    const int value = bytesPerSample == 1 ? p[0] : loadPcm16(p);
    return sampleRow(value, bytesPerSample, height);
  };

  QPainter p(&image_);
  p.setPen(kWave);
  // Only the left channel: the first sample of each frame.
  if (position + static_cast<std::size_t>(bytesPerSample) <= end) {
    // Starting previous at the first point makes the first segment zero-length, so no line comes
    // in from the view's edge.
    QPoint previous(0, rowAt(position));
    int x = 0;
    // Checking before each read keeps a frame whose first sample would run past the data from
    // being read.
    while (x < width && position + static_cast<std::size_t>(bytesPerSample) <= end) {
      const QPoint point(x, rowAt(position));
      p.drawLine(previous, point);
      previous = point;
      position += positionStep;
      x += xStep;
    }
  }
  p.setFont(font());
  if (full) drawOpaqueText(p, 10, 3, QStringLiteral("Buffer Full"), kFullText);
  // An empty buffer gets no length text.
  if (end != 0) drawOpaqueText(p, width / 3, 3, QString::fromStdString(lengthText(buffer)), kWave);
  p.end();
  update();
}

}  // namespace wobble
