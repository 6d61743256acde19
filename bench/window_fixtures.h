#pragma once
// A window for benchmarks: sound slots that play nothing and dialogs that answer nothing,
// shown as at start-up or with both buffers full.

#include <QCoreApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "audio/sound_slots.h"
#include "synth/synthesize_waveform.h"
#include "ui/waveform_view.h"

namespace wobble::bench {

class SilentSlots : public SoundSlots {
 public:
  bool loadSoundSlot(int, const AudioBuffer&) override { return true; }
  void playSoundSlot(int, bool) override {}
  void stopSoundSlot(int) override {}
  void freeSoundSlot(int) override {}
  bool holdsSound(int) const override { return false; }
};

class NoDialogs : public UserDialogs {
 public:
  void showMessage(const QString&, const QString&) override {}
  bool askYesNo(const QString&, const QString&, Answer) override { return false; }
  QuitChoice askSaveBeforeQuit(const QString&, const QString&) override { return QuitChoice::Cancel; }
  QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
  QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
};

// The window's control named `name`; a benchmark that names a missing control stops.
template <class T>
T* control(QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QLatin1String(name));
  if (found == nullptr) {
    std::fprintf(stderr, "no control named %s\n", name);
    std::abort();
  }
  return found;
}

// A 20-line recipe of a 1 s sound: five notes of 0.2 s, shaped, filtered and levelled. Its
// first frequency, 440, is the number the turning benchmarks move.
inline const char* const kTwentyLineRecipe =
    "< A rising arpeggio of five notes, 1 s >\nSmooth On\nStyle square\nFrequency 440\nDuration 0.2\n"
    "Amplitude 60\nAttack 0.01\nRelease 0.05\nBuildWaveform\nAdd\nFrequency 554\nAppend\nFrequency 659\n"
    "Append\nFrequency 880\nAppend\nFrequency 1109\nAppend\nLowPass 4000 0.707\nLoudness -20";

// The main window, built and shown as at start-up, with nothing behind its sound and
// dialogs.
struct ShownWindow {
  ShownWindow() {
    window.exitProcess = [] {};
    window.show();
    QCoreApplication::processEvents();
  }
  SilentSlots sound;
  NoDialogs dialogs;
  MainWindow window{sound, dialogs};
};

// The window in 48000/s stereo with a 20 s Single and a 10 s Composite; the Append that
// then fills the Composite to 20 s is the last step.
struct FullWindow : ShownWindow {
  FullWindow() {
    window.runCommand(1);  // stereo
    window.runCommand(8);  // 48000
    Workbench& wb = window.workbench();
    wb.panel.setDurationSlider(100);
    QTest::mouseClick(control<ImageButton>(window, "buildWaveformButton"), Qt::LeftButton);
    QTest::mouseClick(control<ImageButton>(window, "appendButton"), Qt::LeftButton);
    // The slider stops at 10 s; a 20 s Single is made directly, as one more step.
    window.undoableStep("fill", [&] {
      synthesizeWaveform(&wb.singleBuffer, 440.0f, 80, 20.0f, WaveStyle::sine, ToneShape{}, wb.noise);
    });
    QTest::mouseClick(control<ImageButton>(window, "appendButton"), Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  void paint() {
    control<WaveformView>(window, "singleView")->repaint();
    control<WaveformView>(window, "compositeView")->repaint();
  }
};

}  // namespace wobble::bench
