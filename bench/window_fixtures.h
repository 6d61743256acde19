#pragma once
// A window for benchmarks: sound slots that play nothing and dialogs that answer nothing.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "app/main_window.h"
#include "app/user_dialogs.h"
#include "audio/sound_slots.h"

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
  bool askYesNo(const QString&, const QString&) override { return false; }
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

}  // namespace wobble::bench
