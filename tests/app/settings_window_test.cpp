// Every setting of the panel, in the real window: changed through its control, then Reset,
// Undo and Redo, with the setting's value and its control's face checked after each. The
// table is keyed by the settings list itself, so a setting added without a row here fails.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <map>
#include <string>

#include "app/window_session.h"
#include "core/panel_state.h"
#include "ui/canvas_slider.h"
#include "ui/dtmf_spin_box.h"

using namespace wobble;
using namespace wobble::test;

namespace {

// The value of a setting as text, for comparing every kind of setting alike.
template <class T>
QString shownValue(const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return QString::fromStdString(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? QStringLiteral("on") : QStringLiteral("off");
  } else if constexpr (std::is_same_v<T, int>) {
    return QString::number(value);
  } else {
    // Any other type is read as an indexable run of flags and shown as the indices that are set,
    // joined by single spaces: flags set at 4 and 11 give "4 11", and none set give an empty
    // string.
    QString notes;
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (value[i]) notes += QString::number(i) + QLatin1Char(' ');
    }
    return notes.trimmed();
  }
}

// Walks every row that forEachSetting offers and reads the matching member through the row's
// member pointer. A name with no row leaves the result empty, and if two rows share a name the
// later one wins.
QString settingValue(const PanelState& panel, std::string_view name) {
  QString found;
  forEachSetting([&](const auto& row) {
    if (row.name == name) found = shownValue(panel.*row.member);
  });
  return found;
}

QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

void typeInto(QWidget* field, const QString& text) {
  field->setFocus();
  // Ctrl+A selects the field's contents first, so the typed text replaces the old value instead of
  // being added to it. Nothing is committed here; the callers press Return when they need that.
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(field, text);
}

void setSlider(CanvasSlider* slider, int value) { slider->setValueAsUser(value); }

// The Shape window's controls are worked with the window open, as the user reaches them;
// typing waits until the window has the keyboard.
void typeIntoShapeField(MainWindow& w, const char* name, const QString& text) {
  // The window is opened through the same command the user would use. The wait matters because key
  // clicks go to the active window. A failed QVERIFY returns from this helper only, so the caller
  // must look at the failure state itself.
  w.runCommand(MainWindow::kShape);
  QVERIFY(QTest::qWaitFor([&w] { return QApplication::activeWindow() == w.shapeWindow(); }));
  auto* field = widget<QLineEdit>(w, name);
  typeInto(field, text);
  // Return commits the typed text as the field's value.
  QTest::keyClick(field, Qt::Key_Return);
}

void setShapeSlider(MainWindow& w, const char* slider, int value) {
  // The slider is set directly rather than by keys, so this helper opens the window without
  // waiting for it to take the keyboard.
  w.runCommand(MainWindow::kShape);
  setSlider(widget<CanvasSlider>(w, slider), value);
}

std::function<QString(MainWindow&)> fieldFace(const char* name) {
  // The lambda keeps the pointer to the name, which is only sound while the caller passes string
  // literals.
  return [name](MainWindow& w) { return widget<QLineEdit>(w, name)->text(); };
}

// A shape slider's face: its value label, then the slider's own value (1..maximum).
std::function<QString(MainWindow&)> shapeSliderFace(const char* slider, const char* label) {
  // The pitchStep row gives a face of "5 30": the label shows the setting, and the slider's value
  // is 30, since the minimum -24 plus 30 minus 1 is 5.
  return [slider, label](MainWindow& w) {
    return widget<QLabel>(w, label)->text() + QLatin1Char(' ') +
           QString::number(widget<CanvasSlider>(w, slider)->value());
  };
}

// For each setting: how the user changes it, what it then holds and what its control then
// shows, its default, and how to read the control's face. The values are worked out by hand.
struct SettingCase {
  // This performs the user's action on the live window.
  std::function<void(MainWindow&)> change;
  // The setting's value after the change, written as shownValue would render it.
  QString changed;
  QString changedFace;
  QString initial;
  QString initialFace;
  // When set, Reset leaves this setting alone, and the test expects no new undo step.
  bool keptByReset = false;
  // This reads the control's current face as text, in the same form as changedFace and
  // initialFace.
  std::function<QString(MainWindow&)> face;
};

ImageButton* button(MainWindow& w, const char* name) { return widget<ImageButton>(w, name); }
QString toggleFace(MainWindow& w, const char* name) { return onOff(button(w, name)->getToggleState()); }

