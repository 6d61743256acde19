#pragma once

#include <string>
#include <vector>

#include "audio/sound_slots.h"

namespace wobble::test {

// Sound slots that keep their copies in memory and record every call, e.g. "load 0 88200",
// "play 1 loop", "stop 0", "free 1".
class MemorySoundSlots : public SoundSlots {
 public:
  bool loadSoundSlot(int slot, const AudioBuffer& buffer) override;
  void playSoundSlot(int slot, bool loop) override;
  void stopSoundSlot(int slot) override;
  void freeSoundSlot(int slot) override;
  bool holdsSound(int slot) const override { return held[slot]; }

  std::vector<std::string> calls;
  bool held[2] = {false, false};
  bool playing[2] = {false, false};
  std::vector<unsigned char> copies[2];
  bool refuseLoads = false;
};

}  // namespace wobble::test
