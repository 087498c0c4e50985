#pragma once
// Destroys its object a number of seconds of game time after the object is created: effects
// that end themselves.
#include "engine/content/fields.h"
#include "engine/scene/component.h"

namespace engine {

class AutoDestroy : public Component {
public:
    float lifetime = 1.0f;  // seconds of scaled time
    static void Fields(FieldList<AutoDestroy>& f) { f("lifetime", &AutoDestroy::lifetime); }
    bool reusable() const override { return true; }

protected:
    void OnCreate() override;
};

}  // namespace engine
