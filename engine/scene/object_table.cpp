/*
 * Keeps objects in a circular array where each id is reachable from its home slot without crossing
 * an empty one. insert() grows the array before it passes half full, so a probe always meets an
 * empty slot and ends. take() refills the gap it leaves, which keeps the runs unbroken for find().
 */
#include "engine/scene/object_table.h"

#include <utility>

namespace engine {

void ObjectTable::reserve(size_t count) {
    // On an empty table, a count of 33 needs 66 slots, so 64 doubles to 128.
    size_t capacity = slots_.empty() ? 64 : slots_.size();
    while (capacity < count * 2) capacity *= 2;
    if (capacity > slots_.size()) rehash(capacity);
}

void ObjectTable::rehash(size_t capacity) {
    std::vector<Slot, LineAligned<Slot>> old = std::move(slots_);
    slots_ = std::vector<Slot, LineAligned<Slot>>(capacity);
    // Set before the inserts below, since home() depends on it: objects may land in new places.
    mask_ = capacity - 1;
    size_ = 0;
    for (Slot& s : old)
        if (s.id != 0) insert(std::move(s.object));
}

SceneObject* ObjectTable::find(unsigned long long id) const {
    if (slots_.empty() || id == 0) return nullptr;
    for (size_t i = home(id);; i = (i + 1) & mask_) {
        const Slot& s = slots_[i];
        if (s.id == id) return s.object.get();
        if (s.id == 0) return nullptr;
    }
}

void ObjectTable::insert(std::unique_ptr<SceneObject> o) {
    if ((size_ + 1) * 2 > slots_.size()) reserve(size_ + 1);
    const unsigned long long id = o->id();
    size_t i = home(id);
    while (slots_[i].id != 0) i = (i + 1) & mask_;
    slots_[i].id = id;
    slots_[i].object = std::move(o);
    ++size_;
}

std::unique_ptr<SceneObject> ObjectTable::take(unsigned long long id) {
    if (slots_.empty() || id == 0) return nullptr;
    size_t hole = home(id);
    while (slots_[hole].id != id) {
        if (slots_[hole].id == 0) return nullptr;
        hole = (hole + 1) & mask_;
    }
    std::unique_ptr<SceneObject> out = std::move(slots_[hole].object);
    --size_;
    // Close the hole: an entry further along the run moves back into it unless its home lies
    // after the hole (it would then no longer be found from there).
    for (size_t j = (hole + 1) & mask_; slots_[j].id != 0; j = (j + 1) & mask_) {
        const size_t k = home(slots_[j].id);
        // The second case is a run that wrapped past the end. With 64 slots, hole 62 and j 1,
        // homes 63, 0 and 1 stay, while home 62 moves back.
        const bool stays = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
        if (stays) continue;
        slots_[hole].id = slots_[j].id;
        slots_[hole].object = std::move(slots_[j].object);
        hole = j;
    }
    slots_[hole].id = 0;
    slots_[hole].object.reset();
    return out;
}

}  // namespace engine
