#include "game/abilities/recycling_allocator.h"

#include <bit>

namespace game::recycling {

namespace {

constexpr int kSmallestShift = 4;  // 16-byte blocks
constexpr int kClasses = std::bit_width(kLargestBlock) - kSmallestShift;

// Spare blocks of one size, linked through their first bytes.
struct SpareList {
    void* head = nullptr;
    std::size_t count = 0;
};

// Plain data, so it is there for the whole life of the thread, even for lists freed by other
// thread-local or static objects after the reaper below has run.
thread_local SpareList t_spares[kClasses];
thread_local bool t_reaped = false;

// Frees the thread's spare blocks when the thread ends.
struct Reaper {
    ~Reaper() {
        for (SpareList& list : t_spares)
            while (list.head) {
                void* block = list.head;
                list.head = *static_cast<void**>(block);
                ::operator delete(block);
            }
        t_reaped = true;
    }
};
thread_local Reaper t_reaper;

// Size class of a block of `bytes`: blocks of class c are 16 << c bytes.
int ClassOf(std::size_t bytes) {
    if (bytes <= (std::size_t(1) << kSmallestShift)) return 0;
    return std::bit_width(bytes - 1) - kSmallestShift;
}

}  // namespace

void* Take(std::size_t bytes) {
    if (bytes > kLargestBlock || t_reaped) return ::operator new(bytes);
    const int c = ClassOf(bytes);
    SpareList& list = t_spares[c];
    if (list.head) {
        void* block = list.head;
        list.head = *static_cast<void**>(block);
        --list.count;
        return block;
    }
    (void)&t_reaper;  // registers its destructor with this thread's first block
    return ::operator new(std::size_t(1) << (c + kSmallestShift));
}

void GiveBack(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes > kLargestBlock || t_reaped) {
        ::operator delete(block);
        return;
    }
    SpareList& list = t_spares[ClassOf(bytes)];
    if (list.count >= kSpareBlocks) {
        ::operator delete(block);
        return;
    }
    *static_cast<void**>(block) = list.head;
    list.head = block;
    ++list.count;
}

void Reserve(std::size_t bytes, std::size_t count) {
    if (bytes > kLargestBlock || t_reaped) return;
    const int c = ClassOf(bytes);
    if (count > kSpareBlocks) count = kSpareBlocks;
    while (t_spares[c].count < count) {
        (void)&t_reaper;
        GiveBack(::operator new(std::size_t(1) << (c + kSmallestShift)), bytes);
    }
}

void ReserveMore(std::size_t bytes, std::size_t count) {
    if (bytes > kLargestBlock || t_reaped) return;
    Reserve(bytes, t_spares[ClassOf(bytes)].count + count);
}

}  // namespace game::recycling
