// Blocks for large buffers: zero at first, writable to their last byte, given back whole;
// the large ones on Linux at a huge page's boundary, so that huge pages can back them.
#include "platform/large_pages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace orbigon::platform {
namespace {

TEST(LargePages, BlocksOfAnySizeAreZeroAndWritableToTheirEnd) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  for (const std::size_t bytes :
       {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, 2 * kMiB, 3 * kMiB + 5}) {
    // Twice, so that a block given back wrongly would show in the second one.
    for (int round = 0; round < 2; ++round) {
      auto* const block = static_cast<unsigned char*>(AllocateLarge(bytes));
      ASSERT_NE(block, nullptr);
      EXPECT_TRUE(std::all_of(block, block + bytes, [](unsigned char b) { return b == 0; }))
          << bytes;
      std::memset(block, 0xA5, bytes);
      if (bytes != 0) {
        EXPECT_EQ(block[bytes - 1], 0xA5);
      }
#if defined(__linux__)
      if (bytes >= kMiB) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2 * kMiB), 0u) << bytes;
      }
#endif
      FreeLarge(block, bytes);
    }
  }
}

}  // namespace
}  // namespace orbigon::platform
