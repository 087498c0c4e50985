#include "engine/scene/scene.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "engine/content/assets.h"
#include "engine/content/loader.h"
#include "engine/content/template.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_pool.h"

namespace engine {

// A list for one tree walk, taken from the scene's spares and given back when the walk ends.
// Walks nest (a callback of a freed object may make or free others), so each gets its own.
class Scene::Scratch {
public:
    explicit Scratch(Scene& s) : scene_(s) {
        if (s.scratchUsed_ == s.scratch_.size())
            s.scratch_.push_back(std::make_unique<std::vector<SceneObject*>>());
        list_ = s.scratch_[s.scratchUsed_++].get();
        list_->clear();
    }
    ~Scratch() { --scene_.scratchUsed_; }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::vector<SceneObject*>& operator*() { return *list_; }
    std::vector<SceneObject*>* operator->() { return list_; }

private:
    Scene& scene_;
    std::vector<SceneObject*>* list_;
};

Scene::Scene(Engine& engine, std::string name, int buildIndex)
    : engine_(&engine),
      name_(std::move(name)),
      buildIndex_(buildIndex),
      pool_(std::make_unique<TemplatePool>()) {
    // A busy frame's destroys (effects ending, units dying) without growing mid-battle.
    pendingDestroy_.reserve(1024);
    destroyBatch_.reserve(1024);
    timedDestroys_.reserve(1024);
    countdowns_.reserve(256);
    dueTimed_.reserve(256);
}

Scene::~Scene() {
    if (!objects_.empty()) tearDown();
}

SceneObject& Scene::adopt(std::unique_ptr<SceneObject> o, Transform* parent, bool born) {
    SceneObject& ref = *o;
    ref.born_ = born;
    objects_.insert(std::move(o));
    if (parent) {
        ref.transform_.parent_ = parent;
        parent->children_.push_back(&ref.transform_);
        ref.transform_.bump();  // its world pose now follows the parent's
        parent->owner_.touchShape();
        ref.activeInTree_ = ref.active_ && parent->owner_.activeInTree_;
    } else {
        addRoot(ref.transform_);
    }
    return ref;
}

SceneObject& Scene::createObject(std::string name, Transform* parent) {
    return adopt(std::make_unique<SceneObject>(*this, std::move(name)), parent, true);
}

SceneObject& Scene::instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    SceneObject& o = instantiate(t, parent);
    o.transform().setPosition(position);
    o.transform().setRotation(rotation);
    return o;
}

SceneObject& Scene::instantiate(const Template& t, Transform* parent) {
    if (SceneObject* reused = reuseInstance(t, parent)) return *reused;
    SceneObject& root = BuildUnbornFromTemplate(*this, t, parent);
    keepForReuse(t, root);
    birth(root);
    return root;
}

SceneObject& Scene::instantiate(const std::string& templateId, const Vec3& position,
                                const Quat& rotation, Transform* parent) {
    return instantiate(*engine_->assets().get<Template>(templateId), position, rotation, parent);
}

void Scene::registerComponent(Component& c) {
    if (auto* s = dynamic_cast<Script*>(&c)) {
        c.script_ = true;
        addScript(*s);
    }
    c.refreshActive();  // not created yet: it only takes its object's activity
    // Objects made by code are alive at once; content-built trees wait for birth().
    if (!c.object().born_) return;
    c.created_ = true;
    invoke(c, "OnCreate", [&] { c.OnCreate(); });
    c.refreshActive();
}

void Scene::birth(SceneObject& root) {
    Scratch tree(*this);
    root.forEachInTree([&](SceneObject& o) { tree->push_back(&o); });
    for (SceneObject* o : *tree) o->born_ = true;
    for (SceneObject* o : *tree)
        for (auto& c : o->components_)
            if (!c->created_) {
                c->created_ = true;
                invoke(*c, "OnCreate", [&] { c->OnCreate(); });
            }
    for (SceneObject* o : *tree)
        for (auto& c : o->components_) c->refreshActive();
}

