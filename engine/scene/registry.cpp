#include "engine/scene/registry.h"

#include <cxxabi.h>

#include <cstdlib>

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry r;
    return r;
}

const std::string& ComponentRegistry::nameOf(const std::type_info& t) {
    auto it = byType_.find(std::type_index(t));
    if (it != byType_.end()) return it->second;
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && d ? d : t.name();
    std::free(d);
    auto pos = name.rfind("::");
    if (pos != std::string::npos) name = name.substr(pos + 2);
    return byType_.emplace(std::type_index(t), name).first->second;
}

}  // namespace engine
