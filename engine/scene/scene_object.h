#pragma once
// A scene object: a named node of the scene tree with a tag, a layer, an active flag, a
// transform and attached components. The scene owns every object; everything else points.
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/script.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;
struct PooledInstance;

// Scene objects lie side by side (see block_pool.h), each on a cache line of its own start:
// what handing out, destroying and activity checks read is its first line, its transform's
// world values the next.
class alignas(64) SceneObject : public FromBlocks {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    Scene& scene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    // Unique within the engine's lifetime; weak handles (tweens, wait routines) hold it.
    unsigned long long id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) {
        name_ = std::move(n);
        renamed_ = true;
    }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) {
        tag_ = std::move(t);
        renamed_ = true;
    }
    bool compareTag(const std::string& t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int layer) {
        if (layer == layer_) return;
        layer_ = layer;
        if (layerHook_) layerHook_(*this);
    }
    // Layer by name from the content's layer table; throws std::invalid_argument if unknown.
    void setLayer(const std::string& layerName);
    const std::string& layerName() const;
    // Called with the object after each change of its layer by setLayer (not when it is set to
    // the layer it has): the physics world hears of a layer change this way, so that its step
    // need not read every collider's object for it. One hook per process; nullptr removes it.
    using LayerHook = void (*)(SceneObject&);
    static void SetLayerHook(LayerHook hook) { layerHook_ = hook; }

    bool activeSelf() const { return active_; }
    // Active, and every ancestor too (kept up to date by setActive and reparenting).
    bool activeInHierarchy() const { return activeInTree_; }
    void setActive(bool on);

    // Marked for destruction at the end of the frame (with its descendants).
    bool destroyPending() const { return destroyPending_; }

    // Changes whenever the shape of the tree at or below this object changes: a child added,
    // removed or reordered, an object activated or deactivated, a component attached, a
    // destroy asked for. Values never repeat; the UI compares them to pass over widget trees
    // that did not change.
    unsigned long long shapeVersion() const { return shape_; }
    // The same for changes of the tree's objects and components only (added, removed,
    // reordered): activations and destroys asked for leave it.
    unsigned long long structureVersion() const { return structure_; }
    // While the object is a root: a number that grows with its place among the scene's roots
    // (not its index: numbers may be skipped), so that roots compare in scene order.
    std::uint32_t rootOrder() const { return rootAt_; }

    // Components, in the order they were attached.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    // Attaches an already built component (content loading).
    Component& attach(std::unique_ptr<Component> c, const std::string* typeName);

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // First T on this object or below it, pre-order; active objects only unless asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false);
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false);
    // Nearest T on this object or its ancestors (this object first).
    template <class T>
    T* getComponentInParent();

    // Pre-order walk of this object and its descendants.
    template <class F>
    void forEachInTree(F&& f, bool includeInactive = true);

private:
    friend class Scene;
    friend class Transform;
    // After a change of activity or parent at this object: brings activeInHierarchy() of the
    // subtree up to date, then lets every component of it join or leave (OnEnable, OnDisable).
    void propagateActive();
    // activeInHierarchy() from the parent's, and the components' isActiveAndEnabled();
    // descendants follow where it changed. No callbacks.
    void refreshActiveInTree();
    void refreshComponentsInTree();
    // A new shape version for this object and each of its ancestors.
    // `structural`: objects or components were added, taken away or reordered (not an
    // activation or a destroy asked for), which also gives a new structure version.
    void touchShape(bool structural = true);
    // A parked object's id stops being alive (the pool keeps the id, so that parking reads
    // nothing of the object); a reused one gets a new id (never an old one), so references to
    // its earlier use read null. A retired id is never alive again, so freeing a parked object
    // later marks nothing.
    static void retireId(unsigned long long id);
    void renewId();
    // The id the next object made or renewed gets; those after it follow one by one.
    static unsigned long long NextId();

    static inline LayerHook layerHook_ = nullptr;
    // The first line: what a hand-out, a destroy and a give-back read of every object.
    Scene* scene_;
    unsigned long long id_;
    int layer_ = 0;
    std::uint32_t rootAt_ = 0;  // its place in the scene's roots while it is a root
    bool active_ = true;
    bool activeInTree_ = true;  // active_ and the parent's activeInTree_
    bool destroyPending_ = false;
    bool born_ = false;
    // Named or tagged since its pool last put its template's name and tag back: an effect
    // handed out again reads its strings only then.
    bool renamed_ = false;
    bool freeing_ = false;  // in the tree Scene::freeTree is freeing, while it checks it
    // The root of a reusable template instance: its record in the scene's pool.
    PooledInstance* pooled_ = nullptr;
    unsigned long long shape_ = 0;
    unsigned long long structure_ = 0;  // see structureVersion()
    alignas(64) Transform transform_;  // from the second line on
    std::string name_;
    std::string tag_ = "Untagged";
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- template definitions ----

const std::string& RegisteredTypeName(const std::type_info& type);

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    Script::NoteCallbacks(*c);
    T& ref = *c;
    attach(std::move(c), &RegisteredTypeName(typeid(T)));
    return ref;
}

template <class T>
T* SceneObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class F>
void SceneObject::forEachInTree(F&& f, bool includeInactive) {
    if (!includeInactive && !active_) return;
    f(*this);
    for (Transform* ch : transform_.children()) ch->object().forEachInTree(f, includeInactive);
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    T* found = nullptr;
    struct Walk {
        static T* go(SceneObject& o, bool inc) {
            if (!inc && !o.activeSelf()) return nullptr;
            if (T* t = o.getComponent<T>()) return t;
            for (Transform* ch : o.transform().children())
                if (T* t = go(ch->object(), inc)) return t;
            return nullptr;
        }
    };
    found = Walk::go(*this, includeInactive);
    return found;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    forEachInTree(
        [&](SceneObject& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
        },
        includeInactive);
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->object().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
