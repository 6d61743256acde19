#pragma once
// Ctrl+C (or a polite kill) during long work on the command line: for as long as a
// StopOnSignals lives, the first one asks the work to stop at its next whole step, and a
// second one, back at the default, ends the program at once.

#include <atomic>
#include <csignal>

namespace wobble {

class StopOnSignals {
 public:
  StopOnSignals();
  ~StopOnSignals();
  StopOnSignals(const StopOnSignals&) = delete;
  StopOnSignals& operator=(const StopOnSignals&) = delete;

  // Set from the signal handler; lock-free, so the handler may store it.
  static const std::atomic<bool>& asked();
  // The signal that asked, for the exit status 128 + it.
  static int signal();

 private:
  struct sigaction oldInterrupt_ {};
  struct sigaction oldTerminate_ {};
};

}  // namespace wobble
