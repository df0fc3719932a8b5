#include "engine/core/block_pool.h"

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
constexpr std::size_t kBlockClasses = 16;  // blocks up to 1 KiB
struct FreeBlock {
    FreeBlock* next;
};
// Freed blocks by class (a class holds sizes up to (class + 1) * kBlockStep); never returned to
// the heap, so their count is the most ever alive at once.
FreeBlock* s_Free[kBlockClasses] = {};
std::size_t ClassOf(std::size_t size) {
    return (size + kBlockStep - 1) / kBlockStep - 1;
}
}  // namespace

bool BlockPool::Pooled() noexcept {
    return kPooled;
}

void* BlockPool::Take(std::size_t size) {
    const std::size_t c = ClassOf(size == 0 ? 1 : size);
    if (!kPooled || c >= kBlockClasses)
        return ::operator new(size);
    if (FreeBlock* block = s_Free[c]) {
        s_Free[c] = block->next;
        return block;
    }
    return ::operator new((c + 1) * kBlockStep);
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