void Scene::destroy(SceneObject& object) {
    if (object.destroyPending_) return;
    PooledInstance* p = object.pooled_;
    if (p && p->intact(object)) {
        // An effect as its template made it: its objects are its record's, no walk needed.
        for (const PooledInstance::Slot& s : p->slots) s.object->destroyPending_ = true;
    } else {
        object.forEachInTree([](SceneObject& o) { o.destroyPending_ = true; });
    }
    object.touchShape(false);
    pendingDestroy_.push_back(object.id());
}

void Scene::destroy(SceneObject& object, float seconds) {
    if (seconds <= 0) return destroy(object);
    std::uint32_t at = freeTimed_;
    if (at != kNoTimed) {
        freeTimed_ = timedDestroys_[at].next;
        timedDestroys_[at] = {object.id(), ++timedOrder_, kNoTimed};
    } else {
        at = static_cast<std::uint32_t>(timedDestroys_.size());
        timedDestroys_.push_back({object.id(), ++timedOrder_, kNoTimed});
    }
    // A countdown at the same time left is one asked for in this frame, most likely among the
    // last few; one further back is left alone (sharing only saves work).
    const size_t n = countdowns_.size();
    for (size_t k = n; k > 0 && k + 8 > n; --k) {
        Countdown& c = countdowns_[k - 1];
        if (c.remaining != seconds) continue;
        timedDestroys_[c.last].next = at;
        c.last = at;
        return;
    }
    countdowns_.push_back({seconds, at, at});
}

SceneObject* Scene::find(const std::string& name) const {
    SceneObject* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (!found && o.name() == name && o.activeInHierarchy()) found = &o;
    });
    return found;
}

std::vector<SceneObject*> Scene::findAll(const std::string& name) const {
    std::vector<SceneObject*> out;
    forEachObject([&](SceneObject& o) {
        if (o.name() == name && o.activeInHierarchy()) out.push_back(&o);
    });
    return out;
}

SceneObject* Scene::findWithTag(const std::string& tag) const {
    SceneObject* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (!found && o.tag() == tag && o.activeInHierarchy()) found = &o;
    });
    return found;
}

std::vector<SceneObject*> Scene::findAllWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    forEachObject([&](SceneObject& o) {
        if (o.tag() == tag && o.activeInHierarchy()) out.push_back(&o);
    });
    return out;
}

SceneObject* Scene::findByPath(const std::string& path) const {
    std::stringstream ss(path);
    std::string part;
    Transform* at = nullptr;
    bool first = true;
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        if (first) {
            for (Transform* r : roots())
                if (r->object().name() == part) {
                    at = r;
                    break;
                }
            first = false;
        } else {
            at = at->find(part);
        }
        if (!at) return nullptr;
    }
    return at ? &at->object() : nullptr;
}

SceneObject* Scene::findById(unsigned long long id) const {
    return objects_.find(id);
}

void Scene::forEachObject(FunctionRef<void(SceneObject&)> f) const {
    // Copy the roots: a callback may add objects.
    std::vector<Transform*> roots = this->roots();
    for (Transform* r : roots) r->object().forEachInTree(f, true);
}

void Scene::invoke(Component& c, const char* callback, FunctionRef<void()> f) {
    try {
        f();
    } catch (const std::exception& e) {
        engine_->log().error("object '" + c.object().name() + "': " + c.typeName() + "." +
                             callback + ": " + e.what());
    } catch (...) {
        engine_->log().error("object '" + c.object().name() + "': " + c.typeName() + "." +
                             callback + ": unknown exception");
    }
}

Scene::ScriptPasses Scene::scriptPasses() const {
    auto listed = [](const ScriptList& l) { return l.slots.size() - l.holes; };
    return {listed(waitingForStart_), listed(updates_), listed(fixedUpdates_)};
}

void Scene::runStart() {
    // Scripts listed when the pass begins; one that becomes live while it runs starts now if
    // the pass has not gone past it. Scripts made by a Start wait for the next frame.
    const size_t n = waitingForStart_.slots.size();
    for (size_t i = waitingForStart_.nextDue(0, n); i < n;
         i = waitingForStart_.nextDue(i + 1, n)) {
        Script* s = waitingForStart_.slots[i].script;
        waitingForStart_.leave(i);
        s->pendingAt_ = Script::kNotListed;
        s->started_ = true;
        scriptStateChanged(*s);
        if (s->callbacks_ & Script::kStart) invoke(*s, "Start", [s] { s->Start(); });
    }
    // Scripts that never went live (on inactive objects) stay listed: the list is closed up
    // as the others are, once a quarter of it is holes, not behind every Start.
    if (waitingForStart_.holes * 4 >= waitingForStart_.slots.size())
        closeUp(waitingForStart_, &Script::pendingAt_);
}

