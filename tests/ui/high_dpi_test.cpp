// At a scale factor of 2 the owner-drawn pictures are drawn at the screen's resolution, not
// drawn at 1x and blown up. Two marks of a blown-up picture, each measured on grab():
// - nearest-neighbour scaling turns every pixel into a 2 x 2 block of one colour, so no
//   block (at even coordinates) holds two colours;
// - smooth scaling blends neighbouring colours, so the wave's area holds colours that are
//   neither the background, the wave nor the centre line.
// A picture drawn at the screen's resolution has blocks of two colours (a sloped line's
// steps, the letters) and none of the blended colours.

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QtTest>
#include <cmath>
#include <cstdint>

#include "audio/audio_buffer.h"
#include "ui/image_button.h"
#include "ui/shape_picture.h"
#include "ui/waveform_view.h"

namespace {

const QRgb kBackground = qRgb(0x17, 0x71, 0x0B);
const QRgb kWave = qRgb(0x17, 0xF4, 0x0B);
const QRgb kCentreLine = qRgb(0x00, 0x00, 0x00);

// 2 x 2 blocks, at even coordinates inside `area`, that hold more than one colour.
int mixedBlocks(const QImage& image, const QRect& area) {
  int mixed = 0;
  for (int y = area.top() & ~1; y + 1 <= area.bottom(); y += 2) {
    for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) {
      const QRgb c = image.pixel(x, y);
      if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c) ++mixed;
    }
  }
  return mixed;
}

// Pixels of `area` in none of the view's three colours.
int blendedPixels(const QImage& image, const QRect& area) {
  int blended = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb c = image.pixel(x, y) | 0xFF000000u;
      if (c != kBackground && c != kWave && c != kCentreLine) ++blended;
    }
  }
  return blended;
}

// Three cycles of a full-scale 8-bit sine over the view's 375 frames at span 6 (a frame a
// pixel): slopes of every steepness.
wobble::AudioBuffer sineBuffer() {
  wobble::AudioBuffer buffer = wobble::allocateSingleBuffer(1.0f, 1, 1, 8000);
  constexpr int kFrames = 375;
  buffer.setDataSize(kFrames);
  std::uint8_t* out = buffer.samples();
  for (int i = 0; i < kFrames; ++i) {
    out[i] = static_cast<std::uint8_t>(std::lround(128.0 + 120.0 * std::sin(2.0 * M_PI * 3.0 * i / kFrames)));
  }
  return buffer;
}

QImage grabbed(QWidget& widget) {
  const QPixmap shot = widget.grab();
  return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class HighDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void theScreenIsAtRatio2() {
    QWidget probe;
    QCOMPARE(probe.devicePixelRatioF(), 2.0);
  }

  void theWaveformIsDrawnAtTheScreensResolution() {
    QWidget parent;
    wobble::WaveformView view(&parent, 0, 0);
    const wobble::AudioBuffer buffer = sineBuffer();
    view.render(buffer, 6, 0.0f, false);
    const QImage shot = grabbed(view);
    QCOMPARE(shot.size(), QSize(379 * 2, 154 * 2));
    // Below the length text, inside the border: the wave and the centre line alone.
    const QRect waveArea(2 * 2, 20 * 2, 375 * 2, 130 * 2);
    QCOMPARE(blendedPixels(shot, waveArea), 0);
    const int mixed = mixedBlocks(shot, waveArea);
    QVERIFY2(mixed > 200, qPrintable(QString::number(mixed)));

    // The two marks find a blown-up picture: the same picture at 1x, scaled up both ways.
    const QImage at1x = shot.scaled(shot.size() / 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage blocky = at1x.scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage blurred = at1x.scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(mixedBlocks(blocky, waveArea), 0);
    QVERIFY(blendedPixels(blurred, waveArea) > 200);
  }

  void theLettersOfTheViewsAndButtonsAreDrawnAtTheScreensResolution() {
    QWidget parent;
    wobble::WaveformView view(&parent, 0, 0);
    const wobble::AudioBuffer buffer = sineBuffer();
    view.render(buffer, 6, 0.0f, true);  // "Buffer Full" and the length on top
    const QImage viewShot = grabbed(view);
    const int viewLetters = mixedBlocks(viewShot, QRect(4, 4, 375 * 2, 14 * 2));

    wobble::ImageButton button(&parent, 0, 0, 130, 25, QStringLiteral("Build Waveform"), QString(), QFont());
    const QImage buttonShot = grabbed(button);
    QCOMPARE(buttonShot.size(), QSize(260, 50));
    // Inside the button's frame: the gradient is one colour per row pair, the letters are not.
    const int buttonLetters = mixedBlocks(buttonShot, QRect(4, 4, 260 - 8, 50 - 8));

    wobble::ShapePicture picture(&parent, 0, 0);
    picture.showShape(wobble::ToneShape{}, 1.0f);
    const QImage pictureShot = grabbed(picture);
    const int pictureLetters = mixedBlocks(pictureShot, QRect(4, 4, 376 * 2, 14 * 2));

    QVERIFY2(viewLetters > 20, qPrintable(QString::number(viewLetters)));
    QVERIFY2(buttonLetters > 20, qPrintable(QString::number(buttonLetters)));
    QVERIFY2(pictureLetters > 20, qPrintable(QString::number(pictureLetters)));
  }
};

int main(int argc, char** argv) {
  // Before the application exists: the screen then reports a pixel ratio of 2.
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  HighDpiTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "high_dpi_test.moc"
