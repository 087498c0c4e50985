#pragma once
// Template objects: an object tree described in content/templates/<id>.json, cloned into a
// scene as many times as needed. References inside a template point to the clone's own parts.
#include "engine/content/asset.h"
#include "engine/content/fields.h"

namespace engine {

class Template : public Asset {
public:
    explicit Template(Json root) : root_(std::move(root)) {}
    // The root object's description (the file's "root" member, format in docs/content.md).
    const Json& description() const { return root_; }

private:
    Json root_;
};

}  // namespace engine