std::map<std::string_view, SettingCase> settingCases() {
  // The map is built afresh on every call, and its string_view keys point at literals. In the
  // shape rows, the slider rule gives sustain 61 → 60, so its minimum is 0, and duty 25 → 25, so
  // its minimum is 1. Typed seconds become milliseconds, so 0.05 → 50, and a rate of 6.5 Hz is
  // kept as 65.
  return {
      {"frequency",
       {[](MainWindow& w) { typeInto(widget<QLineEdit>(w, "frequencyField"), "523"); }, "523", "523", "440", "440",
        false, [](MainWindow& w) { return widget<QLineEdit>(w, "frequencyField")->text(); }}},
      {"freqStop",
       {[](MainWindow& w) {
          // The stop field is expected disabled until sweep is on, so sweep is clicked before
          // typing; the face then reads "990 enabled".
          click(button(w, "sweepButton"));
          typeInto(widget<QLineEdit>(w, "freqStopField"), "990");
        },
        "990", "990 enabled", "880", "880 disabled", false,
        [](MainWindow& w) {
          const QLineEdit* field = widget<QLineEdit>(w, "freqStopField");
          // Whether the field is enabled is part of the face, so the check covers both the text
          // and the sweep-driven state.
          return field->text() + (field->isEnabled() ? " enabled" : " disabled");
        }}},
      {"style",
       {[](MainWindow& w) { widget<QComboBox>(w, "styleCombo")->setCurrentIndex(3); }, "3", "square", "0", "sine", false,
        [](MainWindow& w) { return widget<QComboBox>(w, "styleCombo")->currentText(); }}},
      {"duration",
       {[](MainWindow& w) { setSlider(widget<CanvasSlider>(w, "durationSlider"), 25); }, "25", "25", "10", "10", false,
        [](MainWindow& w) { return QString::number(widget<CanvasSlider>(w, "durationSlider")->value()); }}},
      {"durationLabel",
       {[](MainWindow& w) { setSlider(widget<CanvasSlider>(w, "durationSlider"), 25); }, "2.5", "2.5", "1.0", "1.0",
        false, [](MainWindow& w) { return widget<QLabel>(w, "durationValueLabel")->text(); }}},
      {"amplitude",
       {[](MainWindow& w) { setSlider(widget<CanvasSlider>(w, "amplitudeSlider"), 51); }, "51", "51", "21", "21", false,
        [](MainWindow& w) { return QString::number(widget<CanvasSlider>(w, "amplitudeSlider")->value()); }}},
      {"amplitudeLabel",
       {[](MainWindow& w) { setSlider(widget<CanvasSlider>(w, "amplitudeSlider"), 51); }, "50", "50", "20", "20", false,
        [](MainWindow& w) { return widget<QLabel>(w, "amplitudeValueLabel")->text(); }}},
      {"sweep",
       {[](MainWindow& w) { click(button(w, "sweepButton")); }, "on", "on", "off", "off", false,
        [](MainWindow& w) { return toggleFace(w, "sweepButton"); }}},
      {"fadeIn",
       {[](MainWindow& w) { click(button(w, "fadeInButton")); }, "on", "on", "off", "off", false,
        [](MainWindow& w) { return toggleFace(w, "fadeInButton"); }}},
      {"fadeOut",
       {[](MainWindow& w) { click(button(w, "fadeOutButton")); }, "on", "on", "off", "off", false,
        [](MainWindow& w) { return toggleFace(w, "fadeOutButton"); }}},
      {"smooth",
       {[](MainWindow& w) { click(button(w, "smoothButton")); }, "on", "on", "off", "off", false,
        [](MainWindow& w) { return toggleFace(w, "smoothButton"); }}},
      {"notes",
       {[](MainWindow& w) {
          // Notes 4 and 11 are turned on, and the setting's flags are then shown as "4 11".
          click(noteButton(w, 4));
          click(noteButton(w, 11));
        },
        "4 11", "4 11", "", "", false,
        [](MainWindow& w) {
          QString on;
          // The face is read from every note button, so a wrong button lit anywhere changes the
          // text.
          for (int i = 0; i < kNoteCount; ++i) {
            if (noteButton(w, i)->getToggleState()) on += QString::number(i) + QLatin1Char(' ');
          }
          return on.trimmed();
        }}},
      {"dtmf",
       {[](MainWindow& w) { typeInto(widget<QLineEdit>(w, "dtmfField"), "12ab"); }, "12AB", "12AB", "867-5309",
        "867-5309", false, [](MainWindow& w) { return widget<QLineEdit>(w, "dtmfField")->text(); }}},
      {"dtmfSpin",
       {[](MainWindow& w) { widget<DtmfSpinBox>(w, "dtmfDurationSpin")->stepBy(2); }, "3", "3", "1", "1", false,
        [](MainWindow& w) { return QString::number(widget<DtmfSpinBox>(w, "dtmfDurationSpin")->value()); }}},
      {"dtmfSpinLabel",
       {[](MainWindow& w) { typeInto(widget<DtmfSpinBox>(w, "dtmfDurationSpin"), "0.25"); }, "0.25", "0.25", "0.1",
        "0.1", false, [](MainWindow& w) { return widget<DtmfSpinBox>(w, "dtmfDurationSpin")->text(); }}},
      {"buildWaveformOn",
       {[](MainWindow& w) { click(button(w, "buildWaveformButton")); }, "on", "on", "off", "off", false,
        [](MainWindow& w) { return toggleFace(w, "buildWaveformButton"); }}},
      {"buildChordOn",
       {[](MainWindow& w) {
          // Note 0 is turned on before the chord button is clicked; with that note on, the click
          // is expected to leave the button on.
          click(noteButton(w, 0));
          click(button(w, "buildChordButton"));
        },
        "on", "on", "off", "off", false, [](MainWindow& w) { return toggleFace(w, "buildChordButton"); }}},
      {"dtmfSendOn",
       {[](MainWindow& w) { click(button(w, "dtmfSendButton")); }, "on", "on", "off", "off", false,
        [](MainWindow& w) { return toggleFace(w, "dtmfSendButton"); }}},
      {"singleLoop",
       {[](MainWindow& w) { click(button(w, "singleLoopButton")); }, "on", "on", "off", "off", true,
        [](MainWindow& w) { return toggleFace(w, "singleLoopButton"); }}},
      {"compositeLoop",
       {[](MainWindow& w) { click(button(w, "compositeLoopButton")); }, "on", "on", "off", "off", true,
        [](MainWindow& w) { return toggleFace(w, "compositeLoopButton"); }}},
      {"frequencyEnabled",
       {[](MainWindow& w) { click(button(w, "dtmfSendButton")); }, "off", "field off, duration off", "on",
        "field on, duration on", false, [](MainWindow& w) {
          // A single click on the send button is expected to disable both the frequency field and
          // the duration slider, and the face reports both.
          return QStringLiteral("field %1, duration %2")
              .arg(onOff(widget<QLineEdit>(w, "frequencyField")->isEnabled()),
                   onOff(widget<CanvasSlider>(w, "durationSlider")->isEnabled()));
        }}},
      // The shape: times typed in seconds and kept in milliseconds, the vibrato rate in
      // hertz kept in tenths; a slider's value is the setting's minimum + value - 1.
      {"attack",
       {[](MainWindow& w) { typeIntoShapeField(w, "attackField", "0.05"); }, "50", "0.05", "0", "0", false,
        fieldFace("attackField")}},
      {"decay",
       {[](MainWindow& w) { typeIntoShapeField(w, "decayField", "0.2"); }, "200", "0.2", "0", "0", false,
        fieldFace("decayField")}},
      {"sustain",
       {[](MainWindow& w) { setShapeSlider(w, "sustainSlider", 61); }, "60", "60 61", "100", "100 101", false,
        shapeSliderFace("sustainSlider", "sustainValueLabel")}},
      {"release",
       {[](MainWindow& w) { typeIntoShapeField(w, "releaseField", "1.25"); }, "1250", "1.25", "0", "0", false,
        fieldFace("releaseField")}},
      {"vibratoDepth",
       {[](MainWindow& w) { typeIntoShapeField(w, "vibratoDepthField", "30"); }, "30", "30", "0", "0", false,
        fieldFace("vibratoDepthField")}},
      {"vibratoRate",
       {[](MainWindow& w) { typeIntoShapeField(w, "vibratoRateField", "6.5"); }, "65", "6.5", "60", "6", false,
        fieldFace("vibratoRateField")}},
      {"pitchStep",
       {[](MainWindow& w) { setShapeSlider(w, "pitchStepSlider", 30); }, "5", "5 30", "0", "0 25", false,
        shapeSliderFace("pitchStepSlider", "pitchStepValueLabel")}},
      {"pitchStepTime",
       {[](MainWindow& w) { typeIntoShapeField(w, "stepTimeField", "0.25"); }, "250", "0.25", "100", "0.1", false,
        fieldFace("stepTimeField")}},
      {"duty",
       {[](MainWindow& w) { setShapeSlider(w, "dutySlider", 25); }, "25", "25 25", "50", "50 50", false,
        shapeSliderFace("dutySlider", "dutyValueLabel")}},
  };
}

}  // namespace

