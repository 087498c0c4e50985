#pragma once
// Base of everything attached to a scene object: engine components (colliders, cameras,
// animators, widgets) and the game's scene scripts.
#include <cstddef>
#include <string>

#include "engine/core/block_pool.h"

namespace engine {

class Engine;
class Scene;
class SceneObject;
class Transform;

// Each component type's instances lie side by side (see block_pool.h).
class Component : public FromBlocks {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;
    // The registered type name ("BaseTagMB", "BoxCollider"), as content files write it.
    const std::string& typeName() const { return *typeName_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled, and its object active in the hierarchy: the state in which it gets callbacks
    // and takes part in world services. Kept with the component, so that per-frame checks
    // need not read its object.
    bool isActiveAndEnabled() const { return activeAndEnabled_; }

    // True when all of the component's state is its fields plus what OnCreate and OnEnable
    // rebuild. An object tree made from a template in which every component says so is kept
    // when destroyed and handed out again by the next instantiate of that template (its fields
    // put back as the template set them, then OnCreate and OnEnable as for a new one): effects
    // made and destroyed many times a second cost no allocation.
    virtual bool reusable() const { return false; }

protected:
    // Called once, when the component and its whole object tree exist and content fields are
    // set (also for inactive objects).
    virtual void OnCreate() {}
    // Called when the component becomes active-and-enabled, and when it stops being so.
    // World services are joined and left here.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // Called once before the component is freed (deferred destroy or scene tear-down).
    virtual void OnDestroyed() {}

private:
    friend class SceneObject;
    friend class Scene;
    friend class ComponentRegistry;
    void refreshActive();
    SceneObject* object_ = nullptr;
    const std::string* typeName_ = nullptr;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;  // enabled_ and the object's activeInHierarchy()
    bool live_ = false;     // OnEnable has run and OnDisable has not
    bool created_ = false;  // OnCreate has run
    bool script_ = false;   // a Script, told once when attached
};

}  // namespace engine
