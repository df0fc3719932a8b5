#include "engine/core/block_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using engine::detail::BlockPool;

// Every block holds its whole size (the sanitized build, which uses the heap, checks this), and
// in a pooled build a freed block serves the next request of its size class, and only of it.
TEST(BlockPool, FreedBlocksServeTheirSizeClassAndHoldTheWholeSize) {
    struct Case {
        size_t given, taken;
        bool reused;
    };
    const Case cases[] = {
        {0, 1, true},         // a zero size is a block of the smallest class
        {40, 64, true},       // one class: up to 64 bytes
        {65, 128, true},      // the next class
        {64, 65, false},      // neighbouring classes stay apart
        {1024, 1000, true},   // the largest class
        {2048, 2048, false},  // above it: straight from the heap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.given << " then " << c.taken);
        void* first = BlockPool::Take(c.given);
        std::memset(first, 0xab, c.given);
        BlockPool::Give(first, c.given);
        void* second = BlockPool::Take(c.taken);
        std::memset(second, 0xcd, c.taken);
        if (BlockPool::Pooled() && c.reused) {
            EXPECT_EQ(second, first);
        } else if (BlockPool::Pooled() && c.given <= 1024) {
            EXPECT_NE(second, first);
        }
        BlockPool::Give(second, c.taken);
    }
}

// Blocks come back last in, first out, so the most recently freed (warm) one is used first.
TEST(BlockPool, ManyBlocksAreReusedLastInFirstOut) {
    std::vector<void*> blocks;
    for (int i = 0; i < 8; ++i)
        blocks.push_back(BlockPool::Take(48));
    for (void* block : blocks)
        BlockPool::Give(block, 48);
    for (int i = 7; i >= 0; --i) {
        void* block = BlockPool::Take(48);
        if (BlockPool::Pooled()) {
            EXPECT_EQ(block, blocks[static_cast<size_t>(i)]);
        }
        blocks[static_cast<size_t>(i)] = block;
    }
    for (void* block : blocks)
        BlockPool::Give(block, 48);
    BlockPool::Give(nullptr, 48);  // nothing to give: ignored
}

// A class grows by slabs that double its count: reaching a peak of live blocks asks the heap a
// handful of times, not once a block, and a second rise to the same peak never asks it; every
// block stays whole and apart from the others.
TEST(BlockPool, GrowingToAPeakTakesFewHeapRequests) {
    if (!BlockPool::Pooled())
        GTEST_SKIP() << "this build takes every block from the heap";
    constexpr size_t kSize = 200;  // a class no other test here uses
    constexpr int kPeak = 5000;
    std::vector<unsigned char*> blocks;
    const size_t before = BlockPool::HeapRequests();
    for (int i = 0; i < kPeak; ++i) {
        auto* block = static_cast<unsigned char*>(BlockPool::Take(kSize));
        std::memset(block, i & 0xff, kSize);
        blocks.push_back(block);
    }
    const size_t rise = BlockPool::HeapRequests() - before;
    EXPECT_GE(rise, 2u);
    EXPECT_LE(rise, 14u);  // 8, 8, 16, ... doubling to 5000 blocks
    for (int i = 0; i < kPeak; ++i)
        for (size_t b = 0; b < kSize; b += 50)
            ASSERT_EQ(blocks[static_cast<size_t>(i)][b], i & 0xff) << "block " << i;
    for (unsigned char* block : blocks)
        BlockPool::Give(block, kSize);
    const size_t second = BlockPool::HeapRequests();
    for (unsigned char*& block : blocks)
        block = static_cast<unsigned char*>(BlockPool::Take(kSize));
    EXPECT_EQ(BlockPool::HeapRequests(), second);
    for (unsigned char* block : blocks)
        BlockPool::Give(block, kSize);
}

}  // namespace
