#pragma once
// An allocator for short lists that are made and dropped all battle long (a thunderbolt's
// effects: one list per bolt, gone with the bolt half a second later). Freed blocks are kept by
// size and handed out again, so once a battle's longest chains have been seen, new lists and
// their growth no longer reach the heap.
//
// Blocks are rounded up to a power of two bytes (16 at least); each thread keeps its own spare
// blocks, at most kSpareBlocks of each size, and frees them when it ends. Blocks of more than
// kLargestBlock bytes go straight to the heap.
#include <cstddef>
#include <new>

namespace game {

namespace recycling {
inline constexpr std::size_t kSpareBlocks = 1024;
inline constexpr std::size_t kLargestBlock = std::size_t(1) << 16;
// A block of at least `bytes` bytes; throws std::bad_alloc as operator new does.
void* Take(std::size_t bytes);
// Gives back a block from Take of the same `bytes`.
void GiveBack(void* block, std::size_t bytes) noexcept;
// Builds spare blocks for `bytes` until this thread keeps `count` of them (at most
// kSpareBlocks): a scene that starts can take the memory its lists will need at once.
void Reserve(std::size_t bytes, std::size_t count);
// Builds `count` more spare blocks for `bytes` than this thread keeps now (at most kSpareBlocks
// in all): room for lists that will be alive at once on top of those that are now.
void ReserveMore(std::size_t bytes, std::size_t count);
}  // namespace recycling

template <class T>
class RecyclingAllocator {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "blocks have operator new's alignment");

public:
    using value_type = T;
    RecyclingAllocator() noexcept = default;
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(recycling::Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { recycling::GiveBack(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RecyclingAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace game
