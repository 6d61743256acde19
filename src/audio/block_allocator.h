#pragma once
// An allocator for the large sample blocks: memory mapped, so a block starts as zero pages
// that cost nothing until first written. A 20-second block is a few megabytes, and a short
// recipe touches only its start: neither the allocation nor the vector fills the rest
// (elements are default-initialised, and the owner writes silence only where zero bytes
// are not silence).

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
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
    // The block starts on a 2 MiB boundary and its mapping ends on one, so every first
    // touch can fault in a whole 2 MiB page where the system allows it, instead of one
    // 4 KiB page per fault: a few faults for a buffer being filled, whatever address the
    // mapping happened to get. The extra room is address space only.
    const std::size_t length = mappedLength(n);
    void* p = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(p, aligned - start);
    ::munmap(reinterpret_cast<void*>(aligned + length), start + kHugePage - aligned);  // never empty
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<T*>(aligned);
#endif
  }
  void deallocate(T* p, std::size_t n) noexcept {
#ifdef WOBBLE_BLOCKS_FROM_HEAP
    static_cast<void>(n);
    ::operator delete(p);
#else
    ::munmap(p, mappedLength(n));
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

#ifndef WOBBLE_BLOCKS_FROM_HEAP
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static std::size_t mappedLength(std::size_t n) {
    const std::size_t bytes = n == 0 ? 1 : n * sizeof(T);
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
  }
#endif

  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace wobble
