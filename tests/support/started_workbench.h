#pragma once

#include <gtest/gtest.h>

#include "support/recording_observer.h"
#include "workbench/workbench.h"

namespace wobble::test {

// A Workbench as the program has it once started: buffers allocated, with `rec` attached
// before start-up and cleared after it, so a test sees only what it causes itself.
// An observer with a `wb` member gets the Workbench first, since it may look at it during
// start-up's reports.
template <class Observer = RecordingObserver>
class StartedWorkbench : public ::testing::Test {
 protected:
  void SetUp() override {
    if constexpr (requires { this->rec.wb; }) rec.wb = &wb;
    wb.observer = &rec;
    startUpBuffers(wb);
    rec.clear();
  }

  // Declared first, so it outlives the Workbench that reports to it.
  Observer rec;
  Workbench wb;
};

}  // namespace wobble::test
