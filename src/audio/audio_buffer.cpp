#include "audio/audio_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/little_endian.h"
#include "core/number_text.h"

namespace wobble {

AudioBuffer::AudioBuffer(Block block, std::size_t silentFrom)
    : block_(std::move(block)), silentFrom_(std::min(silentFrom, block_.size())) {}

void AudioBuffer::noteWritten(std::size_t end) { silentFrom_ = std::max(silentFrom_, end); }

int AudioBuffer::channels() const {
  return isAbsent() ? 0 : readLe16(block_.data() + kChannelsOffset);
}

int AudioBuffer::sampleRate() const {
  return isAbsent() ? 0 : static_cast<int>(readLe32(block_.data() + kSampleRateOffset));
}

int AudioBuffer::bytesPerSample() const {
  return isAbsent() ? 0 : readLe16(block_.data() + kBitsPerSampleOffset) / 8;
}

std::uint32_t AudioBuffer::riffSize() const {
  return isAbsent() ? 0 : readLe32(block_.data() + kRiffSizeOffset);
}

std::uint32_t AudioBuffer::capacity() const {
  if (isAbsent()) return 0;
  const std::uint32_t riff = riffSize();
  const std::uint32_t stated = riff >= 36 ? riff - 36 : 0;
  const auto room = static_cast<std::uint32_t>(block_.size() - kHeaderSize);
  return std::min(stated, room);
}

std::uint32_t AudioBuffer::dataSize() const {
  return isAbsent() ? 0 : readLe32(block_.data() + kDataSizeOffset);
}

void AudioBuffer::setDataSize(std::uint32_t bytes) {
  if (isAbsent()) return;
  const std::uint32_t size = std::min(bytes, capacity());
  writeLe32(block_.data() + kDataSizeOffset, size);
  noteWritten(size);
}

AudioBuffer allocateSingleBuffer(float seconds, int channels, int bytesPerSample, int sampleRate) {
  const auto frames = static_cast<std::uint32_t>(roundHalfEven(static_cast<double>(sampleRate) * seconds));
  const std::uint32_t capacity = frames * static_cast<std::uint32_t>(bytesPerSample * channels);
  // 36 = "WAVE" (4) + the fmt chunk (8 + 16) + the data chunk's header (8). A RIFF chunk
  // has an even size, so an odd capacity gets a pad byte.
  std::uint32_t riffSize = capacity + 36;
  if (riffSize % 2 != 0) riffSize += 1;

  AudioBuffer::Block block(riffSize + 8);
  // Zero bytes are 16-bit silence; 8-bit silence is 128 and has to be written.
  if (bytesPerSample == 1 || !AudioBuffer::Block::allocator_type::kZeroed) {
    std::memset(block.data(), bytesPerSample == 1 ? 128 : 0, block.size());
  }
  std::uint8_t* h = block.data();
  std::memcpy(h + 0, "RIFF", 4);
  writeLe32(h + AudioBuffer::kRiffSizeOffset, riffSize);
  std::memcpy(h + 8, "WAVE", 4);
  std::memcpy(h + 12, "fmt ", 4);
  writeLe32(h + 16, 16);  // fmt chunk size of plain PCM
  writeLe16(h + 20, 1);   // format tag: PCM
  writeLe16(h + AudioBuffer::kChannelsOffset, static_cast<std::uint16_t>(channels));
  writeLe32(h + AudioBuffer::kSampleRateOffset, static_cast<std::uint32_t>(sampleRate));
  writeLe32(h + AudioBuffer::kByteRateOffset,
            static_cast<std::uint32_t>(sampleRate * bytesPerSample * channels));
  writeLe16(h + AudioBuffer::kBlockAlignOffset, static_cast<std::uint16_t>(channels * bytesPerSample));
  writeLe16(h + AudioBuffer::kBitsPerSampleOffset, static_cast<std::uint16_t>(bytesPerSample * 8));
  std::memcpy(h + 36, "data", 4);
  // A new buffer states itself full of silence; the start-up clear empties it.
  writeLe32(h + AudioBuffer::kDataSizeOffset, capacity);
  return AudioBuffer(std::move(block), 0);
}

namespace {

AudioBuffer allocateLike(const AudioBuffer& single) {
  AudioBuffer::Block block(single.blockSize());
  if (!AudioBuffer::Block::allocator_type::kZeroed) std::memset(block.data(), 0, block.size());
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
  const std::size_t end = offset + std::min(count, room - offset);
  // What lies beyond silentFrom is silence already.
  const std::size_t written = std::min(end, buffer.silentFrom_);
  if (written > offset) std::memset(buffer.block_.data() + AudioBuffer::kHeaderSize + offset, bytesPerSample == 1 ? 128 : 0, written - offset);
  if (end >= buffer.silentFrom_) buffer.silentFrom_ = std::min(buffer.silentFrom_, offset);
}

}  // namespace wobble
