// The rows a view draws 8-bit samples at. 8-bit samples count from the top: the row of
// value v is round(74 * v / 127), so 0 is the top row, 128 lands on the centre line (row
// 75) and 255 on the last row (149). The expected rows below are worked out by hand from
// that scale.

#include "ui/waveform_view.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QList>
#include <QtTest>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/audio_buffer.h"

namespace {

const QColor kWave(0x17, 0xF4, 0x0B);

// Each value is held for this many frames, so at span 6 (a frame a pixel) it is drawn as
// a flat run; the middle columns of a run hold its row alone, not the slopes between runs.
constexpr int kRunFrames = 10;

struct RowCase {
  std::uint8_t value;
  int row;
};

// v -> 74 v / 127, rounded: no value of 0..255 but 0, 127 and 254 gives a whole number,
// and none gives a half.
const std::vector<RowCase> kRows = {
    {0, 0},      // 0
    {1, 1},      // 0.58
    {64, 37},    // 37.29
    {127, 74},   // 74
    {128, 75},   // 74.58: silence on the centre line
    {129, 75},   // 75.17
    {192, 112},  // 111.87
    {254, 148},  // 148
    {255, 149},  // 148.58: the last row of the 150
};

// The rows of column x drawn in the wave's colour.
QList<int> waveRows(const QImage& image, int x) {
  QList<int> rows;
  for (int y = 0; y < image.height(); ++y) {
    if (QColor(image.pixel(x, y)) == kWave) rows.push_back(y);
  }
  return rows;
}

}  // namespace

class WaveformViewTest : public QObject {
  Q_OBJECT

 private slots:
  void eightBitSamplesLandOnTheirRows_data() {
    QTest::addColumn<int>("channels");
    QTest::newRow("mono") << 1;
    // The view shows the left channel; the right one holds the mirror value, which would
    // land on other rows.
    QTest::newRow("stereo") << 2;
  }
  void eightBitSamplesLandOnTheirRows() {
    QFETCH(int, channels);
    wobble::AudioBuffer buffer = wobble::allocateSingleBuffer(20.0f, channels, 1, 8000);
    const std::size_t frames = kRows.size() * kRunFrames;
    buffer.setDataSize(static_cast<std::uint32_t>(frames * static_cast<std::size_t>(channels)));
    std::uint8_t* out = buffer.samples();
    for (const RowCase& c : kRows) {
      for (int i = 0; i < kRunFrames; ++i) {
        *out++ = c.value;
        if (channels == 2) *out++ = static_cast<std::uint8_t>(255 - c.value);
      }
    }

    QWidget parent;
    wobble::WaveformView view(&parent, 0, 0);
    view.render(buffer, 6, 0.0f, false);
    const QImage& image = view.image();

    for (std::size_t k = 0; k < kRows.size(); ++k) {
      const int middle = static_cast<int>(k) * kRunFrames + kRunFrames / 2;
      QCOMPARE(waveRows(image, middle), QList<int>{kRows[k].row});
    }
  }
};

QTEST_MAIN(WaveformViewTest)
#include "waveform_view_test.moc"
