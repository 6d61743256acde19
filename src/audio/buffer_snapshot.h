#pragma once
// An unchangeable copy of one buffer state, kept by the undo history. Only the header and
// the samples before the buffer's silent mark are stored: the rest is silence by the
// buffer's own promise, so a short sound in a 20-second buffer costs what it holds.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/audio_buffer.h"

namespace wobble {

class BufferSnapshot {
 public:
  explicit BufferSnapshot(const AudioBuffer& buffer);

  // The buffer again, byte for byte, with the same silent mark and version: a buffer
  // restored from a snapshot and not changed since is known to equal it.
  AudioBuffer restore() const;

  std::uint64_t version() const { return version_; }
  // Memory held for the stored bytes: a large copy holds whole huge pages.
  std::size_t storedBytes() const { return held_; }
  bool isAbsent() const { return blockSize_ < AudioBuffer::kHeaderSize; }
  // Whether both hold the same bytes, header and samples: a buffer written again with what
  // it held before is the same sound under a new version.
  bool sameBytes(const BufferSnapshot& other) const;

 private:
  const std::uint8_t* data() const { return large_.empty() ? small_.data() : large_.data(); }

  // Large copies live in the sample blocks' own mapped memory, which faults in whole huge
  // pages; small ones on the heap, where they do not each take a huge page.
  std::vector<std::uint8_t> small_;
  AudioBuffer::Block large_;
  std::size_t stored_ = 0;
  std::size_t held_ = 0;
  std::size_t blockSize_ = 0;
  std::size_t silentFrom_ = 0;
  int bytesPerSample_ = 0;
  std::uint64_t version_ = 0;
};

using SharedSnapshot = std::shared_ptr<const BufferSnapshot>;

}  // namespace wobble
