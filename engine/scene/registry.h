#pragma once
// Component types by name, so that content files can attach them: engine components and the
// game's scene scripts register once at start-up (process-wide).
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/content/fields.h"
#include "engine/scene/script.h"

namespace engine {

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::unique_ptr<Component> (*create)() = nullptr;
        // The editor fields (null when the type has none), and the component as the record they
        // describe.
        const FieldListBase* fields = nullptr;
        void* (*record)(Component& c) = nullptr;
        // Sets the fields a JSON object names (content error on unknown ones).
        void readFields(Component& c, const Json& j, LoadContext& ctx) const;
        Json writeFields(const Component& c) const;
        // Copies every editor field of `from` (same type) into `to`: a pooled instance gets
        // back the values its template gave it.
        void copyFields(Component& to, const Component& from) const;
    };

    static ComponentRegistry& Global();

    template <class T>
    void add(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>);
        Entry e;
        e.name = name;
        e.create = []() -> std::unique_ptr<Component> {
            auto c = std::make_unique<T>();
            Script::NoteCallbacks(*c);
            return c;
        };
        if constexpr (HasFields<T>::value) e.fields = &FieldList<T>::Get();
        e.record = [](Component& c) -> void* { return &static_cast<T&>(c); };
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
