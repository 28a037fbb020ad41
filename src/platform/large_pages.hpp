// Memory for a large buffer that is filled once and read often, in whole 2 MiB pages where
// the system lends them.
#pragma once

#include <cstddef>
#include <new>

namespace orbigon::platform {

// A block of at least `bytes` bytes, zero at first. From one megabyte up, on Linux, it is
// mapped on its own at a 2 MiB boundary and the system is asked to back it with
// transparent huge pages: the first write into each 2 MiB maps it whole at one page fault
// instead of one for every 4 KiB page (a fault costs more than zeroing its page). Where
// the system declines (huge pages switched off, or none free), it gets ordinary pages, as
// any other memory. Smaller blocks, and other systems, take the heap. Throws
// std::bad_alloc when there is no memory.
void* AllocateLarge(std::size_t bytes);
// Gives back a block of AllocateLarge, with the size it was asked for.
void FreeLarge(void* block, std::size_t bytes) noexcept;

// An allocator for containers that hold such a buffer.
template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}  // NOLINT: converts as allocators do
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(AllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept { FreeLarge(block, n * sizeof(T)); }
  friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) { return true; }
};

}  // namespace orbigon::platform
