#include "engine/scene/object_table.h"

#include <utility>

namespace engine {

void ObjectTable::reserve(size_t count) {
    size_t wanted = lines_.empty() ? 64 : capacity();
    while (wanted < count * 2) wanted *= 2;
    if (wanted > capacity()) rehash(wanted);
}

void ObjectTable::rehash(size_t slots) {
    std::vector<Line> old = std::move(lines_);
    lines_ = std::vector<Line>(slots / 4);
    mask_ = slots - 1;
    size_ = 0;
    for (Line& l : old)
        for (Slot& s : l.slots)
            if (s.id != 0) insert(std::move(s.object));
}

SceneObject* ObjectTable::find(unsigned long long id) const {
    if (lines_.empty() || id == 0) return nullptr;
    for (size_t i = home(id);; i = (i + 1) & mask_) {
        const Slot& s = slot(i);
        if (s.id == id) return s.object.get();
        if (s.id == 0) return nullptr;
    }
}

void ObjectTable::insert(std::unique_ptr<SceneObject> o) {
    if ((size_ + 1) * 2 > capacity()) reserve(size_ + 1);
    const unsigned long long id = o->id();
    size_t i = home(id);
    while (slot(i).id != 0) i = (i + 1) & mask_;
    slot(i).id = id;
    slot(i).object = std::move(o);
    ++size_;
}

std::unique_ptr<SceneObject> ObjectTable::take(unsigned long long id) {
    if (lines_.empty() || id == 0) return nullptr;
    size_t hole = home(id);
    while (slot(hole).id != id) {
        if (slot(hole).id == 0) return nullptr;
        hole = (hole + 1) & mask_;
    }
    std::unique_ptr<SceneObject> out = std::move(slot(hole).object);
    --size_;
    // Close the hole: an entry further along the run moves back into it unless its home lies
    // after the hole (it would then no longer be found from there).
    for (size_t j = (hole + 1) & mask_; slot(j).id != 0; j = (j + 1) & mask_) {
        const size_t k = home(slot(j).id);
        const bool stays = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
        if (stays) continue;
        slot(hole).id = slot(j).id;
        slot(hole).object = std::move(slot(j).object);
        hole = j;
    }
    slot(hole).id = 0;
    slot(hole).object.reset();
    return out;
}

}  // namespace engine