void Scene::runUpdate() {
    runPass(updates_, "Update", &Script::Update, true);
}

void Scene::runFixedUpdate() {
    runPass(fixedUpdates_, "FixedUpdate", &Script::FixedUpdate, false);
}

void Scene::runPass(const ScriptList& list, const char* callback, void (Script::*call)(),
                    bool gated) {
    // Scripts made during the pass are not started yet, so bounding it changes nothing; the
    // bits are read again after every call, so a script the call switched on, off, to sleep
    // or awake ahead of the pass is seen; nextDue guards a scene emptied by a callback.
    // After a call, a gate only matters to sleepers still ahead of the pass: once it is past
    // the highest one, those it would wake wait for the check at the start of the next pass,
    // which wakes them in the same order before any of them is due.
    if (gated) checkGates();
    const size_t n = list.slots.size();
    for (size_t i = list.nextDue(0, n); i < n; i = list.nextDue(i + 1, n)) {
        Script* s = list.slots[i].script;
        invoke(*s, callback, [s, call] { (s->*call)(); });
        if (gated && gatedSleepers_ && i < gatedHigh_) checkGates();
    }
}

void Scene::ScriptList::push(const ScriptSlot& slot) {
    const size_t at = slots.size();
    slots.push_back(slot);
    if (at / 64 >= due.size()) due.push_back(0);
    refresh(at);
}

void Scene::ScriptList::leave(size_t at) {
    slots[at] = {};
    due[at / 64] &= ~(std::uint64_t{1} << (at % 64));
    ++holes;
    if (at < firstHole) firstHole = at;
}

void Scene::ScriptList::refresh(size_t at) {
    const ScriptSlot& slot = slots[at];
    const std::uint64_t bit = std::uint64_t{1} << (at % 64);
    if (slot.script && slot.run && !slot.asleep)
        due[at / 64] |= bit;
    else
        due[at / 64] &= ~bit;
}

size_t Scene::ScriptList::nextDue(size_t from, size_t end) const {
    end = std::min(end, slots.size());
    if (from >= end) return end;
    size_t w = from / 64;
    std::uint64_t bits = due[w] & (~std::uint64_t{0} << (from % 64));
    const size_t words = (end + 63) / 64;
    while (bits == 0) {
        if (++w >= words) return end;
        bits = due[w];
    }
    return std::min(end, w * 64 + static_cast<size_t>(__builtin_ctzll(bits)));
}

void Scene::addScript(Script& s) {
    s.order_ = ++scriptsBorn_;
    auto add = [&](ScriptList& list, std::uint32_t& at, bool run) {
        at = static_cast<std::uint32_t>(list.slots.size());
        list.push({&s, run});
    };
    const bool live = s.live_;
    if (!s.started_) add(waitingForStart_, s.pendingAt_, live);
    if (s.callbacks_ & Script::kUpdate) add(updates_, s.updateAt_, live && s.started_);
    if (s.callbacks_ & Script::kFixedUpdate) add(fixedUpdates_, s.fixedAt_, live && s.started_);
}

void Scene::removeScript(Script& s) {
    auto take = [](ScriptList& list, std::uint32_t& at) {
        if (at == Script::kNotListed) return;
        list.leave(at);
        at = Script::kNotListed;
    };
    if (s.updateAt_ != Script::kNotListed) wakeSlot(s.updateAt_);  // its gate stops counting it
    take(waitingForStart_, s.pendingAt_);
    take(updates_, s.updateAt_);
    take(fixedUpdates_, s.fixedAt_);
}