class SettingsWindowTest : public WindowTestBase {
  Q_OBJECT

 private slots:
  // Each setting in the list must have a control that displays it; any that lack one show up in
  // the compared vector by name.
  void everySettingHasAControlThatShowsIt() {
    QCOMPARE(w().settingsWithoutFace(), std::vector<std::string_view>{});
  }

  // Reset is one step: undoing it must give each setting back, and redoing it take it away,
  // in the setting and on its control alike.
  void everySettingThroughResetUndoAndRedo_data() {
    QTest::addColumn<QString>("name");
    forEachSetting([](const auto& row) {
      // The row name is a string_view that need not end in a zero byte, so it is copied with an
      // explicit length before newRow receives a C string.
      const QString name = QString::fromLatin1(row.name.data(), static_cast<qsizetype>(row.name.size()));
      QTest::newRow(name.toLatin1().constData()) << name;
    });
  }
  void everySettingThroughResetUndoAndRedo() {
    QFETCH(QString, name);
    const std::string key = name.toStdString();
    // The table is built again for each data row, and the reference taken below stays valid for
    // the whole test function.
    const std::map<std::string_view, SettingCase> cases = settingCases();
    const auto found = cases.find(key);
    QVERIFY2(found != cases.end(), qPrintable("no case for the setting " + name));
    const SettingCase& c = found->second;
    // This compares the setting's value and then its control's face. The face is read a second
    // time only to build the failure message.
    auto check = [&](const char* when, const QString& value, const QString& face) {
      QCOMPARE(settingValue(w().workbench().panel, key), value);
      QVERIFY2(c.face(w()) == face, qPrintable(QStringLiteral("%1 %2: the control shows \"%3\", not \"%4\"")
                                                   .arg(name, QLatin1String(when), c.face(w()), face)));
    };

    check("at start", c.initial, c.initialFace);
    // A failing QCOMPARE inside check returns only from the lambda, so the test looks at the
    // failure state after each check to stop at the first mismatch.
    if (QTest::currentTestFailed()) return;
    c.change(w());
    check("changed", c.changed, c.changedFace);
    if (QTest::currentTestFailed()) return;
    // The step count is taken before Reset, so the kept-by-Reset path can confirm that no step was
    // added.
    const std::size_t steps = w().undoHistory().stepCount();
    click(widget<ImageButton>(w(), "resetButton"));
    if (c.keptByReset) {
      // Reset leaves it, and with nothing else changed is no step.
      check("after Reset", c.changed, c.changedFace);
      QCOMPARE(w().undoHistory().stepCount(), steps);
      return;
    }
    check("after Reset", c.initial, c.initialFace);
    if (QTest::currentTestFailed()) return;
    // Reset must be the step on top, so that the Undo below takes back Reset and nothing else.
    QCOMPARE(w().undoHistory().undoName(), std::string("Reset"));
    // Undo has to restore both the changed value and its face, and Redo then clears them again,
    // which shows that Reset was recorded as one step.
    w().undo();
    check("after Undo", c.changed, c.changedFace);
    if (QTest::currentTestFailed()) return;
    w().redo();
    check("after Redo", c.initial, c.initialFace);
    if (QTest::currentTestFailed()) return;
  }

