/*
 * Keeps two process-wide settings in atomics: whether FIFO opens may wait, and the slow-file
 * watcher. It waits on a descriptor with poll, without limit when no watcher is set, else in 100
 * ms ticks that each ask the watcher whether to go on.
 */
#include "core/fifo_waiting.h"

#include <poll.h>

#include <atomic>
#include <cerrno>

namespace wobble {
namespace {

std::atomic<bool> mayWait{true};
std::atomic<SlowFileWatcher*> watcher{nullptr};

constexpr int kTickMs = 100;

}  // namespace

void setFifoOpensMayWait(bool wait) { mayWait = wait; }
bool fifoOpensMayWait() { return mayWait; }

void setSlowFileWatcher(SlowFileWatcher* w) { watcher = w; }

int waitUntilReady(int fd, short events, const std::string& path) {
  SlowFileWatcher* const w = watcher;
  bool waited = false;
  int result = 0;
  while (true) {
    pollfd waiting{fd, events, 0};
    const int n = ::poll(&waiting, 1, w != nullptr ? kTickMs : -1);
    if (n > 0) break;  // ready, or an end or error the next read or write reports
    if (n < 0) {
      if (errno == EINTR) continue;
      result = errno;
      break;
    }
    waited = true;
    if (!w->stillWaiting(path)) {
      result = ECANCELED;
      break;
    }
  }
  // Only a wait that ran at least one full tick is reported as ended.
  if (waited) w->waitEnded();
  return result;
}

}  // namespace wobble
