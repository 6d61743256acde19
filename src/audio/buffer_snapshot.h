#pragma once
// An unchangeable copy of one buffer state, kept by the undo history. Only the header and
// the samples before the buffer's silent mark are kept, the rest being silence by the
// buffer's own promise, and the samples are kept packed (audio/packed_samples.h): a short
// sound in a 20-second buffer costs what it holds, and a tone about half of that.

#include <array>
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
  // The bytes of sound the copy stands for: the header and the samples up to the silent
  // mark. The undo history's cap counts these, so it keeps as many steps of a sound
  // whatever the sound is.
  std::size_t storedBytes() const { return stored_; }
  // The memory the copy holds, packed.
  std::size_t heldBytes() const { return held_; }
  bool isAbsent() const { return blockSize_ < AudioBuffer::kHeaderSize; }
  // Whether both hold the same bytes, header and samples: a buffer written again with what
  // it held before is the same sound under a new version.
  bool sameBytes(const BufferSnapshot& other) const;

 private:
  struct PageRelease {
    std::size_t length;
    void operator()(std::uint8_t* pages) const;
  };

  const std::uint8_t* packed() const { return large_ ? large_.get() : small_.data(); }
  // The samples up to the silent mark, unpacked into `out`.
  void unpackInto(std::uint8_t* out) const;

  std::array<std::uint8_t, AudioBuffer::kHeaderSize> header_{};
  // Small packed copies live on the heap; large ones in pages of their own, which go back
  // to the system with the copy (freed megabytes in the heap may stay with the process).
  std::vector<std::uint8_t> small_;
  std::unique_ptr<std::uint8_t, PageRelease> large_{nullptr, PageRelease{0}};
  std::size_t packedSize_ = 0;
  std::size_t stored_ = 0;
  std::size_t held_ = 0;
  std::size_t blockSize_ = 0;
  std::size_t silentFrom_ = 0;
  int channels_ = 0;
  int bytesPerSample_ = 0;
  std::uint64_t version_ = 0;
};

using SharedSnapshot = std::shared_ptr<const BufferSnapshot>;

}  // namespace wobble
