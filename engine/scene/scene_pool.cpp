// Reuse of template instances: keeping, parking and handing out again (scene.h tells the rules).
#include "engine/scene/scene_pool.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "engine/content/loader.h"
#include "engine/content/template.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

// Whether a value of this kind can point at a scene object, a transform or a component: such a
// field of a template's component points into the tree it was built in.
bool PointsIntoTree(const FieldType& type) {
    switch (type.kind) {
        case FieldType::Kind::kSceneObject:
        case FieldType::Kind::kTransform:
        case FieldType::Kind::kComponent:
            return true;
        case FieldType::Kind::kVector:
        case FieldType::Kind::kArray:
            return PointsIntoTree(*type.element);
        case FieldType::Kind::kRecord:
            for (const auto& f : type.fields().fields())
                if (f.type && PointsIntoTree(*f.type)) return true;
            return false;
        default:
            return false;
    }
}

bool PointsIntoTree(const ComponentRegistry::Entry& entry) {
    if (!entry.fields) return false;
    for (const auto& f : entry.fields->fields())
        if (f.type && PointsIntoTree(*f.type)) return true;
    return false;
}

}  // namespace

PooledInstance::Owner PooledInstance::Make(size_t objects, size_t components) {
    constexpr size_t kHead = (sizeof(PooledInstance) + alignof(Slot) - 1) / alignof(Slot) *
                             alignof(Slot);
    const size_t bytes = kHead + objects * sizeof(Slot) + components * sizeof(Component*);
    std::byte* block = static_cast<std::byte*>(::operator new(bytes, std::align_val_t{64}));
    Owner p(new (block) PooledInstance());
    p->slots = {reinterpret_cast<Slot*>(block + kHead), objects};
    for (Slot& s : p->slots) s = {nullptr, 0};
    p->components = {reinterpret_cast<Component**>(p->slots.data() + objects), components};
    for (Component*& c : p->components) c = nullptr;
    return p;
}

void PooledInstance::Free::operator()(PooledInstance* p) const {
    p->~PooledInstance();
    ::operator delete(static_cast<void*>(p), std::align_val_t{64});
}

bool SameTree(const PooledInstance& p, SceneObject& root) {
    const std::vector<PoolShape::Node>& nodes = p.shape->nodes;
    size_t next = 0;
    bool same = true;
    auto walk = [&](auto& self, SceneObject& o, int parent) -> void {
        if (!same) return;
        if (next >= nodes.size()) {
            same = false;
            return;
        }
        const PoolShape::Node& n = nodes[next];
        if (p.slots[next].object != &o || n.parent != parent ||
            n.partCount != o.components().size()) {
            same = false;
            return;
        }
        const int me = static_cast<int>(next++);
        for (Transform* child : o.transform().children()) self(self, child->object(), me);
    };
    walk(walk, root, -1);
    return same && next == nodes.size();
}

size_t Scene::parkedCount(const Template& t) const {
    auto it = pool_->shapes.find(t.serial());
    return it == pool_->shapes.end() ? 0 : it->second->parked.size();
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
    // Room for every parked instance in play at once: handing them out takes no memory. Counted
    // by template, not by instance: a battle that grows calls this as its monsters come.
    size_t roots = 0, objects = 0, scripts = 0, updates = 0, fixedUpdates = 0;
    for (const auto& [source, shape] : pool_->shapes) {
        const size_t n = shape->parked.size();
        roots += n;
        objects += n * shape->nodes.size();
        scripts += n * shape->scripts;
        updates += n * shape->updates;
        fixedUpdates += n * shape->fixedUpdates;
    }
    objects_.reserve(objects_.size() + objects);
    roots_.reserve(roots_.size() + roots);
    waitingForStart_.slots.reserve(waitingForStart_.slots.size() + scripts);
    updates_.slots.reserve(updates_.slots.size() + updates);
    fixedUpdates_.slots.reserve(fixedUpdates_.slots.size() + fixedUpdates);
    return parkedCount(t);
}

