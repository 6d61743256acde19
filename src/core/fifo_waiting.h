#pragma once
// Whether opening a FIFO may wait for the program at its other end. The command line waits,
// as cat does (Ctrl+C ends the wait); the window must never stop answering, so it asks for
// an answer at once: a FIFO nobody writes to (to read a recipe) or reads from (to save a
// sound) is then an error with its own reason.
//
// Once open, a FIFO or a device can still keep the program waiting (a writer that sends
// nothing, a reader that stops reading). The window gives such waits to a watcher, which
// keeps it answering and lets the user give up.

#include <string>

namespace wobble {

void setFifoOpensMayWait(bool mayWait);
bool fifoOpensMayWait();

inline constexpr const char* kNoFifoWriter = "no program is writing to it";
inline constexpr const char* kNoFifoReader = "no program is reading it";
inline constexpr const char* kWaitGivenUp = "the wait for it was cancelled";

class SlowFileWatcher {
 public:
  virtual ~SlowFileWatcher() = default;
  // Called about every tenth of a second while `path` keeps the program waiting; false
  // gives the wait up.
  virtual bool stillWaiting(const std::string& path) = 0;
  // The wait on `path` is over: the file answered, failed or was given up.
  virtual void waitEnded() = 0;
};

// The watcher of every slow wait from now on; none (the command line) waits as long as
// it takes.
void setSlowFileWatcher(SlowFileWatcher* watcher);

// Waits until `fd` is ready for `events` (POLLIN or POLLOUT). 0 when it is, ECANCELED
// when the watcher gave the wait up, else the system's error.
int waitUntilReady(int fd, short events, const std::string& path);

}  // namespace wobble
