/*
 * Stands in for sound slots in tests. Each call is first logged to calls, and held, playing and
 * copies then track the state of slots 0 and 1.
 */
#include "support/memory_sound_slots.h"

namespace wobble::test {

bool MemorySoundSlots::loadSoundSlot(int slot, const AudioBuffer& buffer) {
  calls.push_back("load " + std::to_string(slot) + " " + std::to_string(buffer.dataSize()));
  // A refused or empty load is still logged but leaves any earlier copy untouched.
  if (refuseLoads || buffer.dataSize() == 0) return false;
  // Reloading a held slot frees it first, so "free n" follows "load n" in calls.
  if (held[slot]) freeSoundSlot(slot);
  copies[slot].assign(buffer.samples(), buffer.samples() + buffer.dataSize());
  held[slot] = true;
  return true;
}

void MemorySoundSlots::playSoundSlot(int slot, bool loop) {
  calls.push_back("play " + std::to_string(slot) + (loop ? " loop" : " once"));
  if (held[slot]) playing[slot] = true;
}

void MemorySoundSlots::stopSoundSlot(int slot) {
  calls.push_back("stop " + std::to_string(slot));
  playing[slot] = false;
}

void MemorySoundSlots::freeSoundSlot(int slot) {
  calls.push_back("free " + std::to_string(slot));
  held[slot] = false;
  playing[slot] = false;
  copies[slot].clear();
}

}  // namespace wobble::test
