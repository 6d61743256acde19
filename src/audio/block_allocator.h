#pragma once
// An allocator for the large sample blocks: memory mapped and populated in one system
// call, rather than page by page on first touch. A 20-second block is a few megabytes, and
// taking its pages one fault at a time dominated a short headless render.

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace wobble {

template <class T>
struct BlockAllocator {
  using value_type = T;

  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n == 0) n = 1;
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                     -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { ::munmap(p, (n == 0 ? 1 : n) * sizeof(T)); }

  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace wobble
