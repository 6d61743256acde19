// What a canvas slider reports on release: the value last set on that slider, not on any.

#include "ui/canvas_slider.h"

#include <QApplication>
#include <QtTest>

using wobble::CanvasSlider;
using Event = CanvasSlider::EventType;

class CanvasSliderTest : public QObject {
  Q_OBJECT

 private slots:
  void releaseReportsThisSlidersOwnValue() {
    QWidget parent;
    CanvasSlider duration(&parent, 0, 0, 140, 20, 10, 100, Qt::white);
    CanvasSlider amplitude(&parent, 0, 30, 140, 20, 21, 101, Qt::white);

    // Never set by a press, a drag or a value: a release reports nothing.
    QCOMPARE(duration.handleSliderEvent(Event::LeftButtonUp, 0), 0);

    amplitude.handleSliderEvent(Event::LeftButtonDown, 80);
    QCOMPARE(amplitude.handleSliderEvent(Event::LeftButtonUp, 0), 80);
    // Another slider's value does not leak into this one's release.
    QCOMPARE(duration.handleSliderEvent(Event::LeftButtonUp, 0), 0);

    duration.handleSliderEvent(Event::LeftButtonDown, 35);
    QCOMPARE(duration.handleSliderEvent(Event::LeftButtonUp, 0), 35);
    QCOMPARE(amplitude.handleSliderEvent(Event::LeftButtonUp, 0), 80);
  }
};

QTEST_MAIN(CanvasSliderTest)
#include "canvas_slider_test.moc"
