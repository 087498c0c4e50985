#include "engine/core/block_pool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define MERGEFRONT_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MERGEFRONT_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace engine {
namespace {

constexpr std::size_t kGrain = 16;        // every block is a multiple of 16 bytes
constexpr std::size_t kLargest = 2048;    // larger blocks come from the general heap
constexpr std::size_t kRunBytes = 64 * 1024;
constexpr std::size_t kClasses = kLargest / kGrain;
// Runs start on a cache line. A block of a class lies a whole number of block sizes into its
// run, so a type aligned to 64 or less (whose size is a multiple of its alignment) is aligned.
constexpr std::align_val_t kRunAlign{kLargestBlockAlign};

struct FreeBlockLink {
    FreeBlockLink* next;
};

struct SizeClass {
    FreeBlockLink* free = nullptr;
    unsigned char* cursor = nullptr;  // the unused tail of the newest run
    unsigned char* end = nullptr;
};

struct Pools {
    std::array<SizeClass, kClasses> classes{};
    std::vector<void*> runs;
};

Pools& ThePools() {
    // Never destroyed: blocks may be freed by static destructors after main returns.
    static Pools* pools = new Pools;
    return *pools;
}

std::size_t ClassOf(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

bool Pooled(std::size_t size, std::size_t align) {
#ifdef MERGEFRONT_BLOCKS_FROM_HEAP
    (void)size;
    (void)align;
    return false;
#else
    return size <= kLargest && align <= kLargestBlockAlign;
#endif
}

}  // namespace

bool BlocksArePooled() {
    return Pooled(1, 1);
}

void* AllocateBlock(std::size_t size, std::size_t align) {
    if (size == 0) size = 1;
    if (!Pooled(size, align)) {
        return align > __STDCPP_DEFAULT_NEW_ALIGNMENT__
                   ? ::operator new(size, std::align_val_t{align})
                   : ::operator new(size);
    }
    Pools& pools = ThePools();
    SizeClass& c = pools.classes[ClassOf(size)];
    if (FreeBlockLink* b = c.free) {
        c.free = b->next;
        return b;
    }
    const std::size_t block = (ClassOf(size) + 1) * kGrain;
    if (c.cursor == nullptr || static_cast<std::size_t>(c.end - c.cursor) < block) {
        const std::size_t bytes = std::max(kRunBytes, 16 * block);
        pools.runs.reserve(pools.runs.size() + 1);
        pools.runs.push_back(::operator new(bytes, kRunAlign));
        c.cursor = static_cast<unsigned char*>(pools.runs.back());
        c.end = c.cursor + bytes;
    }
    void* b = c.cursor;
    c.cursor += block;
    return b;
}

void FreeBlock(void* block, std::size_t size, std::size_t align) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (!Pooled(size, align)) {
        // The unsized forms: Clang declares the sized ones only with -fsized-deallocation.
        if (align > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(block, std::align_val_t{align});
        else
            ::operator delete(block);
        return;
    }
    SizeClass& c = ThePools().classes[ClassOf(size)];
    auto* link = static_cast<FreeBlockLink*>(block);
    link->next = c.free;
    c.free = link;
}

}  // namespace engine
