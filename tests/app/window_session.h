#pragma once
// The real main window for the GUI tests, with recorded sound slots and dialogs, and small
// helpers that work its controls the way a user does and read back what it shows.

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QStringList>
#include <QTextEdit>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "support/memory_sound_slots.h"
#include "support/scripted_dialogs.h"

namespace wobble::test {

// The window is shown and activated by the test before use, so focus, Tab and the Enter
// shortcut behave as on a desktop. Shutdown is recorded instead of ending the process.
struct WindowSession {
  MemorySoundSlots sound;
  ScriptedDialogs dialogs;
  int exitCalls = 0;
  MainWindow window;

  // Without `settings` nothing is kept past the window, and the user's own file is never
  // read or written.
  explicit WindowSession(AppSettings* settings = nullptr) : window(sound, dialogs, settings) {
    window.exitProcess = [this] { ++exitCalls; };
  }

  bool showActive() {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
  }
};

// The base of the window tests: a new window, shown and active, for every test function.
class WindowTestBase : public QObject {
  Q_OBJECT

 protected:
  std::unique_ptr<WindowSession> session_;
  MainWindow& w() { return session_->window; }
  Workbench& wb() { return session_->window.workbench(); }
  QString recipe() { return session_->window.findChild<QTextEdit*>(QStringLiteral("recipeEditor"))->toPlainText(); }
  void captureOn() {
    QTest::mouseClick(session_->window.findChild<QWidget*>(QStringLiteral("captureButton")), Qt::LeftButton);
    QVERIFY(wb().captureOn);
  }

 protected slots:
  void init() {
    session_ = std::make_unique<WindowSession>();
    QVERIFY(session_->showActive());
  }
  void cleanup() { session_.reset(); }
};

// The control of `window` with the object name `name`. A missing name is a broken test, not
// a finding: it stops the run with the name rather than crashing on a null pointer later.
template <class T>
T* widget(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QLatin1String(name));
  if (found == nullptr) qFatal("no %s named \"%s\"", T::staticMetaObject.className(), name);
  return found;
}

inline ImageButton* noteButton(QWidget& window, int index) {
  return widget<ImageButton>(window, QStringLiteral("noteButton%1").arg(index).toLatin1().constData());
}

// Colours as #rrggbb, so a failing comparison prints something readable.
inline QString colourAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)).name(); }

inline int countColour(const QImage& image, const QRect& area, const QString& colour) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (colourAt(image, x, y) == colour) ++count;
    }
  }
  return count;
}

// The first pixel of `image` that is not one of `allowed`, or an empty text.
inline QString firstPixelNotIn(const QImage& image, const QRect& area, const QStringList& allowed) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QString c = colourAt(image, x, y);
      if (!allowed.contains(c)) return QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(c);
    }
  }
  return {};
}

inline void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

// Clicks into the field, selects what it holds and types `text` over it.
inline void typeInto(QWidget* field, const QString& text) {
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  if (text.isEmpty()) {
    QTest::keyClick(field, Qt::Key_Delete);
  } else {
    QTest::keyClicks(field, text);
  }
}

// With capture on: BuzzSaw chosen by typing "B" in the list, 220 typed into Frequency and
// applied with Enter, Build Waveform, Add. Captures "Style BuzzSaw", "Frequency 220",
// "BuildWaveform" and "Add"; the Composite gets one second at 44100/s.
inline void buildBuzzSawAt220AndAdd(QWidget& window) {
  QTest::keyClick(widget<QComboBox>(window, "styleCombo"), Qt::Key_B);
  typeInto(widget<QLineEdit>(window, "frequencyField"), QStringLiteral("220"));
  QTest::keyClick(widget<QLineEdit>(window, "frequencyField"), Qt::Key_Return);
  click(widget<ImageButton>(window, "buildWaveformButton"));
  click(widget<ImageButton>(window, "addButton"));
}

// One notch of the mouse wheel turned towards the user over the middle of `widget`, as the
// window system delivers it: spontaneous, so the widget's focus policy applies to it.
inline void turnWheelDown(QWidget* widget) {
  const QPointF middle = QRectF(widget->rect()).center();
  QWheelEvent wheel(middle, widget->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  QApplication::instance()->notify(widget, &wheel);
}

// Enter, delivered where the keyboard focus is (or to `window` when nothing has it).
inline void pressEnter(QWidget& window) {
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target != nullptr ? target : &window, Qt::Key_Return);
}

// The canvas of a slider has a 2-pixel border: drawing-area x is widget x - 2.
inline QPoint sliderPoint(int drawingX) { return {drawingX + 2, 12}; }

// Which face the button shows on screen: the grabbed picture is compared, along a row
// above the centred text and inside the frame and focus rectangle, with both faces.
inline QString shownFace(ImageButton* button) {
  const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
  auto matches = [&](const QImage& face) {
    for (int x = 5; x < button->width() - 6; ++x) {
      if (shown.pixel(x, 4) != face.pixel(x, 4)) return false;
    }
    return true;
  };
  const bool on = matches(button->onImage());
  const bool off = matches(button->offImage());
  if (on && off) return QStringLiteral("same");
  if (on) return QStringLiteral("on");
  if (off) return QStringLiteral("off");
  return QStringLiteral("neither");
}

// The row at which a view draws a 16-bit sample: the centre row 75 plus 74/32767 of the
// sample, rounded half to even (the default rounding mode).
inline int row16(int sample) {
  const float k = 74.0f / 32767.0f;
  return 75 + static_cast<int>(std::nearbyint(k * static_cast<float>(sample)));
}

// Sign changes from non-negative to negative: one per cycle of a tone that starts at 0 and
// rises.
inline int downwardCrossings(const std::vector<double>& samples) {
  int count = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] >= 0 && samples[i] < 0) ++count;
  }
  return count;
}

// The distinct top-row colours of a button's on face over `ms` milliseconds, in the order
// they were seen (consecutive repeats folded).
inline QStringList watchOnFaceTop(const ImageButton* button, int ms) {
  QStringList seen;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    const QString c = colourAt(button->onImage(), 1, 0);
    if (seen.isEmpty() || seen.back() != c) seen << c;
    QTest::qWait(20);
  }
  return seen;
}

}  // namespace wobble::test