void Scene::scriptStateChanged(Script& s) {
    const bool live = s.live_;
    auto set = [](ScriptList& list, std::uint32_t at, bool run) {
        if (at == Script::kNotListed) return;
        list.slots[at].run = run;
        list.refresh(at);
    };
    set(waitingForStart_, s.pendingAt_, live);
    set(updates_, s.updateAt_, live && s.started_);
    set(fixedUpdates_, s.fixedAt_, live && s.started_);
}

void Scene::closeUp(ScriptList& list, std::uint32_t Script::*at) {
    if (list.holes == 0) return;
    size_t kept = list.firstHole;
    for (size_t i = kept; i < list.slots.size(); ++i) {
        const ScriptSlot slot = list.slots[i];
        if (!slot.script) continue;
        if (kept != i) {  // behind a hole: the script learns its new place
            slot.script->*at = static_cast<std::uint32_t>(kept);
            list.slots[kept] = slot;
        }
        ++kept;
    }
    const size_t from = list.firstHole;
    list.slots.resize(kept);
    list.due.resize((kept + 63) / 64);
    for (size_t i = from; i < kept; ++i) list.refresh(i);
    if (kept % 64 != 0) list.due.back() &= (std::uint64_t{1} << (kept % 64)) - 1;
    list.holes = 0;
    list.firstHole = SIZE_MAX;
}

void Scene::closeUpUpdates() {
    if (updates_.holes == 0) return;
    const size_t from = updates_.firstHole;
    closeUp(updates_, &Script::updateAt_);
    if (gatedSleepers_ == 0) return;
    // Only the slots from the first hole on moved, each down: bounds below it still hold, the
    // rest are found again among the moved slots.
    for (Gate& g : gates_) {
        if (g.sleepers == 0) continue;
        if (g.high >= from) g.high = g.low < from ? from - 1 : 0;
        if (g.low >= from) g.low = SIZE_MAX;
    }
    for (size_t i = from; i < updates_.slots.size(); ++i) {
        const ScriptSlot& slot = updates_.slots[i];
        if (!slot.asleep || !slot.gate) continue;
        Gate& g = gates_[slot.gate - 1];
        g.low = std::min(g.low, i);
        g.high = std::max(g.high, i);
    }
    gatedHigh_ = 0;
    for (const Gate& g : gates_)
        if (g.sleepers) gatedHigh_ = std::max(gatedHigh_, g.high);
}

UpdateGate& Scene::updateGate(const void* kind, const void* key,
                              FunctionRef<std::unique_ptr<UpdateGate>()> make) {
    for (Gate& g : gates_)
        if (g.kind == kind && g.key == key) return *g.gate;
    if (gates_.size() >= UINT16_MAX)
        throw std::length_error("scene '" + name_ + "': more than 65535 update gates; gates are "
                                "meant to be shared by the scripts that depend on one thing");
    std::unique_ptr<UpdateGate> made = make();
    if (!made)
        throw std::logic_error("scene '" + name_ + "': an update gate's maker made none; it must "
                               "return the gate");
    made->index_ = static_cast<std::uint32_t>(gates_.size());
    gates_.push_back(Gate{kind, key, std::move(made)});
    return *gates_.back().gate;
}

void Scene::sleepUpdate(Script& s, UpdateGate* gate, unsigned long long seen) {
    if (s.updateAt_ == Script::kNotListed) return;
    wakeSlot(s.updateAt_);  // a sleep on another gate, or none, gives way to this one
    std::uint16_t index = 0;
    if (gate) {
        if (gate->index_ >= gates_.size() || gates_[gate->index_].gate.get() != gate)
            throw std::logic_error("script '" + s.typeName() + "' on '" + s.object().name() +
                                   "' sleeps on a gate of another scene; ask this scene's "
                                   "updateGate for it");
        Gate& g = gates_[gate->index_];
        const unsigned long long now = gate->stamp();
        if (now != g.seen) {
            wakeGate(g);  // they slept as of a stamp gone by: the pass would wake them
            g.seen = now;
        }
        if (seen != now) return;  // what it worked with is out of date already
        const size_t at = s.updateAt_;
        if (gatedSleepers_ == 0) gatedHigh_ = 0;
        if (g.sleepers == 0) g.low = g.high = at;
        g.low = std::min(g.low, at);
        g.high = std::max(g.high, at);
        ++g.sleepers;
        ++gatedSleepers_;
        gatedHigh_ = std::max(gatedHigh_, at);
        index = static_cast<std::uint16_t>(gate->index_ + 1);
    }
    ScriptSlot& slot = updates_.slots[s.updateAt_];
    slot.asleep = true;
    slot.gate = index;
    updates_.refresh(s.updateAt_);
}

