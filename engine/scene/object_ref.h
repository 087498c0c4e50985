#pragma once
// A reference to a scene object, its transform or one of its components that knows when the
// object is gone: it holds the object's id (unique for the process's lifetime) and reads null
// once the object has been freed (at the end of the frame it was destroyed in, or when its scene
// is torn down). Data that outlives an object it points at (entity components, lists of
// targets) holds these instead of raw pointers.
//
//   engine::ObjectRef<engine::SceneObject> target = &enemy;
//   if (engine::SceneObject* o = target.get()) o->transform().setPosition(p);
//
// Until the end of the destroying frame the object is still there (destroyPending() tells),
// exactly as for a direct lookup by id. Components are never removed from a living object, so
// the component's address is valid for as long as its object is.
#include <cstddef>

namespace engine {

// True while the object with this id exists (created and not yet freed). 0 is never an id.
bool IsObjectAlive(unsigned long long objectId);

template <class T>
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    // Implicit, so fields are set as pointers were: `c.TargetObject = &object;`.
    ObjectRef(T* target) : ptr_(target), id_(target ? IdOf(*target) : 0) {}
    ObjectRef(T& target) : ObjectRef(&target) {}

    // The target, or null when none was set or its object has been freed.
    T* get() const { return ptr_ && IsObjectAlive(id_) ? ptr_ : nullptr; }
    // Reads as the pointer get() gives, so a reference is tested and passed on like one; the
    // lookup is made at every use, never cached.
    operator T*() const { return get(); }
    // Precondition: get() is not null (a freed target would be dereferenced).
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    // The referenced object's id (0 when none was set); kept after the object is freed.
    unsigned long long id() const { return id_; }
    void reset() { *this = ObjectRef(); }

private:
    // A scene object is its own object; transforms and components belong to one.
    template <class U>
    static unsigned long long IdOf(const U& target) {
        if constexpr (requires { target.id(); })
            return target.id();
        else
            return target.object().id();
    }
    T* ptr_ = nullptr;
    unsigned long long id_ = 0;
};

}  // namespace engine
