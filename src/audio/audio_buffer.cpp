/*
 * Reads and writes the WAV header fields of an AudioBuffer's block and keeps two pieces of
 * bookkeeping: a version that each change replaces with a fresh number, and silentFrom, the sample
 * offset from which the bytes are known to be silence. allocateSingleBuffer builds a complete
 * silent buffer, and the Composite and scratch buffers copy its header into a block of the same
 * size. silenceSamples clears a range but skips what silentFrom already covers. Every header
 * getter gives 0 for an absent buffer.
 */
#include "audio/audio_buffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "audio/pcm8.h"
#include "core/number_text.h"

namespace wobble {

AudioBuffer::AudioBuffer(Block block, std::size_t silentFrom)
    : block_(std::move(block)), silentFrom_(std::min(silentFrom, block_.size())) {}

std::uint64_t AudioBuffer::nextVersion() {
  // One counter serves every buffer in the process; the relaxed atomic add still gives each call a
  // distinct value, starting at 1.
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void AudioBuffer::noteWritten(std::size_t end) {
  // The mark only rises: writing up to 500 when it stands at 300 makes it 500, while writing up to
  // 200 leaves it at 300.
  silentFrom_ = std::max(silentFrom_, end);
  changed();
}

int AudioBuffer::channels() const { return isAbsent() ? 0 : readWavField(block_.data(), wav::kChannels); }

int AudioBuffer::sampleRate() const {
  return isAbsent() ? 0 : static_cast<int>(readWavField(block_.data(), wav::kSampleRate));
}

int AudioBuffer::bytesPerSample() const {
  // Integer division of the bits per sample: 16 gives 2 and 8 gives 1.
  return isAbsent() ? 0 : readWavField(block_.data(), wav::kBitsPerSample) / 8;
}

std::uint32_t AudioBuffer::riffSize() const { return isAbsent() ? 0 : readWavField(block_.data(), wav::kRiffSize); }

std::uint32_t AudioBuffer::capacity() const {
  if (isAbsent()) return 0;
  const std::uint32_t riff = riffSize();
  // riffSizeFor(0) is the RIFF size of a buffer with no room, so the difference is the stated
  // room; a RIFF size below it counts as no room instead of wrapping round.
  const std::uint32_t stated = riff >= riffSizeFor(0) ? riff - riffSizeFor(0) : 0;
  const auto room = static_cast<std::uint32_t>(block_.size() - kHeaderSize);
  return std::min(stated, room);
}

std::uint32_t AudioBuffer::dataSize() const { return isAbsent() ? 0 : readWavField(block_.data(), wav::kDataSize); }

void AudioBuffer::setDataSize(std::uint32_t bytes) {
  if (isAbsent()) return;
  // A request above the capacity is cut to it, so 5000 bytes asked of a 4000-byte capacity sets
  // 4000. The version moves only when the field changes, but silentFrom rises to the size either
  // way.
  const std::uint32_t size = std::min(bytes, capacity());
  if (size != dataSize()) {
    writeWavField(block_.data(), wav::kDataSize, size);
    changed();
  }
  silentFrom_ = std::max<std::size_t>(silentFrom_, size);
}

AudioBuffer allocateSingleBuffer(float seconds, int channels, int bytesPerSample, int sampleRate) {
  // At 44100 Hz for 20.0 seconds this is exactly 882000 frames; in 16-bit stereo that makes a
  // capacity of 882000 × 4 = 3528000 bytes, which is even and needs no pad byte.
  const auto frames = static_cast<std::uint32_t>(roundHalfEven(static_cast<double>(sampleRate) * seconds));
  const std::uint32_t capacity = frames * static_cast<std::uint32_t>(bytesPerSample * channels);
  // A RIFF chunk has an even size, so an odd capacity gets a pad byte.
  const std::uint32_t riffSize = riffSizeFor(capacity + capacity % 2);

  // The block holds the whole RIFF chunk plus the chunk's own id and size fields, which the RIFF
  // size does not count.
  AudioBuffer::Block block(riffSize + wav::kRiffChunkHeaderSize);
  // Zero bytes are 16-bit silence; 8-bit silence is 128 and has to be written.
  if (bytesPerSample == 1 || !AudioBuffer::Block::allocator_type::kZeroed) {
    std::memset(block.data(), silenceByte(bytesPerSample), block.size());
  }
  // A new buffer states itself full of silence; the start-up clear empties it.
  writeWavHeader(block.data(), {.channels = static_cast<std::uint16_t>(channels),
                                .sampleRate = static_cast<std::uint32_t>(sampleRate),
                                .bitsPerSample = static_cast<std::uint16_t>(bytesPerSample * 8),
                                .dataSize = capacity,
                                .riffSize = riffSize});
  // A silentFrom of 0 means every sample byte is silence, so the first clear writes nothing.
  return AudioBuffer(std::move(block), 0);
}

namespace {

// An 8-bit copy gets a SIZE_MAX mark, so no byte counts as silent and the first silenceSamples
// writes 128 over the zeros.
AudioBuffer allocateLike(const AudioBuffer& single) {
  AudioBuffer::Block block(single.blockSize());
  if (!AudioBuffer::Block::allocator_type::kZeroed) std::memset(block.data(), 0, block.size());
  // Only the header is copied; the sample bytes stay zero.
  std::copy_n(single.block(), std::min(single.blockSize(), AudioBuffer::kHeaderSize), block.begin());
  // Zero bytes are silence only in 16 bits; 8-bit samples are silenced by the first clear.
  return AudioBuffer(std::move(block), single.bytesPerSample() == 2 ? 0 : SIZE_MAX);
}

}  // namespace

AudioBuffer allocateCompositeBuffer(const AudioBuffer& single) { return allocateLike(single); }

AudioBuffer allocateScratchBuffer(const AudioBuffer& single) { return allocateLike(single); }

void silenceSamples(AudioBuffer& buffer, int bytesPerSample, std::size_t offset, std::size_t count) {
  if (buffer.isAbsent()) return;
  const std::size_t room = buffer.blockSize() - AudioBuffer::kHeaderSize;
  if (offset >= room) return;
  // The range is cut to the room: with a room of 1000, offset 900 and count 500 give an end of
  // 1000, and an offset at or past the room does nothing.
  const std::size_t end = offset + std::min(count, room - offset);
  // What lies beyond silentFrom is silence already.
  const std::size_t written = std::min(end, buffer.silentFrom_);
  // Only the bytes below the mark are written: with the mark at 600 and a range from 400 to 1000,
  // bytes 400 to 599 are filled.
  if (written > offset) {
    std::memset(buffer.block_.data() + AudioBuffer::kHeaderSize + offset, silenceByte(bytesPerSample),
                written - offset);
    buffer.changed();
  }
  // A range that reaches the mark lowers it to the range's start, so in that example it becomes
  // 400. A range that ends below the mark leaves it unchanged, because the bytes between the range
  // and the mark are not known to be silent.
  if (end >= buffer.silentFrom_) buffer.silentFrom_ = std::min(buffer.silentFrom_, offset);
}

}  // namespace wobble