void Scene::wakeUpdate(Script& s) {
    if (s.updateAt_ == Script::kNotListed) return;
    wakeSlot(s.updateAt_);
}

bool Scene::updateAsleep(const Script& s) const {
    return s.updateAt_ != Script::kNotListed && updates_.slots[s.updateAt_].asleep;
}

void Scene::wakeSlot(size_t at) {
    ScriptSlot& slot = updates_.slots[at];
    if (!slot.asleep) return;
    if (slot.gate) {
        --gates_[slot.gate - 1].sleepers;
        --gatedSleepers_;
    }
    slot.asleep = false;
    slot.gate = 0;
    updates_.refresh(at);
}

void Scene::checkGates() {
    if (gatedSleepers_ == 0) return;
    for (Gate& g : gates_)
        if (g.sleepers && g.gate->stamp() != g.seen) wakeGate(g);
}

void Scene::wakeGate(Gate& g) {
    if (g.sleepers == 0) return;
    const auto index = static_cast<std::uint16_t>(g.gate->index_ + 1);
    const size_t end = std::min(g.high + 1, updates_.slots.size());
    for (size_t i = g.low; i < end && g.sleepers; ++i)
        if (updates_.slots[i].asleep && updates_.slots[i].gate == index) wakeSlot(i);
}

void Scene::addWait(Script& s, float seconds, UniqueFunction<void()> then) {
    if (!then) return;
    waits_.push_back(Wait{&s, seconds, std::move(then)});
}

void Scene::cancelWaits(const Script& s) {
    for (auto& w : waits_)
        if (w.script == &s) w.cancelled = true;
}

void Scene::runWaits(float dt) {
    const size_t n = waits_.size();
    for (size_t i = 0; i < n; ++i) {
        if (waits_[i].cancelled) continue;
        waits_[i].remaining -= dt;
        if (waits_[i].remaining > 0) continue;
        waits_[i].cancelled = true;
        auto fn = std::move(waits_[i].then);
        Script* s = waits_[i].script;
        invoke(*s, "wait routine", fn);
    }
    std::erase_if(waits_, [](const Wait& w) { return w.cancelled; });

    dueTimed_.clear();
    size_t kept = 0;
    for (size_t k = 0; k < countdowns_.size(); ++k) {
        Countdown c = countdowns_[k];
        c.remaining -= dt;
        if (!(c.remaining <= 0)) {  // NaN included: never due, as a time that cannot end
            countdowns_[kept++] = c;
            continue;
        }
        for (std::uint32_t at = c.first; at != kNoTimed;) {
            TimedDestroy& td = timedDestroys_[at];
            const std::uint32_t next = td.next;
            dueTimed_.push_back(td);
            td.next = freeTimed_;
            freeTimed_ = at;
            at = next;
        }
    }
    countdowns_.resize(kept);
    if (dueTimed_.empty()) return;
    std::sort(dueTimed_.begin(), dueTimed_.end(),
              [](const TimedDestroy& a, const TimedDestroy& b) { return a.order < b.order; });
    for (const TimedDestroy& td : dueTimed_)
        if (SceneObject* o = findById(td.id)) destroy(*o);
}

void Scene::removeRoot(Transform& t) {
    const std::uint32_t at = t.owner_.rootAt_;
    if (at >= roots_.size() || roots_[at] != &t) return;  // not a root of this scene
    roots_[at] = nullptr;
    ++rootHoles_;
}

void Scene::addRoot(Transform& t, int index) {
    if (index >= 0 && rootHoles_) closeUpRoots();  // the index counts roots, not holes
    if (index < 0 || index >= static_cast<int>(roots_.size())) {
        t.owner_.rootAt_ = static_cast<std::uint32_t>(roots_.size());
        roots_.push_back(&t);
        return;
    }
    roots_.insert(roots_.begin() + index, &t);
    for (size_t i = index; i < roots_.size(); ++i)
        roots_[i]->owner_.rootAt_ = static_cast<std::uint32_t>(i);
}

