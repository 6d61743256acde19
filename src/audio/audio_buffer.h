#pragma once
// One sound as a complete PCM WAV file image in one memory block: a 44-byte header
// (audio/wav_header.h) whose data size field is the fill level, 0..capacity, and whose
// RIFF size states the room, not the content (36 + capacity, plus 1 if odd), then room for
// 20 seconds of frames.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/block_allocator.h"
#include "audio/wav_header.h"

namespace wobble {

class AudioBuffer {
 public:
  using Block = std::vector<std::uint8_t, BlockAllocator<std::uint8_t>>;

  static constexpr std::size_t kHeaderSize = kWavHeaderSize;

  AudioBuffer() = default;  // absent: no block
  // Takes a block whose first 44 bytes are a WAV header. Its samples from byte
  // `silentFrom` on are silence already (by default none are known to be).
  explicit AudioBuffer(Block block, std::size_t silentFrom = SIZE_MAX);

  bool isAbsent() const { return block_.size() < kHeaderSize; }
  std::size_t blockSize() const { return block_.size(); }
  const std::uint8_t* block() const { return block_.data(); }

  int channels() const;
  int sampleRate() const;
  int bytesPerSample() const;
  int frameSize() const { return channels() * bytesPerSample(); }
  std::uint32_t riffSize() const;
  // The room for samples: RIFF size - 36, never more than the block holds.
  std::uint32_t capacity() const;
  std::uint32_t dataSize() const;
  // Sets the fill level, limited to the capacity.
  void setDataSize(std::uint32_t bytes);

  // Every sample byte from this offset on is known to be silence: nothing was written
  // there since the block was made or last silenced, so silencing it again is skipped
  // (and its untouched pages stay untouched). Raised by setDataSize and noteWritten.
  std::size_t silentFrom() const { return silentFrom_; }
  // Code that writes samples beyond the data size says how far it wrote.
  void noteWritten(std::size_t end);

  // For writing: whoever asks may write anywhere up to the data size, so that much is no
  // longer known to be silence.
  std::uint8_t* samples() {
    noteWritten(dataSize());
    return block_.data() + kHeaderSize;
  }

  // Moves on whenever the buffer may have changed (every way of writing to it does), so
  // an unchanged buffer is told from a changed one without comparing bytes: undo keeps
  // one copy of each buffer state this way. Only a copy of a buffer shares its version.
  std::uint64_t version() const { return version_; }
  const std::uint8_t* samples() const { return block_.data() + kHeaderSize; }

 private:
  friend void silenceSamples(AudioBuffer& buffer, int bytesPerSample, std::size_t offset, std::size_t count);
  friend class BufferSnapshot;

  static std::uint64_t nextVersion();
  void changed() { version_ = nextVersion(); }

  Block block_;
  std::size_t silentFrom_ = 0;
  std::uint64_t version_ = nextVersion();
};

// A new Single buffer: room for `seconds` (always 20.0) in the given format, its header
// filled in, every sample silent, the data size equal to the capacity.
AudioBuffer allocateSingleBuffer(float seconds, int channels, int bytesPerSample, int sampleRate);
// A block of the Single block's size, zero bytes, with a copy of the Single header
// (data size included). Zero bytes are silence only for 16-bit samples.
AudioBuffer allocateCompositeBuffer(const AudioBuffer& single);
AudioBuffer allocateScratchBuffer(const AudioBuffer& single);

// Sets `count` sample bytes from `offset` (counted from the first sample) to silence:
// 128 for 8-bit samples, 0 for 16-bit.
void silenceSamples(AudioBuffer& buffer, int bytesPerSample, std::size_t offset, std::size_t count);

}  // namespace wobble
