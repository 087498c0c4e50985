#pragma once
// Heap allocations of the whole benchmark process, counted at malloc itself (operator new, the
// containers, Bullet, Recast and Detour all end there). Only the benchmark runner links the
// counter; the game and the tests use the plain allocator.
//
// Finding an allocation: run with MERGEFRONT_ALLOC_TRACE=N and every allocation made while a
// AllocationScope is open prints its call stack to stderr, up to N of them (build with
// -fno-omit-frame-pointer, or read the stacks with addr2line -f -C -e mergefront-bench).
#include <cstdint>

namespace bench {

// Allocations (malloc, calloc, realloc, the aligned forms) since the process started.
std::uint64_t AllocationCount();

// Counts the allocations made while it lives; with MERGEFRONT_ALLOC_TRACE set, prints them.
class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;
    std::uint64_t count() const { return AllocationCount() - start_; }

private:
    std::uint64_t start_;
};

}  // namespace bench
