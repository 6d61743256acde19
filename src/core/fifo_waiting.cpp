#include "core/fifo_waiting.h"

#include <atomic>

namespace wobble {
namespace {

std::atomic<bool> mayWait{true};

}  // namespace

void setFifoOpensMayWait(bool wait) { mayWait = wait; }
bool fifoOpensMayWait() { return mayWait; }

}  // namespace wobble
