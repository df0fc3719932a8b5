#include "engine/core/block_pool.h"

#include <algorithm>
#include <new>

namespace engine::detail {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kBlockStep = 64;
constexpr std::size_t kBlockClasses = 16;         // blocks up to 1 KiB
constexpr std::size_t kFirstSlab = 8;             // blocks in a class's first slab
constexpr std::size_t kLargestSlab = 256 * 1024;  // bytes: later slabs stop doubling here
struct FreeBlock {
    FreeBlock* next;
};
// Freed blocks by class (a class holds sizes up to (class + 1) * kBlockStep); never returned to
// the heap, so their count is the most ever alive at once.
FreeBlock* s_Free[kBlockClasses] = {};
std::size_t s_Made[kBlockClasses] = {};  // blocks carved from slabs so far, by class
std::size_t s_HeapRequests = 0;
std::size_t ClassOf(std::size_t size) {
    return (size + kBlockStep - 1) / kBlockStep - 1;
}
}  // namespace

bool BlockPool::Pooled() noexcept {
    return kPooled;
}

std::size_t BlockPool::HeapRequests() noexcept {
    return s_HeapRequests;
}

void* BlockPool::Take(std::size_t size) {
    const std::size_t c = ClassOf(size == 0 ? 1 : size);
    if (!kPooled || c >= kBlockClasses) {
        ++s_HeapRequests;
        return ::operator new(size);
    }
    if (FreeBlock* block = s_Free[c]) {
        s_Free[c] = block->next;
        return block;
    }
    // A new slab as large as the class so far (the count doubles), all but the first block
    // going to the free list in address order.
    const std::size_t blockSize = (c + 1) * kBlockStep;
    const std::size_t count = std::max(kFirstSlab, std::min(s_Made[c], kLargestSlab / blockSize));
    ++s_HeapRequests;
    auto* slab = static_cast<unsigned char*>(::operator new(count* blockSize));
    s_Made[c] += count;
    for (std::size_t i = count - 1; i > 0; --i) {
        auto* free = reinterpret_cast<FreeBlock*>(slab + i * blockSize);
        free->next = s_Free[c];
        s_Free[c] = free;
    }
    return slab;
}

void BlockPool::Give(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    const std::size_t c = ClassOf(size == 0 ? 1 : size);
    if (!kPooled || c >= kBlockClasses) {
        ::operator delete(block);
        return;
    }
    auto* free = static_cast<FreeBlock*>(block);
    free->next = s_Free[c];
    s_Free[c] = free;
}

}  // namespace engine::detail
