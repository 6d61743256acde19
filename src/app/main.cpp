#include <QApplication>

#include "app/main_window.h"
#include "app/user_dialogs.h"

namespace {

// Holds each slot's copy but makes no sound.
class SilentSoundSlots : public wobble::SoundSlots {
 public:
  bool loadSoundSlot(int slot, const wobble::AudioBuffer&) override { return held_[slot] = true; }
  void playSoundSlot(int, bool) override {}
  void stopSoundSlot(int) override {}
  void freeSoundSlot(int slot) override { held_[slot] = false; }
  bool holdsSound(int slot) const override { return held_[slot]; }

 private:
  bool held_[2] = {false, false};
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SilentSoundSlots sound;
  wobble::QtUserDialogs dialogs;
  wobble::MainWindow window(sound, dialogs);
  dialogs.setParent(&window);
  window.show();
  return app.exec();
}
