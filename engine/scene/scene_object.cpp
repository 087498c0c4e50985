#include "engine/scene/scene_object.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/runtime/engine.h"
#include "engine/scene/object_ref.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
unsigned long long g_nextObjectId = 1;

// Ids of every object not yet freed (or parked), across all engines of the process (ids never
// repeat; everything runs on the main thread): one bit per id, in pages of 4096 ids. A lookup
// is an index and a bit test, since every reference checks it at every use. A page whose ids
// have all gone is kept for the ids to come, so that objects made and freed all the time
// (effects) cost no allocation.
class LiveIds {
public:
    LiveIds() {
        pages_.reserve(4096);  // the first 16 million ids without growing
        // A few pages ahead, and room for every spare one: a page that a long-lived object
        // keeps from emptying does not make the next range of ids take memory in a battle.
        spare_.reserve(kMaxSpare);
        for (size_t i = 0; i < kSparesAhead; ++i) spare_.push_back(std::make_unique<Page>());
    }

    bool contains(unsigned long long id) const {
        const unsigned long long p = id >> kPageBits;
        if (p >= pages_.size() || !pages_[p]) return false;
        const unsigned bit = static_cast<unsigned>(id & kPageMask);
        return (pages_[p]->words[bit >> 6] >> (bit & 63)) & 1u;
    }
    void insert(unsigned long long id) {
        const auto p = static_cast<size_t>(id >> kPageBits);
        if (p >= pages_.size()) pages_.resize(p + 1);
        if (!pages_[p]) {
            if (spare_.empty()) {
                pages_[p] = std::make_unique<Page>();
            } else {
                pages_[p] = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        Page& page = *pages_[p];
        const unsigned bit = static_cast<unsigned>(id & kPageMask);
        std::uint64_t& word = page.words[bit >> 6];
        const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
        if (word & mask) return;
        word |= mask;
        ++page.count;
    }
    void erase(unsigned long long id) {
        if (!contains(id)) return;
        const auto p = static_cast<size_t>(id >> kPageBits);
        Page& page = *pages_[p];
        const unsigned bit = static_cast<unsigned>(id & kPageMask);
        page.words[bit >> 6] &= ~(std::uint64_t{1} << (bit & 63));
        if (--page.count > 0) return;
        // Every bit is clear again: ready for another range.
        if (spare_.size() < kMaxSpare) spare_.push_back(std::move(pages_[p]));
        pages_[p].reset();
    }

private:
    static constexpr unsigned kPageBits = 12;
    static constexpr unsigned long long kPageMask = (1ull << kPageBits) - 1;
    static constexpr size_t kMaxSpare = 64;
    static constexpr size_t kSparesAhead = 16;
    struct Page {
        std::uint64_t words[(1u << kPageBits) / 64] = {};
        unsigned count = 0;
    };
    std::vector<std::unique_ptr<Page>> pages_;  // by id >> kPageBits; null: no id alive
    std::vector<std::unique_ptr<Page>> spare_;
};

LiveIds& LiveObjects() {
    static LiveIds live;
    return live;
}

void MarkAlive(unsigned long long id) {
    LiveObjects().insert(id);
}

void MarkGone(unsigned long long id) {
    LiveObjects().erase(id);
}
}  // namespace

bool IsObjectAlive(unsigned long long objectId) {
    return objectId != 0 && LiveObjects().contains(objectId);
}

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), id_(g_nextObjectId++), transform_(*this), name_(std::move(name)) {
    MarkAlive(id_);
}

SceneObject::~SceneObject() {
    MarkGone(id_);  // nothing when it was parked: its id is gone already
}

void SceneObject::retireId(unsigned long long id) {
    MarkGone(id);  // parked ids take no memory: their bits are simply clear
}

unsigned long long SceneObject::NextId() {
    return g_nextObjectId;
}

void SceneObject::renewId() {
    id_ = g_nextObjectId++;
    MarkAlive(id_);
}

const std::string& RegisteredTypeName(const std::type_info& type) {
    return ComponentRegistry::Global().nameOf(type);
}

void SceneObject::setLayer(const std::string& layerName) {
    int l = scene_->engine().project().layer(layerName);
    if (l < 0)
        throw std::invalid_argument("object '" + name_ + "': layer '" + layerName +
                                    "' is not in the content's layer table (content/project.json)");
    setLayer(l);
}

const std::string& SceneObject::layerName() const {
    return scene_->engine().project().layerName(layer_);
}

void SceneObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    touchShape(false);
    propagateActive();
}

void SceneObject::touchShape(bool structural) {
    static unsigned long long counter = 0;  // 64 bits: a version is never handed out twice
    const unsigned long long v = ++counter;
    for (Transform* t = &transform_; t; t = t->parent_) {
        t->owner_.shape_ = v;
        if (structural) t->owner_.structure_ = v;
    }
}

void SceneObject::refreshActiveInTree() {
    const Transform* parent = transform_.parent_;
    const bool now = active_ && (!parent || parent->owner_.activeInTree_);
    // Unchanged here: nothing below changes either (each was up to date with this one).
    if (now == activeInTree_) return;
    activeInTree_ = now;
    for (auto& c : components_) c->activeAndEnabled_ = c->enabled_ && now;
    for (Transform* ch : transform_.children_) ch->owner_.refreshActiveInTree();
}

void SceneObject::propagateActive() {
    // Every flag of the subtree first, so that a callback below sees the new state anywhere.
    refreshActiveInTree();
    refreshComponentsInTree();
}

void SceneObject::refreshComponentsInTree() {
    for (auto& c : components_) c->refreshActive();
    for (Transform* ch : transform_.children()) ch->object().refreshComponentsInTree();
}

Component& SceneObject::attach(std::unique_ptr<Component> c, const std::string* typeName) {
    c->object_ = this;
    c->typeName_ = typeName;
    Component& ref = *c;
    components_.push_back(std::move(c));
    touchShape();
    scene_->registerComponent(ref);
    return ref;
}

}  // namespace engine