void Scene::keepForReuse(const Template& t, SceneObject& root) {
    auto [at, first] = pool_->shapes.try_emplace(t.serial());
    if (first) {
        // The template's first instance, as built: what every later one goes back to.
        at->second = std::make_unique<PoolShape>();
        PoolShape& shape = *at->second;
        auto walk = [&](auto& self, SceneObject& o, int parent) -> void {
            PoolShape::Node n;
            n.parent = parent;
            n.layer = o.layer_;
            n.active = o.active_;
            n.position = o.transform_.localPosition_;
            n.rotation = o.transform_.localRotation_;
            n.scale = o.transform_.localScale_;
            n.firstPart = static_cast<std::uint32_t>(shape.parts.size());
            n.partCount = static_cast<std::uint32_t>(o.components_.size());
            n.name = o.name_;
            n.tag = o.tag_;
            for (auto& c : o.components_) {
                const ComponentRegistry::Entry* entry =
                    c->reusable() ? ComponentRegistry::Global().find(c->typeName()) : nullptr;
                if (!entry) {
                    shape.reusable = false;
                    return;
                }
                if (c->script_) {
                    const unsigned char callbacks = static_cast<Script&>(*c).callbacks_;
                    ++shape.scripts;
                    shape.updates += (callbacks & Script::kUpdate) ? 1 : 0;
                    shape.fixedUpdates += (callbacks & Script::kFixedUpdate) ? 1 : 0;
                }
                std::unique_ptr<Component> pristine = entry->create();
                entry->copyFields(*pristine, *c);
                shape.parts.push_back({entry, std::move(pristine), c->enabled_, PointsIntoTree(*entry)});
            }
            const int me = static_cast<int>(shape.nodes.size());
            shape.nodes.push_back(std::move(n));
            for (Transform* child : o.transform_.children_) {
                if (!shape.reusable) return;
                self(self, child->object(), me);
            }
        };
        walk(walk, root, -1);
        if (!shape.reusable) {
            shape.nodes.clear();
            shape.parts.clear();
        } else {
            shape.parked.reserve(16);
        }
    }
    PoolShape& shape = *at->second;
    if (!shape.reusable) return;

    PooledInstance::Owner p = PooledInstance::Make(shape.nodes.size(), shape.parts.size());
    p->shape = &shape;
    // Built from the template as its first instance was, so the same tree; checked all the
    // same, since handing it out relies on it.
    size_t objects = 0, components = 0;
    bool fits = true;
    root.forEachInTree([&](SceneObject& o) {
        if (objects == p->slots.size() ||
            components + o.components_.size() > p->components.size()) {
            fits = false;
            return;
        }
        p->slots[objects++] = {&o, o.id_};
        for (auto& c : o.components_) p->components[components++] = c.get();
    });
    if (!fits || objects != p->slots.size() || components != p->components.size() ||
        !SameTree(*p, root))
        return;
    p->intactStructure = root.structure_;
    for (size_t k = 0; k < shape.parts.size(); ++k) {
        const PoolShape::Part& part = shape.parts[k];
        if (!part.own) continue;
        std::unique_ptr<Component> pristine = part.entry->create();
        part.entry->copyFields(*pristine, *p->components[k]);
        p->own.push_back(std::move(pristine));
    }
    root.pooled_ = p.get();
    pool_->instances.push_back(std::move(p));
}

bool Scene::park(SceneObject& root, bool sameTree) {
    PooledInstance* p = root.pooled_;
    root.pooled_ = nullptr;
    if (tearingDown_) return false;  // the whole pool goes with the scene
    std::vector<PooledInstance*>& parked = p->shape->parked;
    if (parked.size() >= TemplatePool::kMaxParked || (!sameTree && !SameTree(*p, root))) {
        // Freed as any object: the record goes.
        std::erase_if(pool_->instances, [p](const auto& i) { return i.get() == p; });
        return false;
    }
    for (const PooledInstance::Slot& s : p->slots) objects_.prefetch(s.id, 1);
    for (const PooledInstance::Slot& s : p->slots) {
        SceneObject::retireId(s.id);
        objects_.take(s.id).release();  // the record holds it while it is parked
    }
    p->parked = true;
    root.transform_.parent_ = nullptr;
    root.pooled_ = p;
    parked.push_back(p);
    return true;
}

