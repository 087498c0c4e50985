#pragma once
// Component types by name, so that content files can attach them: engine components and the
// game's scene scripts register once at start-up (process-wide).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/content/fields.h"

namespace engine {

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::function<std::unique_ptr<Component>()> create;
        // Sets the fields a JSON object names (content error on unknown ones).
        std::function<void(Component&, const Json&, LoadContext&)> readFields;
        std::function<Json(const Component&)> writeFields;
        // Copies every editor field of `from` (same type) into `to`: a pooled instance gets
        // back the values its template gave it.
        std::function<void(Component& to, const Component& from)> copyFields;
    };

    static ComponentRegistry& Global();

    template <class T>
    void add(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>);
        Entry e;
        e.name = name;
        e.create = [] { return std::make_unique<T>(); };
        e.readFields = [](Component& c, const Json& j, LoadContext& ctx) {
            if constexpr (HasFields<T>::value) {
                ReadFields(j, static_cast<T&>(c), ctx);
            } else if (!j.empty()) {
                throw ContentError(ctx.where() + ": this component has no editor fields");
            }
        };
        e.writeFields = [](const Component& c) {
            if constexpr (HasFields<T>::value)
                return WriteFields(static_cast<const T&>(c));
            else
                return Json::object();
        };
        e.copyFields = [](Component& to, const Component& from) {
            if constexpr (HasFields<T>::value)
                for (auto& f : FieldList<T>::Get().fields())
                    if (f.assign && f.address)
                        f.assign(static_cast<T&>(to), f.address(static_cast<const T&>(from)));
        };
        byName_[name] = e;
        byType_[std::type_index(typeid(T))] = name;
    }
    const Entry* find(const std::string& name) const {
        auto it = byName_.find(name);
        return it == byName_.end() ? nullptr : &it->second;
    }
    // The registered name of a type, or its demangled C++ name when it was never registered.
    const std::string& nameOf(const std::type_info& t);

private:
    std::map<std::string, Entry> byName_;
    std::map<std::type_index, std::string> byType_;
};

}  // namespace engine
