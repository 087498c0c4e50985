#pragma once
// Template objects: an object tree described in content/templates/<id>.json, cloned into a
// scene as many times as needed. References inside a template point to the clone's own parts.
#include "engine/content/asset.h"
#include "engine/content/fields.h"

namespace engine {

class Template : public Asset {
public:
    explicit Template(Json&& root);
    ~Template() override;
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;
    // The root object's description (the file's "root" member, format in docs/content.md).
    const Json& description() const { return *root_; }
    // Unique for every template made in the process: a template replaced under its id may
    // come back at the old one's address, so pools key by this, not by the address.
    unsigned long long serial() const { return serial_; }

private:
    static unsigned long long NextSerial() {
        static unsigned long long next = 0;
        return ++next;
    }
    Json* root_;  // owned; a pointer so that this header needs no JSON library
    unsigned long long serial_;
};

}  // namespace engine
