#pragma once
// An allocator for the large sample blocks: memory mapped and populated in one system
// call, rather than page by page on first touch. A 20-second block is a few megabytes, and
// taking its pages one fault at a time dominated a short headless render.

#include <sys/mman.h>

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define WOBBLE_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WOBBLE_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace wobble {

// Under AddressSanitizer the blocks come from the heap instead, so that reads and writes
// past a block's end are still caught.
template <class T>
struct BlockAllocator {
  using value_type = T;

  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
#ifdef WOBBLE_BLOCKS_FROM_HEAP
    return static_cast<T*>(::operator new(n * sizeof(T)));
#else
    if (n == 0) n = 1;
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE,
                     -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
#endif
  }
  void deallocate(T* p, std::size_t n) noexcept {
#ifdef WOBBLE_BLOCKS_FROM_HEAP
    static_cast<void>(n);
    ::operator delete(p);
#else
    ::munmap(p, (n == 0 ? 1 : n) * sizeof(T));
#endif
  }

  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace wobble
