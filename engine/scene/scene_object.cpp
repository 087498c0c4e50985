#include "engine/scene/scene_object.h"

#include <stdexcept>
#include <unordered_set>

#include "engine/runtime/engine.h"
#include "engine/scene/object_ref.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
unsigned long long g_nextObjectId = 1;
using IdSet = std::unordered_set<unsigned long long>;
// Ids of every object not yet freed (or parked), across all engines of the process (ids never
// repeat). Everything runs on the main thread.
IdSet& LiveObjects() {
    static IdSet live;
    return live;
}
// Set nodes of ids that went away, refilled with new ids: objects made and freed all the time
// (effects) cost the set no allocation. At most kMaxSpareIds are kept.
constexpr size_t kMaxSpareIds = 1 << 14;
std::vector<IdSet::node_type>& SpareIds() {
    static std::vector<IdSet::node_type> spare;
    return spare;
}

// One node for every parked object, taken again when a parked object comes back: effects that
// swing between the scene and the pool cost the set nothing, however many are parked at once.
std::vector<IdSet::node_type>& ParkedIds() {
    static std::vector<IdSet::node_type> parked;
    return parked;
}

void MarkAlive(unsigned long long id, std::vector<IdSet::node_type>& from) {
    if (from.empty()) {
        LiveObjects().insert(id);
        return;
    }
    IdSet::node_type node = std::move(from.back());
    from.pop_back();
    node.value() = id;
    LiveObjects().insert(std::move(node));
}

void MarkAlive(unsigned long long id) {
    MarkAlive(id, SpareIds());
}

void MarkGone(unsigned long long id) {
    IdSet::node_type node = LiveObjects().extract(id);
    auto& spare = SpareIds();
    if (!node.empty() && spare.size() < kMaxSpareIds) spare.push_back(std::move(node));
}

void MarkParked(unsigned long long id) {
    IdSet::node_type node = LiveObjects().extract(id);
    if (!node.empty()) ParkedIds().push_back(std::move(node));
}

void MarkUnparked(unsigned long long id) {
    MarkAlive(id, ParkedIds().empty() ? SpareIds() : ParkedIds());
}

// A parked object freed with its pool gives its node up.
void ForgetParked() {
    auto& parked = ParkedIds();
    if (parked.empty()) return;
    auto& spare = SpareIds();
    if (spare.size() < kMaxSpareIds) spare.push_back(std::move(parked.back()));
    parked.pop_back();
}
}  // namespace

bool IsObjectAlive(unsigned long long objectId) {
    return objectId != 0 && LiveObjects().contains(objectId);
}

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), transform_(*this), id_(g_nextObjectId++), name_(std::move(name)) {
    MarkAlive(id_);
}

SceneObject::~SceneObject() {
    if (parked_)
        ForgetParked();
    else
        MarkGone(id_);
}

void SceneObject::retireId() {
    if (parked_) return;
    MarkParked(id_);
    parked_ = true;
}

void SceneObject::renewId() {
    id_ = g_nextObjectId++;
    MarkUnparked(id_);
    parked_ = false;
}

const std::string& RegisteredTypeName(const std::type_info& type) {
    return ComponentRegistry::Global().nameOf(type);
}

void SceneObject::setLayer(const std::string& layerName) {
    int l = scene_->engine().project().layer(layerName);
    if (l < 0)
        throw std::invalid_argument("object '" + name_ + "': layer '" + layerName +
                                    "' is not in the content's layer table (content/project.json)");
    layer_ = l;
}

const std::string& SceneObject::layerName() const {
    return scene_->engine().project().layerName(layer_);
}

bool SceneObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->object().active_) return false;
    return true;
}

void SceneObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    touchShape();
    propagateActive();
}

void SceneObject::touchShape() {
    static unsigned long long counter = 0;  // 64 bits: a version is never handed out twice
    const unsigned long long v = ++counter;
    for (Transform* t = &transform_; t; t = t->parent_) t->owner_.shape_ = v;
}

void SceneObject::propagateActive() {
    for (auto& c : components_) c->refreshActive();
    for (Transform* ch : transform_.children()) ch->object().propagateActive();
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
