// How disabled controls look: a disabled canvas slider is grey, and disabled field text
// can still be read (a WCAG AA contrast of at least 4.5:1 against the field). Enabled
// controls keep their colours. Colours are read from the palette and from grab().

#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "window_session.h"

using wobble::CanvasSlider;
using wobble::ImageButton;
using wobble::MainWindow;
using wobble::test::click;
using wobble::test::colourAt;
using wobble::test::widget;

namespace {

// WCAG 2 relative luminance: each sRGB channel linearised, then weighted 0.2126 R +
// 0.7152 G + 0.0722 B.
double luminance(const QColor& c) {
  auto linear = [](int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isGrey(const QColor& c) { return c.red() == c.green() && c.green() == c.blue(); }

// The darkest pixel inside the frame of a grabbed field: the core of its text strokes.
QColor darkestInside(QWidget* field) {
  const QImage shown = field->grab().toImage();
  QColor darkest(Qt::white);
  for (int y = 3; y < shown.height() - 3; ++y) {
    for (int x = 3; x < shown.width() - 3; ++x) {
      const QColor c(shown.pixel(x, y));
      if (luminance(c) < luminance(darkest)) darkest = c;
    }
  }
  return darkest;
}

}  // namespace

class DisabledLooksTest : public wobble::test::WindowTestBase {
  Q_OBJECT

 private:

 private slots:

  void disabledSliderIsGrey() {
    auto* slider = widget<CanvasSlider>(w(), "durationSlider");
    // Value 10: knob at x 10, 7 wide; band rows 8..14.
    const int knob = slider->knobX();
    QCOMPARE(knob, 10);
    const QPoint knobPixel(knob + 3, 10);
    const QPoint leftBand(knob - 2, 10);
    const QPoint rightBand(knob + 20, 10);
    const QPoint background(60, 3);
    auto at = [slider](QPoint p) { return QColor(slider->grab().toImage().pixel(p + QPoint(2, 2))); };
    QCOMPARE(at(knobPixel).name(), QStringLiteral("#605b50"));
    QCOMPARE(at(leftBand).name(), QStringLiteral("#ff5f5f"));
    QCOMPARE(at(rightBand).name(), QStringLiteral("#91a148"));

    // DTMF Send as the generator disables the duration slider.
    click(widget<ImageButton>(w(), "dtmfSendButton"));
    QVERIFY(!slider->isEnabled());
    for (QPoint p : {knobPixel, leftBand, rightBand}) {
      QVERIFY2(isGrey(at(p)), qPrintable(at(p).name()));
    }
    // Still readable: the knob darkest, the part left of it darker than the part right.
    QVERIFY(luminance(at(knobPixel)) < luminance(at(leftBand)));
    QVERIFY(luminance(at(leftBand)) < luminance(at(rightBand)));
    QCOMPARE(at(background).name(), QStringLiteral("#b1c9a9"));
    QCOMPARE(slider->knobX(), knob);

    // Another generator enables it again, in its own colours.
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    QVERIFY(slider->isEnabled());
    QCOMPARE(at(knobPixel).name(), QStringLiteral("#605b50"));
    QCOMPARE(at(leftBand).name(), QStringLiteral("#ff5f5f"));
    QCOMPARE(at(rightBand).name(), QStringLiteral("#91a148"));
  }

  void disabledFieldTextIsReadable_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("dtmfFirst");
    QTest::newRow("FreqStop at start") << "freqStopField" << false;
    QTest::newRow("Frequency while DTMF is the generator") << "frequencyField" << true;
  }
  void disabledFieldTextIsReadable() {
    QFETCH(QString, field);
    QFETCH(bool, dtmfFirst);
    if (dtmfFirst) click(widget<ImageButton>(w(), "dtmfSendButton"));
    auto* edit = widget<QLineEdit>(w(), field.toLatin1().constData());
    QVERIFY(!edit->isEnabled());
    const QPalette& palette = edit->palette();
    const QColor text = palette.color(QPalette::Disabled, QPalette::Text);
    const QColor base = palette.color(QPalette::Disabled, QPalette::Base);
    QCOMPARE(base.name(), QStringLiteral("#96dbaf"));
    QVERIFY2(contrast(text, base) >= 4.5, qPrintable(QString::number(contrast(text, base))));
    // What is drawn: the text strokes against the field colour beside them.
    const QColor drawnBackground(edit->grab().toImage().pixel(edit->width() - 6, edit->height() / 2));
    QCOMPARE(drawnBackground.name(), QStringLiteral("#96dbaf"));
    const QColor drawnText = darkestInside(edit);
    QVERIFY2(contrast(drawnText, drawnBackground) >= 4.5,
             qPrintable(drawnText.name() + " " + QString::number(contrast(drawnText, drawnBackground))));
    // And it still looks disabled: lighter than the black of an enabled field.
    QVERIFY(drawnText.name() != QStringLiteral("#000000"));
  }

  void enabledFieldTextStaysBlack() {
    auto* frequency = widget<QLineEdit>(w(), "frequencyField");
    QVERIFY(frequency->isEnabled());
    QCOMPARE(darkestInside(frequency).name(), QStringLiteral("#000000"));
    QCOMPARE(frequency->palette().color(QPalette::Active, QPalette::Text),
             QApplication::palette().color(QPalette::Active, QPalette::Text));
  }
};

QTEST_MAIN(DisabledLooksTest)
#include "disabled_looks_test.moc"
