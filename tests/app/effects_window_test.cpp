// The Effects menu in the real main window: where it sits, its dialogs (Enter applies, Esc
// cancels, a bad number is refused in the dialog, the numbers are remembered), the undo
// step named after the effect, capture, and a square sweep through an echo and a low-pass
// taken back step by step.

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <functional>
#include <vector>

#include "app/window_session.h"
#include "support/modal_answer.h"
#include "support/tone_analysis.h"
#include "synth/loudness_meter.h"

using wobble::Effect;
using wobble::ImageButton;
using wobble::MainWindow;
using wobble::test::click;
using wobble::test::ModalAnswer;
using wobble::test::widget;

namespace {

std::vector<unsigned char> dataBytes(const wobble::AudioBuffer& buffer) {
  return {buffer.samples(), buffer.samples() + buffer.dataSize()};
}

int effectCommand(Effect effect) { return MainWindow::kFirstEffect + static_cast<int>(effect); }

// A dialog's field, with what it shows, and typing over it as a user does.
QLineEdit* field(QWidget* dialog, int index) {
  return widget<QLineEdit>(*dialog, QStringLiteral("effectField%1").arg(index).toLatin1().constData());
}

void typeOver(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Sum of the squared steps from sample to sample: the share of high frequencies.
double roughness(const std::vector<double>& samples) {
  double sum = 0.0;
  for (std::size_t i = 1; i < samples.size(); ++i) sum += (samples[i] - samples[i - 1]) * (samples[i] - samples[i - 1]);
  return sum;
}

}  // namespace

class EffectsWindowTest : public wobble::test::WindowTestBase {
  Q_OBJECT

 private:
  QString undoText() { return w().commandAction(MainWindow::kUndo)->text().remove(QLatin1Char('&')); }

  // Runs the menu item and answers its dialog with `answer`, which must close it.
  void runWithDialog(Effect effect, const std::function<void(QWidget*)>& answer) {
    const ModalAnswer modal([&](QWidget* shown) {
      QCOMPARE(shown->objectName(), QStringLiteral("effectDialog"));
      answer(shown);
    });
    w().runCommand(effectCommand(effect));
    QVERIFY(modal.answered());
  }

  // One second of the default tone (440 Hz at 20 %) in the Composite buffer.
  void toneInComposite() {
    click(widget<ImageButton>(w(), "buildWaveformButton"));
    click(widget<ImageButton>(w(), "addButton"));
    QCOMPARE(wb().compositeBuffer.dataSize(), 88200u);
  }

 private slots:
  void effectsMenuSitsBetweenOptionsAndRecipe() {
    QStringList titles;
    for (QAction* a : w().menuBar()->actions()) titles << a->text();
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&Options", "Effe&cts", "&Recipe", "&Demo", "&Help"}));
    QStringList items;
    for (QAction* a : w().menuBar()->actions().at(3)->menu()->actions()) items << a->text();
    QCOMPARE(items, (QStringList{"&Low-pass...", "&High-pass...", "&Echo...", "Bit &crush...", "&Normalize...", "&Trim",
                                 "L&oudness..."}));
    for (int id = MainWindow::kFirstEffect; id <= MainWindow::kLastEffect; ++id) {
      QCOMPARE(w().commandAction(id),
               w().menuBar()->actions().at(3)->menu()->actions().at(id - MainWindow::kFirstEffect));
    }
  }