void Scene::closeUpRoots() const {
    size_t kept = 0;
    for (size_t i = 0; i < roots_.size(); ++i) {
        Transform* r = roots_[i];
        if (!r) continue;
        if (kept != i) {
            r->owner_.rootAt_ = static_cast<std::uint32_t>(kept);
            roots_[kept] = r;
        }
        ++kept;
    }
    roots_.resize(kept);
    rootHoles_ = 0;
}

void Scene::freeTree(SceneObject& root) {
    Scratch scratch(*this);
    std::vector<SceneObject*>& tree = *scratch;
    // A reusable instance freed whole and still as its template made it: its record lists the
    // objects and their components, so the passes below read no object's child or component
    // list. Known without a walk when nothing changed its tree since it was built or handed
    // out (so destroy() marked exactly its objects).
    PooledInstance* whole = nullptr;
    bool intact = false;
    if (root.pooled_ && !tearingDown_) {
        intact = root.pooled_->intact(root);
        if (intact || SameTree(*root.pooled_, root)) whole = root.pooled_;
    }
    // Every change to the tree's objects or components gives its root a new structure version,
    // so an unchanged one after the callbacks below says the tree is still the template's.
    const unsigned long long structureSeen = root.structure_;
    if (whole) {
        // The passes below read every component's first line (its flags; a mesh's draw-list
        // place): ask for them all at once.
        for (const Component* c : whole->components) __builtin_prefetch(c);
        // Changed and put back as the template made it: destroy() may not have marked them all.
        for (const PooledInstance::Slot& s : whole->slots) {
            if (!intact) s.object->destroyPending_ = true;
            tree.push_back(s.object);
        }
    } else {
        // An object put under the tree after destroy() marked it goes with the tree, told so
        // like the rest.
        root.forEachInTree([&](SceneObject& o) {
            o.destroyPending_ = true;
            tree.push_back(&o);
        });
    }
    // Every component of the tree, object by object in attach order. An object given a
    // component by a callback of these passes has its own list read.
    auto eachComponent = [&](auto&& f) {
        for (size_t i = 0; i < tree.size(); ++i) {
            SceneObject& o = *tree[i];
            if (whole) {
                const PoolShape::Node& n = whole->shape->nodes[i];
                if (root.structure_ == structureSeen || o.components_.size() == n.partCount) {
                    for (std::uint32_t k = n.firstPart; k < n.firstPart + n.partCount; ++k)
                        f(*whole->components[k]);
                    continue;
                }
            }
            for (auto& c : o.components_) f(*c);
        }
    };
    // Detach from the hierarchy first so callbacks see the object leaving.
    if (intact) {
        // Every object is marked, and a component's activity is always its object's as last
        // refreshed, so what is left of refreshActive() is the OnDisable of the live ones.
        eachComponent([&](Component& c) {
            if (!c.created_ || !c.live_) return;
            c.live_ = false;
            if (c.script_) scriptStateChanged(static_cast<Script&>(c));
            invoke(c, "OnDisable", [&] { c.OnDisable(); });
        });
    } else {
        eachComponent([](Component& c) { c.refreshActive(); });  // destroyPending: goes down
    }
    eachComponent([](Component& c) {
        if (c.created_) c.OnDestroyed();
    });
    eachComponent([&](Component& c) {
        if (c.script_) removeScript(static_cast<Script&>(c));
    });
    // The callbacks above may have moved objects in or out of the tree (which gives its root a
    // new structure version). One of the tree's moved elsewhere still goes, having been told
    // so: it leaves its new place first. One put under the tree's was never told it goes: it
    // leaves for the scene's roots, keeping its pose, and is destroyed in its turn, in this
    // frame's flush (at a tear-down, by its next pass over the roots). Left where they were,
    // either would keep a pointer to freed memory.
    if (root.structure_ != structureSeen) {
        for (SceneObject* o : tree) o->freeing_ = true;
        for (SceneObject* o : tree) {
            Transform& ot = o->transform_;
            if (o != &root && !(ot.parent_ && ot.parent_->owner_.freeing_)) {
                if (ot.parent_) {
                    std::erase(ot.parent_->children_, &ot);
                    ot.parent_->owner_.touchShape();
                    ot.parent_ = nullptr;
                } else {
                    removeRoot(ot);
                }
            }
            for (size_t k = 0; k < ot.children_.size();) {
                SceneObject& late = ot.children_[k]->owner_;
                if (late.freeing_) {
                    ++k;
                    continue;
                }
                late.transform_.setParent(nullptr, true);
                if (!tearingDown_) destroy(late);
            }
        }
        for (SceneObject* o : tree) o->freeing_ = false;
    }
    Transform& t = root.transform();
    if (t.parent()) {
        std::erase(t.parent()->children_, &t);
        t.parent()->owner_.touchShape();
    } else
        removeRoot(t);
    // Reusable template instances in the tree (pre-order: an instance is a run of the list)
    // go back to the pool; the rest is freed.
    for (size_t i = 0; i < tree.size(); ++i) {
        SceneObject* o = tree[i];
        if (!o->pooled_) continue;
        const size_t size = o->pooled_->slots.size();
        if (park(*o, whole && i == 0 && root.structure_ == structureSeen))
            for (size_t k = i; k < i + size; ++k) tree[k] = nullptr;
        else
            continue;
        i += size - 1;
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it)
        if (*it) objects_.take((*it)->id());  // the object goes with the returned owner
}

