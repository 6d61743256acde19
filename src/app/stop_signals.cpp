/*
 * Installs one handler for SIGINT and SIGTERM that records the signal in two file-scope atomics,
 * which callers poll through asked() and signal(); the destructor puts back the handlers that were
 * there before.
 */
#include "app/stop_signals.h"

namespace wobble {
namespace {

std::atomic<bool> stopAsked{false};
std::atomic<int> stopSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void askToStop(int signal) {
  stopSignal.store(signal);
  stopAsked.store(true);
}

}  // namespace

StopOnSignals::StopOnSignals() {
  stopAsked.store(false);
  stopSignal.store(0);
  struct sigaction action {};
  action.sa_handler = askToStop;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND puts the default action back after the first delivery, so a second signal ends
  // the process.
  action.sa_flags = SA_RESETHAND;
  ::sigaction(SIGINT, &action, &oldInterrupt_);
  ::sigaction(SIGTERM, &action, &oldTerminate_);
}

StopOnSignals::~StopOnSignals() {
  ::sigaction(SIGINT, &oldInterrupt_, nullptr);
  ::sigaction(SIGTERM, &oldTerminate_, nullptr);
}

const std::atomic<bool>& StopOnSignals::asked() { return stopAsked; }
int StopOnSignals::signal() { return stopSignal.load(); }

}  // namespace wobble
