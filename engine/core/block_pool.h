#pragma once
// Blocks of small sizes reused once freed, for records that are made and dropped in steady frames
// (routine records and frames, plain event actions): once as many were alive at one time as now,
// making another allocates nothing. A class grows by slabs that double its count, so reaching a
// peak of N live blocks takes about log2 N heap allocations rather than N. Main thread only,
// like everything that uses it. Blocks above the largest class come from the heap; sanitized
// builds use the heap throughout, so that it checks every use.
#include <cstddef>

namespace engine::detail {

struct BlockPool {
    static void* Take(std::size_t size);
    static void Give(void* block, std::size_t size) noexcept;
    // Whether Take reuses freed blocks in this build.
    static bool Pooled() noexcept;
    // How many times the pool has asked the heap for memory (slabs and blocks above the largest
    // class), for tests of its growth.
    static std::size_t HeapRequests() noexcept;
};

}  // namespace engine::detail