  // Every toggle's face follows a click on it.
  void everyToggleShowsItsClick_data() {
    QTest::addColumn<QString>("name");
    // This list includes captureButton, which has no settings row, so its toggling is checked only
    // here.
    for (const char* name :
         {"sweepButton", "fadeInButton", "fadeOutButton", "smoothButton", "singleLoopButton", "compositeLoopButton",
          "captureButton", "buildWaveformButton", "buildChordButton", "dtmfSendButton"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
    // There are kNoteCount note buttons, given rows named noteButton0 upward.
    for (int i = 0; i < kNoteCount; ++i) {
      QTest::newRow(qPrintable(QStringLiteral("noteButton%1").arg(i))) << QStringLiteral("noteButton%1").arg(i);
    }
  }
  void everyToggleShowsItsClick() {
    QFETCH(QString, name);
    auto* toggle = widget<ImageButton>(w(), name.toLatin1().constData());
    // Each named button must be a toggle that starts off in a fresh window, and a single click
    // must turn it on.
    QVERIFY(toggle->isToggle());
    QVERIFY(!toggle->getToggleState());
    click(toggle);
    QVERIFY(toggle->getToggleState());
  }
};

// QTEST_MAIN supplies main, which runs every private slot; each slot ending in _data feeds rows to
// the slot of the same name.
QTEST_MAIN(SettingsWindowTest)
#include "settings_window_test.moc"
