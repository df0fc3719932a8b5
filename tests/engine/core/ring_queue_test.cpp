#include "engine/core/ring_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::RingQueue;

// Elements leave in the order they came, also when the ring grows while its content wraps
// around the end of the storage; the storage is kept, so a queue moving through the same
// number of elements does not grow again.
TEST(RingQueue, KeepsOrderThroughWrapsAndGrowth) {
    RingQueue<int> queue;
    std::vector<int> taken;
    int next = 0;
    // Rounds of pushing three and taking two wrap the ring and make it grow while wrapped.
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < 3; ++i)
            queue.push_back(next++);
        for (int i = 0; i < 2; ++i) {
            taken.push_back(queue.front());
            queue.pop_front();
        }
    }
    while (!queue.empty()) {
        taken.push_back(queue.front());
        queue.pop_front();
    }
    ASSERT_EQ(taken.size(), static_cast<size_t>(next));
    for (int i = 0; i < next; ++i)
        EXPECT_EQ(taken[static_cast<size_t>(i)], i);

    const size_t capacity = queue.capacity();
    EXPECT_GE(capacity, 40u);
    for (int i = 0; i < 1000; ++i) {
        queue.push_back(i);
        queue.pop_front();
    }
    EXPECT_EQ(queue.capacity(), capacity);
    EXPECT_TRUE(queue.empty());

    RingQueue<int> sized(5);  // room made at once, rounded up to a power of two
    EXPECT_EQ(sized.capacity(), 8u);
    EXPECT_TRUE(sized.empty());
    EXPECT_EQ(RingQueue<int>(0).capacity(), 0u);
}

// Taking an element releases what it holds at once, as a queue that destroys its element does;
// clearing releases all of them and keeps the storage.
TEST(RingQueue, TakingAndClearingReleaseTheElements) {
    auto held = std::make_shared<int>(7);
    RingQueue<std::shared_ptr<int>> queue;
    for (int i = 0; i < 5; ++i)
        queue.push_back(held);
    EXPECT_EQ(held.use_count(), 6);
    queue.pop_front();
    EXPECT_EQ(held.use_count(), 5);
    EXPECT_EQ(queue.size(), 4u);
    const size_t capacity = queue.capacity();
    queue.clear();
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(queue.capacity(), capacity);
}

}  // namespace
