#include "platform/large_pages.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace orbigon::platform {
namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a huge page would be mostly empty: its zeroing would cost more than the
// faults it saves.
constexpr std::size_t kLargeFrom = std::size_t{1} << 20;

std::size_t WholeHugePages(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
#endif

}  // namespace

void* AllocateLarge(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kLargeFrom) {
    const std::size_t length = WholeHugePages(bytes);
    // A huge page more than needed, so that an aligned stretch lies inside; the rest on
    // either side is given back at once.
    void* const mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                                MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned != start) ::munmap(mapped, aligned - start);
    const std::uintptr_t end = aligned + length;
    if (end != start + length + kHugePage) {
      ::munmap(reinterpret_cast<void*>(end), start + length + kHugePage - end);
    }
    // Only advice: declined, the block is backed by ordinary pages.
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
  }
#endif
  void* const block = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void FreeLarge(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= kLargeFrom) {
    ::munmap(block, WholeHugePages(bytes));
    return;
  }
#endif
  static_cast<void>(bytes);
  std::free(block);
}

}  // namespace orbigon::platform
