#include "engine/core/block_pool.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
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

constexpr std::size_t kGrain = 16;        // every block is 16-aligned and a multiple of 16
constexpr std::size_t kLargest = 2048;    // larger blocks come from the general heap
constexpr std::size_t kRunBytes = 64 * 1024;
constexpr std::size_t kClasses = kLargest / kGrain;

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
    std::vector<std::unique_ptr<unsigned char[]>> runs;
};

Pools& ThePools() {
    // Never destroyed: blocks may be freed by static destructors after main returns.
    static Pools* pools = new Pools;
    return *pools;
}

std::size_t ClassOf(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

}  // namespace

void* AllocateBlock(std::size_t size) {
#ifdef MERGEFRONT_BLOCKS_FROM_HEAP
    return ::operator new(size);
#else
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator new(size);
    Pools& pools = ThePools();
    SizeClass& c = pools.classes[ClassOf(size)];
    if (FreeBlockLink* b = c.free) {
        c.free = b->next;
        return b;
    }
    const std::size_t block = (ClassOf(size) + 1) * kGrain;
    if (c.cursor == nullptr || static_cast<std::size_t>(c.end - c.cursor) < block) {
        const std::size_t bytes = std::max(kRunBytes, 16 * block);
        // new[] of unsigned char is aligned for any fundamental type (16 here).
        pools.runs.emplace_back(new unsigned char[bytes]);
        c.cursor = pools.runs.back().get();
        c.end = c.cursor + bytes;
    }
    void* b = c.cursor;
    c.cursor += block;
    return b;
#endif
}

bool BlocksArePooled() {
#ifdef MERGEFRONT_BLOCKS_FROM_HEAP
    return false;
#else
    return true;
#endif
}

void FreeBlock(void* block, std::size_t size) noexcept {
    if (!block) return;
#ifdef MERGEFRONT_BLOCKS_FROM_HEAP
    ::operator delete(block, size);
#else
    if (size == 0) size = 1;
    if (size > kLargest) {
        ::operator delete(block, size);
        return;
    }
    SizeClass& c = ThePools().classes[ClassOf(size)];
    auto* link = static_cast<FreeBlockLink*>(block);
    link->next = c.free;
    c.free = link;
#endif
}

}  // namespace engine
