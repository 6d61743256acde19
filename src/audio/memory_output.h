#pragma once
// A file growing in memory for the encoders that write, seek back to fill in a header and
// tell where they are. A write that cannot get memory fails instead of throwing, so it can
// be reported through a C library's callback.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace wobble {

struct MemoryOutput {
  std::vector<std::uint8_t> bytes;
  std::size_t position = 0;

  bool write(const void* from, std::size_t count) {
    try {
      if (position + count > bytes.size()) bytes.resize(position + count);
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (count > 0) std::memcpy(bytes.data() + position, from, count);
    position += count;
    return true;
  }
  void seek(std::size_t to) { position = to; }
};

}  // namespace wobble
