#include "audio/sdl_sound_slots.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/pcm16.h"
#include "audio/pcm8.h"

namespace wobble {
namespace {

bool validSlot(int slot) { return slot >= 0 && slot < SdlSoundSlots::kSlotCount; }

// `frames` frames of the buffer as interleaved 16-bit stereo in native byte order.
void toStereo16(const AudioBuffer& buffer, std::size_t frames, std::int16_t* out) {
  const std::uint8_t* in = buffer.samples();
  const bool stereo = buffer.channels() == 2;
  if (buffer.bytesPerSample() == 1) {
    for (std::size_t i = 0; i < frames; ++i) {
      const std::int16_t left = pcm8ToPcm16(in[0]);
      const std::int16_t right = stereo ? pcm8ToPcm16(in[1]) : left;
      out[2 * i] = left;
      out[2 * i + 1] = right;
      in += stereo ? 2 : 1;
    }
    return;
  }
  if (stereo && SDL_BYTEORDER == SDL_LIL_ENDIAN) {
    std::memcpy(out, in, frames * 4);
    return;
  }
  for (std::size_t i = 0; i < frames; ++i) {
    const std::int16_t left = loadPcm16(in);
    const std::int16_t right = stereo ? loadPcm16(in + 2) : left;
    out[2 * i] = left;
    out[2 * i + 1] = right;
    in += stereo ? 4 : 2;
  }
}

}  // namespace

int deviceBufferFrames(int rate) {
  int frames = 1;
  while (static_cast<long long>(frames) * 2 * 1000 <= static_cast<long long>(rate) * kMaxDeviceBufferMs) frames *= 2;
  return frames;
}

SdlSoundSlots::~SdlSoundSlots() { close(); }

bool SdlSoundSlots::open(int deviceRate) {
  if (open_) return true;
  // SDL would turn SIGINT and SIGTERM into events nobody reads here; let them end the
  // program as usual.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  // No format changes allowed: SDL converts to whatever the hardware wants, so the
  // chunks can be prepared once in this format. The buffer is sized by time, not frames:
  // a fixed count would make a Play wait eight times longer at 5512.5/s than at 44100/s.
  if (Mix_OpenAudioDevice(deviceRate, AUDIO_S16SYS, 2, deviceBufferFrames(deviceRate), nullptr, 0) != 0) {
    error_ = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kSlotCount);
  deviceRate_ = deviceRate;
  open_ = true;
  return true;
}

bool SdlSoundSlots::useSampleRate(int sampleRate) {
  if (open_ && deviceRate_ == sampleRate) return true;
  close();
  return open(sampleRate);
}

void SdlSoundSlots::close() {
  if (!open_) return;
  for (int slot = 0; slot < kSlotCount; ++slot) freeSoundSlot(slot);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

bool SdlSoundSlots::loadSoundSlot(int slot, const AudioBuffer& buffer) {
  if (!open_ || !validSlot(slot) || buffer.isAbsent()) return false;
  freeSoundSlot(slot);
  const int frameSize = buffer.frameSize();
  // Whole frames only: a 16-bit stereo buffer can state half a frame more than it holds.
  const std::uint32_t dataSize =
      frameSize > 0 ? buffer.dataSize() / static_cast<std::uint32_t>(frameSize) * static_cast<std::uint32_t>(frameSize)
                    : 0;
  if (dataSize == 0) return false;

  // The slot's own copy in the device's sample format, 16-bit stereo. Widening and
  // doubling are done here, exactly: SDL's own converter goes through floats and may move
  // a sample by one step. A buffer of another rate is then resampled to the device's.
  const std::size_t frames = dataSize / static_cast<std::uint32_t>(frameSize);
  const std::size_t stereoBytes = frames * 4;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 2, buffer.sampleRate(), AUDIO_S16SYS, 2, deviceRate_) < 0) {
    error_ = SDL_GetError();
    return false;
  }
  std::vector<std::uint8_t>& copy = samples_[static_cast<std::size_t>(slot)];
  copy.resize(stereoBytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  toStereo16(buffer, frames, reinterpret_cast<std::int16_t*>(copy.data()));
  if (cvt.needed != 0) {
    cvt.buf = copy.data();
    cvt.len = static_cast<int>(stereoBytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
      error_ = SDL_GetError();
      copy.clear();
      return false;
    }
    copy.resize(static_cast<std::size_t>(cvt.len_cvt));
  }
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(copy.data(), static_cast<Uint32>(copy.size()));
  if (chunk == nullptr) {
    error_ = Mix_GetError();
    copy.clear();
    return false;
  }
  chunks_[static_cast<std::size_t>(slot)] = chunk;
  return true;
}

void SdlSoundSlots::playSoundSlot(int slot, bool loop) {
  if (!validSlot(slot) || chunks_[static_cast<std::size_t>(slot)] == nullptr) return;
  Mix_HaltChannel(slot);
  Mix_PlayChannel(slot, chunks_[static_cast<std::size_t>(slot)], loop ? -1 : 0);
}

void SdlSoundSlots::stopSoundSlot(int slot) {
  if (!validSlot(slot) || chunks_[static_cast<std::size_t>(slot)] == nullptr) return;
  Mix_HaltChannel(slot);
}

void SdlSoundSlots::freeSoundSlot(int slot) {
  if (!validSlot(slot) || chunks_[static_cast<std::size_t>(slot)] == nullptr) return;
  Mix_HaltChannel(slot);
  Mix_FreeChunk(chunks_[static_cast<std::size_t>(slot)]);
  chunks_[static_cast<std::size_t>(slot)] = nullptr;
  samples_[static_cast<std::size_t>(slot)] = {};
}

bool SdlSoundSlots::holdsSound(int slot) const {
  return validSlot(slot) && chunks_[static_cast<std::size_t>(slot)] != nullptr;
}

bool SdlSoundSlots::isPlaying(int slot) const { return open_ && validSlot(slot) && Mix_Playing(slot) != 0; }

}  // namespace wobble
