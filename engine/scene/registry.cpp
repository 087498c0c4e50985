/*
 * Moves component data between JSON and objects through a type's field list, and names types. An
 * entry's record() gives the address that the field accessors work on. Its cast is unchecked, so
 * the component must be of the entry's own type.
 */
#include "engine/scene/registry.h"

#include <cxxabi.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/content/load_context.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::Entry::readFields(Component& c, const Json& j, LoadContext& ctx) const {
    if (fields) {
        ReadRecord(j, record(c), *fields, ctx);
    } else if (!j.empty()) {
        throw ContentError(ctx.where() + ": this component has no editor fields");
    }
}

Json ComponentRegistry::Entry::writeFields(const Component& c) const {
    if (!fields) return Json::object();
    return WriteRecord(record(const_cast<Component&>(c)), *fields);
}

void ComponentRegistry::Entry::copyFields(Component& to, const Component& from) const {
    if (!fields) return;
    void* target = record(to);
    void* source = record(const_cast<Component&>(from));
    // A field lacking an assigner or an address is skipped, so the target keeps its own value
    // there.
    for (auto& f : fields->fields())
        if (f.assign && f.address) f.assign(f.address(target, f), f.address(source, f));
}

const std::string& ComponentRegistry::nameOf(const std::type_info& t) {
    auto it = byType_.find(std::type_index(t));
    if (it != byType_.end()) return it->second;
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && d ? d : t.name();
    // The demangled buffer is malloc'ed; free() also accepts the null of a failure.
    std::free(d);
    auto pos = name.rfind("::");
    if (pos != std::string::npos) name = name.substr(pos + 2);
    // Kept for the next call; map nodes stay put, so the returned reference survives later
    // inserts.
    return byType_.emplace(std::type_index(t), name).first->second;
}

}  // namespace engine
