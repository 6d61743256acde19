// Under a dark desktop palette (light text, dark backgrounds) every text of the main window
// and of the Shape window still reads: the window keeps its own light background colours,
// so it must keep its own dark text too. Measured from the pixels of grab(): for each
// control with text, the commonest colour of its inside is the background, the pixel that
// differs most from it is the ink, and their WCAG contrast must be at least 4.5:1.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/window_controls.h"
#include "window_session.h"

using wobble::test::WindowSession;

namespace {

double luminance(const QColor& c) {
  auto linear = [](int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

double contrast(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark theme as desktops ship them: near-white text on dark greys.
QPalette darkPalette() {
  QPalette p;
  const QColor window(0x2d, 0x2d, 0x2d);
  const QColor base(0x1e, 0x1e, 0x1e);
  const QColor text(0xee, 0xee, 0xee);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::Base, base);
    p.setColor(group, QPalette::AlternateBase, window);
    p.setColor(group, QPalette::Button, window);
    p.setColor(group, QPalette::Light, QColor(0x50, 0x50, 0x50));
    p.setColor(group, QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(group, QPalette::Mid, QColor(0x25, 0x25, 0x25));
    p.setColor(group, QPalette::Dark, QColor(0x15, 0x15, 0x15));
    p.setColor(group, QPalette::Shadow, Qt::black);
    p.setColor(group, QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(group, QPalette::HighlightedText, Qt::white);
    const QColor shown = group == QPalette::Disabled ? QColor(0x90, 0x90, 0x90) : text;
    p.setColor(group, QPalette::WindowText, shown);
    p.setColor(group, QPalette::Text, shown);
    p.setColor(group, QPalette::ButtonText, shown);
  }
  return p;
}

struct Measure {
  double contrast = 0;
  int inkPixels = 0;  // pixels that differ from the background by at least half that contrast
};

// The inside of `widget` as grabbed, `inset` pixels in from its edges (frames and focus
// outlines are not text).
Measure measureText(QWidget* widget, int inset) {
  const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect inside = QRect(QPoint(0, 0), shown.size()).adjusted(inset, inset, -inset, -inset);
  QHash<QRgb, int> counts;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[shown.pixel(x, y)];
  }
  QRgb background = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      background = it.key();
    }
  }
  Measure m;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    m.contrast = std::max(m.contrast, contrast(QColor(it.key()), QColor(background)));
  }
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (contrast(QColor(it.key()), QColor(background)) >= 1.0 + (m.contrast - 1.0) / 2) m.inkPixels += it.value();
  }
  return m;
}

// The texts a user reads, with how far in from the edge their text starts.
struct Shown {
  QWidget* widget;
  QString what;
  int inset;
};

QList<Shown> textsOf(QWidget& top) {
  QList<Shown> texts;
  auto visible = [&top](QWidget* w) { return w->isVisibleTo(&top) && w->width() > 0; };
  for (QLabel* label : top.findChildren<QLabel*>()) {
    if (visible(label) && !label->text().trimmed().isEmpty()) {
      texts.append({label, "label " + label->text(), label->frameWidth() + 1});
    }
  }
  for (QLineEdit* field : top.findChildren<QLineEdit*>()) {
    // The spin box's own field is measured with the spin box.
    if (visible(field) && !field->text().isEmpty() && qobject_cast<QAbstractSpinBox*>(field->parent()) == nullptr) {
      texts.append({field, "field " + field->objectName() + " " + field->text(), 3});
    }
  }
  for (QComboBox* list : top.findChildren<QComboBox*>()) {
    if (visible(list)) texts.append({list, "list " + list->objectName(), 3});
  }
  for (QAbstractSpinBox* spin : top.findChildren<QAbstractSpinBox*>()) {
    if (visible(spin)) texts.append({spin, "spin box " + spin->objectName(), 3});
  }
  for (QTextEdit* editor : top.findChildren<QTextEdit*>()) {
    if (visible(editor) && !editor->toPlainText().isEmpty()) {
      texts.append({editor->viewport(), "editor " + editor->objectName(), 2});
    }
  }
  for (QMenuBar* bar : top.findChildren<QMenuBar*>()) {
    if (visible(bar)) texts.append({bar, "menu bar", 0});
  }
  return texts;
}

}  // namespace

class DarkThemeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
  }
  void init() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
  }

  // The measure itself: a caption on the window colour that takes the theme's text colour
  // reads badly, the same caption with the window's text colour reads well.
  void theMeasureSeesLightTextOnTheWindowColour() {
    QWidget parent;
    QLabel themed(QStringLiteral("Duration[Sec]"), &parent);
    QPalette p = themed.palette();
    p.setColor(QPalette::Window, wobble::kWindowColour);
    themed.setPalette(p);
    themed.setAutoFillBackground(true);
    themed.resize(120, 20);
    QLabel* fixed = wobble::makeCaption(&parent, 0, 30, 120, 20, QStringLiteral("Duration[Sec]"));
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    const Measure bad = measureText(&themed, 1);
    const Measure good = measureText(fixed, 1);
    QVERIFY2(bad.contrast < 2.0, qPrintable(QString::number(bad.contrast)));
    QVERIFY2(good.contrast >= 4.5, qPrintable(QString::number(good.contrast)));
    QVERIFY(good.inkPixels >= 20);
  }

  // A dark palette under Qt's own style, and a desktop's dark style with its own palette
  // and its own ways of drawing some controls (where its package is installed).
  void everyTextReadsUnderADarkPalette_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("Fusion, dark palette") << QStringLiteral("Fusion");
    QTest::newRow("Adwaita-Dark") << QStringLiteral("Adwaita-Dark");
  }
  void everyTextReadsUnderADarkPalette() {
    QFETCH(QString, style);
    if (style != QStringLiteral("Fusion")) {
      QStyle* desktop = QStyleFactory::create(style);
      if (desktop == nullptr) QSKIP("that style is not installed (Debian: adwaita-qt6)");
      QApplication::setStyle(desktop);
      QApplication::setPalette(desktop->standardPalette());
      QVERIFY(luminance(QApplication::palette().color(QPalette::WindowText)) > 0.5);  // dark indeed
    }
    WindowSession session;
    QVERIFY(session.showActive());
    // Text in the recipe editor and a status line, as after a little work.
    auto* editor = wobble::test::widget<QTextEdit>(session.window, "recipeEditor");
    editor->setPlainText(QStringLiteral("Frequency 660\nBuildWaveform\nAdd"));
    session.window.runCommand(wobble::MainWindow::kShape);
    QWidget* shape = session.window.shapeWindow();
    QVERIFY(shape != nullptr && shape->isVisible());
    QTest::qWait(20);

    QStringList problems;
    int measured = 0;
    for (QWidget* top : {static_cast<QWidget*>(&session.window), shape}) {
      for (const Shown& s : textsOf(*top)) {
        if (top == &session.window && s.widget->window() != &session.window) continue;  // the Shape window's own
        const Measure m = measureText(s.widget, s.inset);
        ++measured;
        if (m.inkPixels < 4) problems << QStringLiteral("%1: no text to be seen").arg(s.what);
        if (m.contrast < 4.5) problems << QStringLiteral("%1: contrast %2:1").arg(s.what).arg(m.contrast, 0, 'f', 2);
      }
    }
    for (const QString& problem : std::as_const(problems)) qWarning("%s", qPrintable(problem));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 texts hard to read").arg(problems.size())));
    // The captions, fields, lists and value labels of both windows, not a handful.
    QVERIFY2(measured >= 40, qPrintable(QString::number(measured)));
  }
};

QTEST_MAIN(DarkThemeTest)
#include "dark_theme_test.moc"
