#pragma once
// Counts heap allocations through the global operator new, so a benchmark can report how many a
// measured step makes. Include it from exactly one source of a benchmark program: it defines the
// replacement operators.
#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {
inline size_t g_Allocations = 0;
}  // namespace bench

// The replacements pair malloc with free; once inlined, the compiler would see new paired with
// free and warn.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    ++bench::g_Allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
