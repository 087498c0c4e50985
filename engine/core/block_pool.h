#pragma once
// Same-size blocks for scene objects and components.
//
// A battle frame walks components of one type across every monster (all health bars, all
// colliders, all animators). Taken from the general heap, a monster's objects and components lie
// together and the same type's blocks lie a monster's size apart, so such a walk lands on a new
// cache line and often a new page at every step. Blocks of one size come from their own runs of
// memory instead, in the order they are asked for: a type's instances lie side by side, and a
// walk over them in creation order reads memory in sequence.
//
// Freed blocks go back to their size's free list and are handed out again first; memory is
// kept for the process's life (a scene's peak is the next scene's need). Not thread-safe: scene
// objects and components are made and destroyed on the main thread only. Under AddressSanitizer
// every block comes from the general heap, so a use after free is still caught. Types aligned
// to more than a cache line come from the heap too.
#include <cstddef>
#include <new>

namespace engine {

// The largest alignment a pooled block keeps; blocks asked for with more come from the heap.
inline constexpr std::size_t kLargestBlockAlign = 64;

// `align` is the type's alignment; the size of a type is a multiple of it.
void* AllocateBlock(std::size_t size, std::size_t align = alignof(std::max_align_t));
void FreeBlock(void* block, std::size_t size,
               std::size_t align = alignof(std::max_align_t)) noexcept;
// False in sanitizer builds, where every block comes from the general heap.
bool BlocksArePooled();

// A base that gives a class, and every class derived from it, its instances from the blocks.
// Empty: it adds nothing to the size or layout of what derives from it.
struct FromBlocks {
    static void* operator new(std::size_t size) { return AllocateBlock(size); }
    static void operator delete(void* block, std::size_t size) noexcept { FreeBlock(block, size); }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return AllocateBlock(size, static_cast<std::size_t>(align));
    }
    static void operator delete(void* block, std::size_t size, std::align_val_t align) noexcept {
        FreeBlock(block, size, static_cast<std::size_t>(align));
    }
};

}  // namespace engine
