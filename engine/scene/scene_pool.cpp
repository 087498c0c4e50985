// Reuse of template instances: keeping, parking and handing out again (scene.h tells the rules).
#include <algorithm>

#include "engine/content/loader.h"
#include "engine/content/template.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_pool.h"

namespace engine {

namespace {

// True when the tree under `root` is still the one the instance was built as: the same objects
// in the same places, no component added.
bool SameTree(const PooledInstance& p, SceneObject& root) {
    size_t next = 0;
    bool same = true;
    auto walk = [&](auto& self, SceneObject& o, int parent) -> void {
        if (!same) return;
        if (next >= p.nodes.size()) {
            same = false;
            return;
        }
        const PooledInstance::Node& n = p.nodes[next];
        if (n.object != &o || n.parent != parent || n.parts.size() != o.components().size()) {
            same = false;
            return;
        }
        const int me = static_cast<int>(next++);
        for (Transform* child : o.transform().children()) self(self, child->object(), me);
    };
    walk(walk, root, -1);
    return same && next == p.nodes.size();
}

}  // namespace

size_t Scene::parkedCount(const Template& t) const {
    auto it = pool_->parked.find(t.serial());
    return it == pool_->parked.end() ? 0 : it->second.size();
}

size_t Scene::prepare(const Template& t, size_t count) {
    count = std::min(count, TemplatePool::kMaxParked);
    for (size_t parked = parkedCount(t); parked < count;) {
        // Built unborn and parked as a destroyed instance is: it never joins a service or the
        // frame's callbacks while it waits.
        SceneObject& root = BuildUnbornFromTemplate(*this, t, nullptr);
        keepForReuse(t, root);
        root.forEachInTree([](SceneObject& o) { o.destroyPending_ = true; });
        freeTree(root);
        const size_t now = parkedCount(t);
        if (now == parked) break;  // not reusable: it was freed
        parked = now;
    }
    // Room for every parked instance in play at once: handing them out takes no memory.
    size_t roots = 0, objects = 0, scripts = 0, updates = 0, fixedUpdates = 0;
    for (const auto& [source, list] : pool_->parked)
        for (const PooledInstance* p : list) {
            ++roots;
            objects += p->nodes.size();
            for (const PooledInstance::Node& n : p->nodes)
                for (const auto& c : n.object->components_) {
                    if (!c->script_) continue;
                    const unsigned char callbacks = static_cast<Script&>(*c).callbacks_;
                    ++scripts;
                    updates += (callbacks & Script::kUpdate) ? 1 : 0;
                    fixedUpdates += (callbacks & Script::kFixedUpdate) ? 1 : 0;
                }
        }
    objects_.reserve(objects_.size() + objects);
    roots_.reserve(roots_.size() + roots);
    waitingForStart_.slots.reserve(waitingForStart_.slots.size() + scripts);
    updates_.slots.reserve(updates_.slots.size() + updates);
    fixedUpdates_.slots.reserve(fixedUpdates_.slots.size() + fixedUpdates);
    return parkedCount(t);
}

void Scene::keepForReuse(const Template& t, SceneObject& root) {
    // Not a structured binding: Clang 14 does not let the lambda below capture one.
    const auto emplaced = pool_->reusable.try_emplace(t.serial(), true);
    const auto verdict = emplaced.first;
    if (emplaced.second)
        root.forEachInTree([&](SceneObject& o) {
            for (auto& c : o.components_)
                if (!c->reusable() || !ComponentRegistry::Global().find(c->typeName()))
                    verdict->second = false;
        });
    if (!verdict->second) return;

    auto p = std::make_unique<PooledInstance>();
    p->source = t.serial();
    auto walk = [&](auto& self, SceneObject& o, int parent) -> void {
        PooledInstance::Node n;
        n.object = &o;
        n.parent = parent;
        n.name = o.name_;
        n.tag = o.tag_;
        n.layer = o.layer_;
        n.active = o.active_;
        n.position = o.transform_.localPosition_;
        n.rotation = o.transform_.localRotation_;
        n.scale = o.transform_.localScale_;
        for (auto& c : o.components_) {
            const ComponentRegistry::Entry* entry = ComponentRegistry::Global().find(c->typeName());
            std::unique_ptr<Component> pristine = entry->create();
            entry->copyFields(*pristine, *c);
            n.parts.push_back({entry, std::move(pristine), c->enabled_});
        }
        const int me = static_cast<int>(p->nodes.size());
        p->nodes.push_back(std::move(n));
        for (Transform* child : o.transform_.children_) self(self, child->object(), me);
    };
    walk(walk, root, -1);
    p->held.reserve(p->nodes.size());
    pool_->parked[t.serial()].reserve(16);
    root.pooled_ = p.get();
    pool_->instances.push_back(std::move(p));
}

bool Scene::park(SceneObject& root) {
    PooledInstance* p = root.pooled_;
    root.pooled_ = nullptr;
    if (tearingDown_) return false;  // the whole pool goes with the scene
    auto list = pool_->parked.find(p->source);
    if (list == pool_->parked.end() || list->second.size() >= TemplatePool::kMaxParked ||
        !SameTree(*p, root)) {
        // Freed as any object: the record goes.
        std::erase_if(pool_->instances, [p](const auto& i) { return i.get() == p; });
        return false;
    }
    p->held.clear();
    for (PooledInstance::Node& n : p->nodes) {
        n.object->retireId();
        p->held.push_back(objects_.take(n.object->id()));
    }
    root.transform_.parent_ = nullptr;
    root.pooled_ = p;
    list->second.push_back(p);
    return true;
}

SceneObject* Scene::reuseInstance(const Template& t, Transform* parent) {
    auto list = pool_->parked.find(t.serial());
    if (list == pool_->parked.end() || list->second.empty()) return nullptr;
    PooledInstance* p = list->second.back();
    list->second.pop_back();

    // Back to what the template made, under new ids.
    for (size_t i = 0; i < p->nodes.size(); ++i) {
        PooledInstance::Node& n = p->nodes[i];
        SceneObject& o = *n.object;
        o.name_ = n.name;
        o.tag_ = n.tag;
        o.layer_ = n.layer;
        o.active_ = n.active;
        o.destroyPending_ = false;
        o.born_ = false;
        Transform& tr = o.transform_;
        tr.localPosition_ = n.position;
        tr.localRotation_ = n.rotation;
        tr.localScale_ = n.scale;
        tr.bump();
        for (size_t k = 0; k < n.parts.size(); ++k) {
            Component& c = *o.components_[k];
            PooledInstance::Part& part = n.parts[k];
            part.entry->copyFields(c, *part.pristine);
            c.enabled_ = part.enabled;
            c.created_ = false;
            c.live_ = false;
            if (c.script_) static_cast<Script&>(c).started_ = false;
        }
        o.renewId();
        objects_.insert(std::move(p->held[i]));
    }
    p->held.clear();

    SceneObject& root = *p->nodes.front().object;
    root.pooled_ = p;
    if (parent) {
        root.transform_.parent_ = parent;
        parent->children_.push_back(&root.transform_);
        parent->owner_.touchShape();
    } else {
        addRoot(root.transform_);
    }
    // Pre-order: every node's parent is settled before it.
    for (PooledInstance::Node& n : p->nodes) {
        const bool above = n.parent < 0 ? (!parent || parent->owner_.activeInTree_)
                                        : p->nodes[n.parent].object->activeInTree_;
        n.object->activeInTree_ = n.object->active_ && above;
        for (auto& c : n.object->components_) c->refreshActive();  // not created: the flag only
    }
    for (PooledInstance::Node& n : p->nodes)
        for (auto& c : n.object->components_)
            if (c->script_) addScript(static_cast<Script&>(*c));
    // As birth() does for a new tree.
    for (PooledInstance::Node& n : p->nodes) n.object->born_ = true;
    for (PooledInstance::Node& n : p->nodes)
        for (auto& c : n.object->components_) {
            c->created_ = true;
            invoke(*c, "OnCreate", [&] { c->OnCreate(); });
        }
    for (PooledInstance::Node& n : p->nodes)
        for (auto& c : n.object->components_) c->refreshActive();
    return &root;
}

}  // namespace engine
