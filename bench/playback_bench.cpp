// A Play click: a full 20 s, 48000/s stereo 16-bit buffer loaded into a sound slot and
// started, on SDL's dummy driver (the real mixer, no sound device).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "audio/sdl_sound_slots.h"
#include "synth/synthesize_waveform.h"

namespace wobble {
namespace {

void playClick(benchmark::State& state, int deviceRate) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SdlSoundSlots slots;
  if (!slots.open(deviceRate)) {
    state.SkipWithError(slots.error().c_str());
    return;
  }
  AudioBuffer buffer = allocateSingleBuffer(20.0f, 2, 2, 48000);
  NoiseGenerator noise;
  synthesizeWaveform(&buffer, 440.0f, 50, 20.0f, WaveStyle::sine, ToneShape{}, noise);
  for (auto _ : state) {
    slots.stopSoundSlot(0);
    slots.loadSoundSlot(0, buffer);
    slots.playSoundSlot(0, false);
  }
  slots.freeSoundSlot(0);
}

void BM_PlayClick(benchmark::State& state) { playClick(state, 48000); }
BENCHMARK(BM_PlayClick)->Unit(benchmark::kMillisecond);

// The same buffer on a device running at another rate: the slot resamples its copy.
void BM_PlayClickResampled(benchmark::State& state) { playClick(state, 44100); }
BENCHMARK(BM_PlayClickResampled)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wobble
