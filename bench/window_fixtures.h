#pragma once
// A window for benchmarks: sound slots that play nothing and dialogs that answer nothing.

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

}  // namespace wobble::bench
