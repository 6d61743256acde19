#pragma once
// Whether opening a FIFO may wait for the program at its other end. The command line waits,
// as cat does (Ctrl+C ends the wait); the window must never stop answering, so it asks for
// an answer at once: a FIFO nobody writes to (to read a recipe) or reads from (to save a
// sound) is then an error with its own reason.

namespace wobble {

void setFifoOpensMayWait(bool mayWait);
bool fifoOpensMayWait();

inline constexpr const char* kNoFifoWriter = "no program is writing to it";
inline constexpr const char* kNoFifoReader = "no program is reading it";

}  // namespace wobble