void Scene::flushDestroyed() {
    while (!pendingDestroy_.empty()) {
        // Swapped, not moved: both lists keep their capacity from frame to frame.
        destroyBatch_.swap(pendingDestroy_);
        // An id already freed with a destroyed ancestor is no longer found.
        for (unsigned long long id : destroyBatch_)
            if (SceneObject* o = findById(id)) freeTree(*o);
        destroyBatch_.clear();
    }
    // The destroyed scripts' places close up once a list is a quarter holes: a pass skips a
    // hole for the price of reading it, and closing up moves the scripts behind the first
    // hole, so it is done seldom enough to cost each destroyed script a few moves.
    if (updates_.holes * 4 >= updates_.slots.size()) closeUpUpdates();
    if (fixedUpdates_.holes * 4 >= fixedUpdates_.slots.size())
        closeUp(fixedUpdates_, &Script::fixedAt_);
    if (rootHoles_ && rootHoles_ * 4 >= roots_.size()) closeUpRoots();
}

void Scene::applicationQuit() {
    // Every live script, in birth order, as the frame's passes go; scripts made by these
    // callbacks are not called.
    std::vector<Script*> live;
    objects_.forEach([&](const SceneObject& o) {
        for (const auto& c : o.components_)
            if (c->script_ && c->live_) live.push_back(static_cast<Script*>(c.get()));
    });
    std::sort(live.begin(), live.end(),
              [](const Script* a, const Script* b) { return a->order_ < b->order_; });
    for (Script* s : live)
        if (s->live_) invoke(*s, "OnApplicationQuit", [s] { s->OnApplicationQuit(); });
}

void Scene::tearDown() {
    tearingDown_ = true;
    // Again while the callbacks leave new roots (a few rounds at most: one whose callbacks
    // make an object at every tear-down has it freed with the scene, untold).
    for (int round = 0; round < 4 && !this->roots().empty(); ++round) {
        std::vector<Transform*> roots = this->roots();
        for (Transform* r : roots) {
            r->object().forEachInTree([](SceneObject& o) { o.destroyPending_ = true; });
            freeTree(r->object());
        }
    }
    for (ScriptList* list : {&waitingForStart_, &updates_, &fixedUpdates_}) {
        list->slots.clear();
        list->due.clear();
        list->holes = 0;
        list->firstHole = SIZE_MAX;
    }
    gates_.clear();  // their sleepers are gone
    gatedSleepers_ = 0;
    gatedHigh_ = 0;
    waits_.clear();
    timedDestroys_.clear();
    freeTimed_ = kNoTimed;
    countdowns_.clear();
    pendingDestroy_.clear();
    pool_->clear();
    tearingDown_ = false;
}

}  // namespace engine
