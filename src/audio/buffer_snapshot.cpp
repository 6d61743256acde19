#include "audio/buffer_snapshot.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <span>

#include "audio/packed_samples.h"
#include "audio/pcm8.h"

namespace wobble {
namespace {

#ifndef WOBBLE_BLOCKS_FROM_HEAP
// From this packed size on a copy gets pages of its own (not in the sanitizer build, whose
// blocks all come from the heap it watches).
constexpr std::size_t kLargeCopy = std::size_t{1} << 20;

std::size_t wholePages(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}
#endif

}  // namespace

void BufferSnapshot::PageRelease::operator()(std::uint8_t* pages) const { ::munmap(pages, length); }

BufferSnapshot::BufferSnapshot(const AudioBuffer& buffer)
    : blockSize_(buffer.blockSize()), bytesPerSample_(buffer.bytesPerSample()), version_(buffer.version()) {
  if (buffer.isAbsent()) return;
  channels_ = buffer.channels();
  silentFrom_ = std::min(buffer.silentFrom(), blockSize_ - AudioBuffer::kHeaderSize);
  stored_ = AudioBuffer::kHeaderSize + silentFrom_;
  std::memcpy(header_.data(), buffer.block(), AudioBuffer::kHeaderSize);
  const std::span<const std::uint8_t> samples(buffer.samples(), silentFrom_);
  const std::size_t bound = packedSamplesBound(samples.size(), channels_, bytesPerSample_);
#ifndef WOBBLE_BLOCKS_FROM_HEAP
  if (bound >= kLargeCopy) {
    // Packed into room for the worst case, of which only the pages written are ever
    // touched; the pages past the packed bytes are given back at once.
    const std::size_t room = wholePages(bound);
    void* pages = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
    // Huge pages would round a copy of 1.1 MB up to 2 MB.
    ::madvise(pages, room, MADV_NOHUGEPAGE);
    auto* bytes = static_cast<std::uint8_t*>(pages);
    packedSize_ = packSamples(samples, channels_, bytesPerSample_, bytes);
    held_ = std::max(wholePages(packedSize_), std::size_t{1});
    if (held_ < room) ::munmap(bytes + held_, room - held_);
    large_ = {bytes, PageRelease{held_}};
    return;
  }
#endif
  small_.resize(bound);
  packedSize_ = packSamples(samples, channels_, bytesPerSample_, small_.data());
  small_.resize(packedSize_);
  small_.shrink_to_fit();
  held_ = small_.capacity();
}

void BufferSnapshot::unpackInto(std::uint8_t* out) const {
  unpackSamples({packed(), packedSize_}, channels_, bytesPerSample_, {out, silentFrom_});
}

AudioBuffer BufferSnapshot::restore() const {
  if (isAbsent()) return AudioBuffer();
  AudioBuffer::Block block(blockSize_);
  std::memcpy(block.data(), header_.data(), AudioBuffer::kHeaderSize);
  unpackInto(block.data() + AudioBuffer::kHeaderSize);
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
  if (blockSize_ != other.blockSize_ || bytesPerSample_ != other.bytesPerSample_ || header_ != other.header_) {
    return false;
  }
  // The same header packs the same samples into the same bytes.
  if (silentFrom_ == other.silentFrom_) {
    return packedSize_ == other.packedSize_ &&
           (packedSize_ == 0 || std::memcmp(packed(), other.packed(), packedSize_) == 0);
  }
  // Each copy stops at its own silent mark; past it lies silence, so the longer copy's
  // extra bytes must be silence for the two to match.
  const BufferSnapshot& longer = silentFrom_ > other.silentFrom_ ? *this : other;
  const BufferSnapshot& shorter = silentFrom_ > other.silentFrom_ ? other : *this;
  std::vector<std::uint8_t> longSamples(longer.silentFrom_);
  std::vector<std::uint8_t> shortSamples(shorter.silentFrom_);
  longer.unpackInto(longSamples.data());
  shorter.unpackInto(shortSamples.data());
  if (!std::equal(shortSamples.begin(), shortSamples.end(), longSamples.begin())) return false;
  const std::uint8_t silence = silenceByte(bytesPerSample_);
  return std::all_of(longSamples.begin() + static_cast<std::ptrdiff_t>(shortSamples.size()), longSamples.end(),
                     [silence](std::uint8_t byte) { return byte == silence; });
}

}  // namespace wobble
