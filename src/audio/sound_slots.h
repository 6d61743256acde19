#pragma once
// Numbered sound slots: each holds its own copy of a buffer's samples and plays it once or
// looped. Slot 0 plays the Single buffer, slot 1 the Composite buffer.

#include <string>

#include "audio/audio_buffer.h"

namespace wobble {

class SoundSlots {
 public:
  virtual ~SoundSlots() = default;
  // Opens the sound output for buffers of `sampleRate`, or reopens it when it runs at
  // another rate (every sound is freed then). False when there is no usable output.
  // Buffers of another rate still play, converted when they are loaded.
  virtual bool useSampleRate(int /*sampleRate*/) { return true; }
  // Why the last open or load failed, as the sound system said it; empty when unknown.
  virtual std::string error() const { return {}; }
  // Frees the slot if it holds a sound, then copies the buffer's data (its data size bytes,
  // in its header's format) into it. False when the sound output cannot take it.
  virtual bool loadSoundSlot(int slot, const AudioBuffer& buffer) = 0;
  // Plays the slot's sound from its beginning, looping without end when `loop`; an empty
  // slot is ignored.
  virtual void playSoundSlot(int slot, bool loop) = 0;
  // Stops the sound; the next play starts from the beginning.
  virtual void stopSoundSlot(int slot) = 0;
  // Stops and releases the sound; the slot becomes empty.
  virtual void freeSoundSlot(int slot) = 0;
  virtual bool holdsSound(int slot) const = 0;
};

}  // namespace wobble
