#pragma once
// Sound slots on the SDL mixer: slot n is mixer channel n. A slot holds its own copy of
// the samples, converted to the device's format, so the buffer can be rewritten while it
// plays.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_slots.h"

struct Mix_Chunk;

namespace wobble {

// The longest device buffer, in milliseconds. A sound starts at the next buffer the device
// asks for, so a Play is heard within about this long at every rate.
inline constexpr int kMaxDeviceBufferMs = 6;

// The device buffer for `rate` frames per second: the largest power of two frames (SDL's
// backends expect one) that lasts at most kMaxDeviceBufferMs.
int deviceBufferFrames(int rate);

class SdlSoundSlots : public SoundSlots {
 public:
  static constexpr int kSlotCount = 2;

  SdlSoundSlots() = default;
  ~SdlSoundSlots() override;
  SdlSoundSlots(const SdlSoundSlots&) = delete;
  SdlSoundSlots& operator=(const SdlSoundSlots&) = delete;

  // Opens the sound output at `deviceRate`, 16-bit stereo. False (with `error()` saying
  // why) when there is no usable output.
  bool open(int deviceRate = 44100);
  // Reopens at the buffers' rate, so loading a slot never has to resample.
  bool useSampleRate(int sampleRate) override;
  int deviceRate() const { return deviceRate_; }
  std::string error() const override { return error_; }
  // Frees every slot and closes the output.
  void close();

  bool loadSoundSlot(int slot, const AudioBuffer& buffer) override;
  void playSoundSlot(int slot, bool loop) override;
  void stopSoundSlot(int slot) override;
  void freeSoundSlot(int slot) override;
  bool holdsSound(int slot) const override;

  // Whether the mixer channel of the slot is sounding now.
  bool isPlaying(int slot) const;

 private:
  std::array<Mix_Chunk*, kSlotCount> chunks_{};
  // The samples each chunk plays, in the device's format; owned here, not by the mixer.
  std::array<std::vector<std::uint8_t>, kSlotCount> samples_;
  int deviceRate_ = 0;
  bool open_ = false;
  std::string error_;
};

}  // namespace wobble
