#include "audio/buffer_snapshot.h"

#include <algorithm>
#include <cstring>

#include "audio/pcm8.h"

namespace wobble {
namespace {

// From this size on a copy goes into mapped blocks (one huge page each).
constexpr std::size_t kLargeCopy = std::size_t{1} << 20;

}  // namespace

BufferSnapshot::BufferSnapshot(const AudioBuffer& buffer)
    : blockSize_(buffer.blockSize()), bytesPerSample_(buffer.bytesPerSample()), version_(buffer.version()) {
  if (buffer.isAbsent()) {
    stored_ = 0;
    return;
  }
  silentFrom_ = std::min(buffer.silentFrom(), blockSize_ - AudioBuffer::kHeaderSize);
  stored_ = AudioBuffer::kHeaderSize + silentFrom_;
  if (stored_ >= kLargeCopy) {
    large_ = AudioBuffer::Block(stored_);
    std::memcpy(large_.data(), buffer.block(), stored_);
#ifdef WOBBLE_BLOCKS_FROM_HEAP
    held_ = stored_;
#else
    held_ = AudioBuffer::Block::allocator_type::mappedLength(stored_);
#endif
  } else {
    small_.assign(buffer.block(), buffer.block() + stored_);
    held_ = stored_;
  }
}

AudioBuffer BufferSnapshot::restore() const {
  if (isAbsent()) return AudioBuffer();
  AudioBuffer::Block block(blockSize_);
  std::memcpy(block.data(), data(), stored_);
  // Past the stored bytes lies silence: new mapped blocks read as zero bytes, which is
  // 16-bit silence; 8-bit silence is 128.
  if (bytesPerSample_ == 1 || !AudioBuffer::Block::allocator_type::kZeroed) {
    std::memset(block.data() + stored_, silenceByte(bytesPerSample_), blockSize_ - stored_);
  }
  AudioBuffer buffer(std::move(block), silentFrom_);
  buffer.version_ = version_;
  return buffer;
}

bool BufferSnapshot::sameBytes(const BufferSnapshot& other) const {
  if (isAbsent() || other.isAbsent()) return isAbsent() == other.isAbsent();
  if (blockSize_ != other.blockSize_ || bytesPerSample_ != other.bytesPerSample_) return false;
  // Each copy stops at its own silent mark; past it lies silence, so the longer copy's
  // extra bytes must be silence for the two to match.
  const std::size_t common = std::min(stored_, other.stored_);
  if (std::memcmp(data(), other.data(), common) != 0) return false;
  const BufferSnapshot& longer = stored_ > other.stored_ ? *this : other;
  const std::uint8_t silence = silenceByte(bytesPerSample_);
  return std::all_of(longer.data() + common, longer.data() + longer.stored_,
                     [silence](std::uint8_t byte) { return byte == silence; });
}

}  // namespace wobble