  void enterAppliesAsOneStepNamedAfterTheEffect() {
    toneInComposite();
    captureOn();
    const auto before = dataBytes(wb().compositeBuffer);
    runWithDialog(Effect::Echo, [](QWidget* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Echo"));
      QCOMPARE(field(dialog, 0)->text(), QStringLiteral("0.25"));
      QCOMPARE(field(dialog, 1)->text(), QStringLiteral("40"));
      typeOver(field(dialog, 0), QStringLiteral("0.1"));
      typeOver(field(dialog, 1), QStringLiteral("50"));
      QTest::keyClick(field(dialog, 1), Qt::Key_Return);
      QVERIFY(!dialog->isVisible());
    });
    // 6553 * 0.5^12 = 1.6, 6553 * 0.5^13 = 0.8: twelve repeats of 0.1 s.
    QCOMPARE(wb().compositeBuffer.dataSize(), 88200u + 12 * 8820u);
    QCOMPARE(undoText(), QStringLiteral("Undo Echo"));
    QCOMPARE(recipe(), QStringLiteral("Echo 0.1 50"));

    w().undo();
    QCOMPARE(dataBytes(wb().compositeBuffer), before);
    QCOMPARE(recipe(), QString());
    QCOMPARE(undoText(), QStringLiteral("Undo Add"));

    // The dialog opens with the numbers last applied.
    runWithDialog(Effect::Echo, [](QWidget* dialog) {
      QCOMPARE(field(dialog, 0)->text(), QStringLiteral("0.1"));
      QCOMPARE(field(dialog, 1)->text(), QStringLiteral("50"));
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
  }

  void escCancelsAndForgetsWhatWasTyped() {
    toneInComposite();
    const auto before = dataBytes(wb().compositeBuffer);
    for (int round = 0; round < 2; ++round) {
      runWithDialog(Effect::LowPass, [](QWidget* dialog) {
        QCOMPARE(field(dialog, 0)->text(), QStringLiteral("1200"));
        QCOMPARE(field(dialog, 1)->text(), QStringLiteral("0.707"));
        typeOver(field(dialog, 0), QStringLiteral("900"));
        QTest::keyClick(field(dialog, 0), Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
      });
    }
    QCOMPARE(dataBytes(wb().compositeBuffer), before);
    QCOMPARE(undoText(), QStringLiteral("Undo Add"));
  }

  void aBadNumberIsRefusedInTheDialog() {
    toneInComposite();
    const auto before = dataBytes(wb().compositeBuffer);
    runWithDialog(Effect::LowPass, [&](QWidget* dialog) {
      auto* message = widget<QLabel>(*dialog, "effectMessage");
      QCOMPARE(message->text(), QString());
      typeOver(field(dialog, 0), QStringLiteral("30000"));
      QTest::keyClick(field(dialog, 0), Qt::Key_Return);
      QVERIFY(dialog->isVisible());
      QCOMPARE(message->text(), QStringLiteral("Cutoff [Hz] takes a number from 20 to 22049."));
      QCOMPARE(dataBytes(wb().compositeBuffer), before);

      typeOver(field(dialog, 0), QStringLiteral("800"));
      typeOver(field(dialog, 1), QStringLiteral("fast"));
      QTest::keyClick(field(dialog, 1), Qt::Key_Enter);  // the keypad's Enter
      QVERIFY(dialog->isVisible());
      QCOMPARE(message->text(), QStringLiteral("Q takes a number from 0.5 to 10."));
      // Focus shows once the dialog's window is active, which a loaded machine may report late.
      QTRY_VERIFY(field(dialog, 1)->hasFocus());

      typeOver(field(dialog, 1), QStringLiteral("2"));
      click(widget<ImageButton>(*dialog, "effectApplyButton"));
      QVERIFY(!dialog->isVisible());
    });
    QVERIFY(dataBytes(wb().compositeBuffer) != before);
    QCOMPARE(undoText(), QStringLiteral("Undo Low-pass"));
  }

  // An item without numbers has no dialog; an effect that finds nothing to do is no step.
  void trimAppliesAtOnceAndNothingToDoIsNoStep() {
    toneInComposite();
    w().runCommand(effectCommand(Effect::Trim));
    QCOMPARE(wb().compositeBuffer.dataSize(), 88198u);  // the sine's first sample is silent
    QCOMPARE(undoText(), QStringLiteral("Undo Trim"));
    w().runCommand(effectCommand(Effect::Trim));
    QCOMPARE(wb().compositeBuffer.dataSize(), 88198u);
    w().undo();
    QCOMPARE(wb().compositeBuffer.dataSize(), 88200u);
    QCOMPARE(undoText(), QStringLiteral("Undo Add"));
  }

  // Loudness: its dialog takes LUFS from -40 to -6, the sound then measures what was typed,
  // and the step undoes.
  void loudnessLevelsTheSoundAsOneStep() {
    toneInComposite();
    captureOn();
    const auto before = dataBytes(wb().compositeBuffer);
    runWithDialog(Effect::Loudness, [](QWidget* dialog) {
      QCOMPARE(dialog->windowTitle(), QStringLiteral("Loudness"));
      QCOMPARE(field(dialog, 0)->text(), QStringLiteral("-16"));
      typeOver(field(dialog, 0), QStringLiteral("-5"));
      QTest::keyClick(field(dialog, 0), Qt::Key_Return);
      QVERIFY(dialog->isVisible());
      QCOMPARE(widget<QLabel>(*dialog, "effectMessage")->text(),
               QStringLiteral("Loudness [LUFS] takes a number from -40 to -6."));
      typeOver(field(dialog, 0), QStringLiteral("-20.5"));
      QTest::keyClick(field(dialog, 0), Qt::Key_Return);
      QVERIFY(!dialog->isVisible());
    });
    QCOMPARE(undoText(), QStringLiteral("Undo Loudness"));
    QCOMPARE(recipe(), QStringLiteral("Loudness -20.5"));
    QVERIFY(qAbs(wobble::maxMomentaryLoudness(wb().compositeBuffer, wb().format) + 20.5) < 0.01);
    QCOMPARE(session_->dialogs.shown, QStringList());
    w().undo();
    QCOMPARE(dataBytes(wb().compositeBuffer), before);
    QCOMPARE(recipe(), QString());
  }

  // 0.1 s of the tone in a second: -23.6 LUFS, whose peak of 20 % meets -1 dBFS 13 dB up.
  // Asked for -6, the window shows the warning box, and the sound stops at the ceiling, one
  // step to undo.
  void loudnessStoppedAtTheCeilingShowsTheWarningBox() {
    auto* editor = widget<QTextEdit>(w(), "recipeEditor");
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    const QStringList lines = {"Duration 0.1", "BuildWaveform", "Add", "Amplitude 0", "Duration 0.9", "Append"};
    for (const QString& line : lines) {
      QTest::keyClicks(editor, line);
      QTest::keyClick(editor, Qt::Key_Return);
    }
    click(widget<ImageButton>(w(), "buildRecipeButton"));
    QCOMPARE(wb().compositeBuffer.dataSize(), 88200u);
    const auto before = dataBytes(wb().compositeBuffer);
    runWithDialog(Effect::Loudness, [](QWidget* dialog) {
      typeOver(field(dialog, 0), QStringLiteral("-6"));
      QTest::keyClick(field(dialog, 0), Qt::Key_Return);
    });
    QCOMPARE(session_->dialogs.shown,
             QStringList{QStringLiteral("message Warning!|Loudness stopped at -1 dBFS peak\r\n\"-6\"")});
    int peak = 0;
    for (double level : wobble::test::channelSamples(wb().compositeBuffer)) peak = qMax(peak, qRound(qAbs(level)));
    QCOMPARE(peak, 29203);
    QCOMPARE(undoText(), QStringLiteral("Undo Loudness"));
    w().undo();
    QCOMPARE(dataBytes(wb().compositeBuffer), before);
  }

  // A square sweep, an echo of 0.15 s at 50 %, then a low-pass at 800 Hz: the echo lengthens
  // the sound, the low-pass smooths it, and Undo takes them back one at a time.
  void squareSweepThroughEchoAndLowPassAndBack() {
    widget<QComboBox>(w(), "styleCombo")->setCurrentIndex(3);  // square
    click(widget<ImageButton>(w(), "sweepButton"));
    toneInComposite();
    const auto sweep = dataBytes(wb().compositeBuffer);

    runWithDialog(Effect::Echo, [](QWidget* dialog) {
      typeOver(field(dialog, 0), QStringLiteral("0.15"));
      typeOver(field(dialog, 1), QStringLiteral("50"));
      QTest::keyClick(field(dialog, 1), Qt::Key_Return);
    });
    // 6553 * 0.5^12 = 1.6: twelve repeats of 0.15 s (6615 frames) after the second.
    QCOMPARE(wb().compositeBuffer.dataSize(), 2u * (44100u + 12 * 6615u));
    const double echoed = roughness(wobble::test::channelSamples(wb().compositeBuffer));

    runWithDialog(Effect::LowPass, [](QWidget* dialog) {
      typeOver(field(dialog, 0), QStringLiteral("800"));
      QTest::keyClick(field(dialog, 0), Qt::Key_Return);
    });
    QCOMPARE(wb().compositeBuffer.dataSize(), 2u * (44100u + 12 * 6615u));
    // A square's edges are its high harmonics: the low-pass leaves little of their steps.
    QVERIFY(roughness(wobble::test::channelSamples(wb().compositeBuffer)) < 0.1 * echoed);

    QCOMPARE(undoText(), QStringLiteral("Undo Low-pass"));
    w().undo();
    QCOMPARE(undoText(), QStringLiteral("Undo Echo"));
    w().undo();
    QCOMPARE(dataBytes(wb().compositeBuffer), sweep);
  }
};

QTEST_MAIN(EffectsWindowTest)
#include "effects_window_test.moc"
