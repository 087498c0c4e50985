// Scene objects and components come from runs of same-size blocks: a type's instances lie side
// by side in the order they were made, freed blocks come back before new memory is used, and
// every block is aligned as the general heap aligns.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/block_pool.h"

namespace {

// From the smallest class to the largest pooled one, and past it to the general heap.
constexpr std::size_t kSizes[] = {8, 40, 1000, 2032, 2049, 70000};

TEST(BlockPoolTest, BlocksAreAlignedDistinctAndWritable) {
    for (std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 40; ++i) {
            auto* b = static_cast<unsigned char*>(engine::AllocateBlock(size));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
            std::memset(b, i, size);
            blocks.push_back(b);
        }
        for (int i = 0; i < 40; ++i) {
            // No block overlaps another: each still holds its own pattern at both ends.
            EXPECT_EQ(blocks[i][0], static_cast<unsigned char>(i));
            EXPECT_EQ(blocks[i][size - 1], static_cast<unsigned char>(i));
        }
        for (unsigned char* b : blocks) engine::FreeBlock(b, size);
    }
}

TEST(BlockPoolTest, OneSizeLiesSideBySideAndFreedBlocksComeBackFirst) {
    if (!engine::BlocksArePooled()) GTEST_SKIP() << "sanitizer build: blocks come from the heap";
    constexpr std::size_t kSize = 1936;  // a class of its own: 1921 to 1936 bytes
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(static_cast<unsigned char*>(engine::AllocateBlock(kSize)));
    int adjacent = 0;
    for (size_t i = 1; i < blocks.size(); ++i) adjacent += blocks[i] == blocks[i - 1] + kSize;
    EXPECT_GE(adjacent, 62) << "at most one run boundary among 64 blocks of one size";

    const std::set<unsigned char*> first(blocks.begin(), blocks.end());
    for (unsigned char* b : blocks) engine::FreeBlock(b, kSize);
    std::vector<unsigned char*> again;
    for (int i = 0; i < 64; ++i)
        again.push_back(static_cast<unsigned char*>(engine::AllocateBlock(kSize)));
    EXPECT_EQ(std::set<unsigned char*>(again.begin(), again.end()), first);
    for (unsigned char* b : again) engine::FreeBlock(b, kSize);
}

}  // namespace