SceneObject* Scene::reuseInstance(const Template& t, Transform* parent) {
    auto found = pool_->shapes.find(t.serial());
    if (found == pool_->shapes.end() || found->second->parked.empty()) return nullptr;
    PoolShape& shape = *found->second;
    PooledInstance* p = shape.parked.back();
    shape.parked.pop_back();
    p->parked = false;  // the scene's table takes its objects back below
    // A parked instance has gone cold. Every line the pass below reads is known now, so ask
    // for them all at once: their misses overlap instead of coming one after another. Of an
    // object those are its first line and its transform's lines before the world matrix; the
    // matrices are worked out only when asked for, and the name and tag are read only when a
    // use renamed the object.
    for (const PooledInstance::Slot& s : p->slots) {
        const char* end = reinterpret_cast<const char*>(&s.object->transform_.world_);
        for (const char* at = reinterpret_cast<const char*>(s.object); at < end; at += 64)
            __builtin_prefetch(at);
    }
    for (const Component* c : p->components) {
        __builtin_prefetch(c);
        __builtin_prefetch(reinterpret_cast<const char*>(c) + 64);
    }
    objects_.prefetch(SceneObject::NextId(), p->slots.size());

    SceneObject& root = *p->slots.front().object;
    root.pooled_ = p;
    p->intactStructure = root.structure_;  // parked only as the template made it
    if (parent) {
        root.transform_.parent_ = parent;
        parent->children_.push_back(&root.transform_);
        parent->owner_.touchShape();
    } else {
        addRoot(root.transform_);
    }
    const bool aboveRoot = !parent || parent->owner_.activeInTree_;

    // Back to what the template made, under new ids, in one pass over the objects (pre-order:
    // every object's parent is settled before it). Values a use left as they were are not
    // written again.
    size_t own = 0;
    for (size_t i = 0; i < p->slots.size(); ++i) {
        const PoolShape::Node& n = shape.nodes[i];
        SceneObject& o = *p->slots[i].object;
        if (o.renamed_) {
            if (o.name_ != n.name) o.name_ = n.name;
            if (o.tag_ != n.tag) o.tag_ = n.tag;
            o.renamed_ = false;
        }
        o.setLayer(n.layer);  // the physics world hears of a change, as of any
        o.active_ = n.active;
        o.destroyPending_ = false;
        o.born_ = true;  // no callback below asks before OnCreate, which follows at once
        o.activeInTree_ =
            n.active && (n.parent < 0 ? aboveRoot : p->slots[n.parent].object->activeInTree_);
        // The root's bump marks the whole tree (parked as the template made it): the others'
        // world values are out of date from there on, so a change of their own pose tells
        // nobody more than that one did.
        Transform& tr = o.transform_;
        tr.localPosition_ = n.position;
        tr.localRotation_ = n.rotation;
        tr.localScale_ = n.scale;
        if (i == 0 || !tr.dirty_) tr.bump();
        for (std::uint32_t k = n.firstPart; k < n.firstPart + n.partCount; ++k) {
            Component& c = *p->components[k];
            const PoolShape::Part& part = shape.parts[k];
            part.entry->copyFields(c, part.own ? *p->own[own++] : *part.pristine);
            c.enabled_ = part.enabled;
            c.activeAndEnabled_ = part.enabled && o.activeInTree_;
            c.created_ = false;
            c.live_ = false;
            if (c.script_) {
                auto& s = static_cast<Script&>(c);
                s.started_ = false;
                addScript(s);
            }
        }
        o.renewId();
        p->slots[i].id = o.id_;
        objects_.insert(std::unique_ptr<SceneObject>(&o));
    }

    // Born as a new tree is (birth()): every OnCreate, then OnEnable where active.
    for (Component* c : p->components) {
        c->created_ = true;
        invoke(*c, "OnCreate", [&] { c->OnCreate(); });
    }
    for (Component* c : p->components) c->refreshActive();
    return &root;
}

}  // namespace engine
