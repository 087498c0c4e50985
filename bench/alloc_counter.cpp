// The counting allocator: malloc and its relatives replaced for the benchmark runner, forwarding
// to glibc's own entry points (__libc_malloc and friends). Counting is one relaxed atomic add;
// tracing is off unless MERGEFRONT_ALLOC_TRACE asks for it.
#include "bench/alloc_counter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace {

std::atomic<std::uint64_t> g_allocations{0};
std::atomic<int> g_scopes{0};
long g_traceLeft = -1;           // -1: not read yet; 0: off or used up
thread_local bool t_inTrace = false;  // backtrace() may allocate itself

void Trace() {
    if (g_scopes.load(std::memory_order_relaxed) == 0 || t_inTrace) return;
    if (g_traceLeft < 0) {
        const char* v = std::getenv("MERGEFRONT_ALLOC_TRACE");
        g_traceLeft = v ? std::strtol(v, nullptr, 10) : 0;
    }
    if (g_traceLeft <= 0) return;
    --g_traceLeft;
    t_inTrace = true;
    void* frames[32];
    const int n = backtrace(frames, 32);
    static const char kHead[] = "---- allocation in a counted scope:\n";
    [[maybe_unused]] auto w = write(2, kHead, sizeof kHead - 1);
    backtrace_symbols_fd(frames + 2, n > 2 ? n - 2 : 0, 2);
    t_inTrace = false;
}

inline void Count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    Trace();
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) {
    Count();
    return __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size) {
    Count();
    return __libc_realloc(p, size);
}

void free(void* p) {
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

namespace bench {

std::uint64_t AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

AllocationScope::AllocationScope() : start_(AllocationCount()) {
    g_scopes.fetch_add(1, std::memory_order_relaxed);
}

AllocationScope::~AllocationScope() {
    g_scopes.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace bench
