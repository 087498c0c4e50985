#pragma once
// The objects a scene owns, by id. An open-addressing table (linear probing; a removal moves
// the entries after it back, so there are no tombstones): a lookup, insert or removal reads one
// or two adjacent cache lines, however many objects the scene holds, where a node-based map
// reads a bucket, the node before and the node itself, each anywhere in memory. Ids given out
// one after another (the objects of one template instance) share lines.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "engine/scene/scene_object.h"

namespace engine {

class ObjectTable {
public:
    ObjectTable() = default;
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Room for `count` objects without growing.
    void reserve(size_t count);

    SceneObject* find(unsigned long long id) const;
    // Precondition: no object with o's id is in the table, and the id is not 0.
    void insert(std::unique_ptr<SceneObject> o);
    // Takes the object out and hands it over; null when there is none with this id.
    std::unique_ptr<SceneObject> take(unsigned long long id);
    // Asks the cache for the lines where ids first .. first + count - 1 start their search, for
    // a caller about to insert or take them all: their misses overlap.
    void prefetch(unsigned long long first, size_t count) const {
        if (slots_.empty()) return;
        for (unsigned long long id = first; id < first + count; ++id)
            if (id == first || (id & 3) == 0) __builtin_prefetch(&slots_[home(id)]);
    }

    // Every object, in no particular order. `f` must not change the table.
    template <class F>
    void forEach(F&& f) const {
        for (const Slot& s : slots_)
            if (s.id != 0) f(*s.object);
    }

private:
    struct Slot {
        unsigned long long id = 0;  // 0: empty (0 is never an object id)
        std::unique_ptr<SceneObject> object;
    };
    static_assert(sizeof(Slot) == 16, "four slots to a cache line");
    // The slots' storage starts on a cache line, so that a group of four consecutive ids (below)
    // is one line, not two.
    template <class T>
    struct LineAligned {
        using value_type = T;
        LineAligned() = default;
        template <class U>
        LineAligned(const LineAligned<U>&) {}
        T* allocate(size_t n) {
            return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{64}));
        }
        void deallocate(T* p, size_t) noexcept { ::operator delete(p, std::align_val_t{64}); }
        bool operator==(const LineAligned&) const { return true; }
    };
    // Groups of four consecutive ids keep their order in one line; the groups are spread by a
    // multiplicative hash, so that long runs of ids do not pile up into one long probe.
    size_t home(unsigned long long id) const {
        const unsigned long long group = (id >> 2) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(((group >> 32) << 2 | (id & 3)) & mask_);
    }
    void rehash(size_t capacity);

    std::vector<Slot, LineAligned<Slot>> slots_;  // a power of two long, at most half full
    size_t mask_ = 0;
    size_t size_ = 0;
};

}  // namespace engine
