// Scene objects and components come from runs of same-size blocks: a type's instances lie side
// by side in the order they were made, freed blocks come back before new memory is used, and
// every block is aligned as the general heap aligns.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/block_pool.h"

namespace {

// From the smallest class to the largest pooled one and past it to the general heap, at the
// default alignment, a cache line's (an animator's) and past what the pool keeps.
struct Ask {
    std::size_t size, align;
};
constexpr Ask kAsks[] = {{8, 16},   {40, 16},  {1000, 16}, {2032, 16}, {2049, 16},
                         {70000, 16}, {320, 64}, {1984, 64}, {256, 128}};

TEST(BlockPoolTest, BlocksAreAlignedDistinctAndWritable) {
    for (const Ask& ask : kAsks) {
        const std::size_t size = ask.size;
        SCOPED_TRACE(testing::Message() << size << " bytes aligned to " << ask.align);
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 40; ++i) {
            auto* b = static_cast<unsigned char*>(engine::AllocateBlock(size, ask.align));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % ask.align, 0u);
            std::memset(b, i, size);
            blocks.push_back(b);
        }
        for (int i = 0; i < 40; ++i) {
            // No block overlaps another: each still holds its own pattern at both ends.
            EXPECT_EQ(blocks[i][0], static_cast<unsigned char>(i));
            EXPECT_EQ(blocks[i][size - 1], static_cast<unsigned char>(i));
        }
        for (unsigned char* b : blocks) engine::FreeBlock(b, size, ask.align);
    }
}

TEST(BlockPoolTest, AnAnimatorStartsOnACacheLine) {
    std::vector<std::unique_ptr<engine::Animator>> animators;
    for (int i = 0; i < 8; ++i) {
        animators.push_back(std::make_unique<engine::Animator>());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(animators.back().get()) % 64, 0u);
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
