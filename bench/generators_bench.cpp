// The chord and DTMF generators as the panel runs them, through the Workbench.

#include <benchmark/benchmark.h>

#include <string>

#include "workbench/build_chord.h"
#include "workbench/send_dtmf.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

// All twelve notes, 20 s at 48000/s stereo 16-bit.
void BM_BuildChord12(benchmark::State& state) {
  Workbench wb;
  wb.format = OutputFormat{2, 2, 48000};
  startUpBuffers(wb);
  wb.panel.notesOn.fill(true);
  wb.panel.setDurationSlider(100);  // 10.0 s is the slider's top...
  wb.panel.durationLabel = "20.0";  // ...the label is what the generator reads: 20 s
  for (auto _ : state) {
    benchmark::DoNotOptimize(buildChord(wb));
  }
  state.counters["single_seconds"] = static_cast<double>(wb.singleBuffer.dataSize()) / (48000.0 * 4.0);
}
BENCHMARK(BM_BuildChord12)->Unit(benchmark::kMillisecond);

// 100 keys of 0.1 s each at 44100/s mono.
void BM_SendDtmf100(benchmark::State& state) {
  Workbench wb;
  startUpBuffers(wb);
  std::string keys;
  for (int i = 0; i < 10; ++i) keys += "0123456789";
  wb.panel.dtmfText = keys;
  for (auto _ : state) {
    sendDtmf(wb);
    benchmark::DoNotOptimize(wb.singleBuffer.samples());
  }
  state.counters["single_seconds"] = static_cast<double>(wb.singleBuffer.dataSize()) / (44100.0 * 2.0);
}
BENCHMARK(BM_SendDtmf100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wobble
