// The span bars and the drop-down list show the keyboard focus as every other control of the
// window does, a black dotted line just inside their edge, instead of the style's thin
// outline in the highlight colour; they still draw themselves whole. Read from grab().

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QtTest>

#include "ui/drop_down_list.h"
#include "ui/span_bar.h"

namespace {

struct Edge {
  int black = 0;
  int other = 0;
};

// The pixels of the line `inset` pixels inside the top edge, from the left inset to the
// right one.
Edge topLine(const QImage& image, int inset) {
  Edge e;
  for (int x = inset; x < image.width() - inset; ++x) {
    (QColor(image.pixel(x, inset)) == Qt::black ? e.black : e.other)++;
  }
  return e;
}

int pixelsOf(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == colour ? 1 : 0;
  }
  return n;
}

QImage shot(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

class FocusMarksTest : public QObject {
  Q_OBJECT

 private slots:
  void dottedMarkInsteadOfTheHighlightOutline_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("inset");
    QTest::newRow("span bar") << "span" << 1;
    QTest::newRow("drop-down list") << "list" << 2;
  }
  void dottedMarkInsteadOfTheHighlightOutline() {
    QFETCH(QString, control);
    QFETCH(int, inset);
    QWidget parent;
    parent.resize(300, 100);
    QWidget* w = nullptr;
    if (control == "span") {
      auto* bar = new wobble::SpanBar(&parent);
      bar->setGeometry(10, 10, 170, 35);
      bar->setRange(1, 17);
      bar->setTickPosition(QSlider::TicksBelow);
      bar->setValue(6);
      w = bar;
    } else {
      auto* list = new wobble::DropDownList(&parent);
      list->setGeometry(10, 50, 125, 25);
      list->addItems({QStringLiteral("sine"), QStringLiteral("saw")});
      w = list;
    }
    w->setFocusPolicy(Qt::StrongFocus);
    auto* elsewhere = new QLineEdit(&parent);  // holds the focus first
    elsewhere->setGeometry(200, 10, 80, 25);
    parent.show();
    parent.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    elsewhere->setFocus();
    QVERIFY(!w->hasFocus());

    const QImage unfocused = shot(w);
    QCOMPARE(topLine(unfocused, inset).black, 0);
    // The control itself is drawn: more than a plain fill.
    QVERIFY(pixelsOf(unfocused, QColor(unfocused.pixel(0, 0))) < unfocused.width() * unfocused.height() * 9 / 10);

    w->setFocus();
    QVERIFY(w->hasFocus());
    const QImage focused = shot(w);
    const Edge line = topLine(focused, inset);
    // Dotted: a dot and a gap of two, so about a third of the line is black, and never all.
    QVERIFY2(line.black * 4 >= line.other && line.other >= line.black,
             qPrintable(QStringLiteral("%1 black, %2 other").arg(line.black).arg(line.other)));
  }
};

QTEST_MAIN(FocusMarksTest)
#include "focus_marks_test.moc"
