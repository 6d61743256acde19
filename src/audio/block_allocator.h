#pragma once
// An allocator for the large sample blocks: memory mapped, so a block starts as zero pages
// that cost nothing until first written. A 20-second block is a few megabytes, and a short
// recipe touches only its start: neither the allocation nor the vector fills the rest
// (elements are default-initialised, and the owner writes silence only where zero bytes
// are not silence).

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <utility>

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

  // Whether a new block reads as zero bytes without being written.
#ifdef WOBBLE_BLOCKS_FROM_HEAP
  static constexpr bool kZeroed = false;
#else
  static constexpr bool kZeroed = true;
#endif

  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
#ifdef WOBBLE_BLOCKS_FROM_HEAP
    return static_cast<T*>(::operator new(n * sizeof(T)));
#else
    if (n == 0) n = 1;
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // First touches fault in 2 MiB at a time where the system allows it, instead of one
    // 4 KiB page per fault: far fewer faults for a buffer being filled.
    ::madvise(p, n * sizeof(T), MADV_HUGEPAGE);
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

  // A vector of n elements default-initialises them through this: nothing is written.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace wobble
