#include "engine/content/project.h"

#include <stdexcept>

#include "engine/content/assets.h"

namespace engine {

Project Project::Load(const std::filesystem::path& contentDir) {
    const auto file = contentDir / "project.json";
    Json j = ReadJsonFile(file);
    const std::string where = "content: " + file.string();
    Project p;
    if (!j.is_object()) throw ContentError(where + ": expected a JSON object");
    if (!j.contains("layers") || !j["layers"].is_array())
        throw ContentError(where + ": \"layers\" must be an array of layer names");
    for (auto& l : j["layers"]) {
        if (!l.is_string()) throw ContentError(where + ": every layer name must be a string");
        p.layers_.push_back(l.get<std::string>());
    }
    if (p.layers_.empty() || p.layers_.size() > 32)
        throw ContentError(where + ": \"layers\" must hold 1 to 32 names");
    if (!j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty())
        throw ContentError(where +
                           ": \"scenes\" must list the build's scenes, the boot scene first");
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) throw ContentError(where + ": every scene name must be a string");
        p.scenes_.push_back(s.get<std::string>());
    }
    if (j.contains("referenceResolution")) {
        auto& r = j["referenceResolution"];
        if (!r.is_array() || r.size() != 2 || !r[0].is_number_integer() ||
            !r[1].is_number_integer())
            throw ContentError(where + ": \"referenceResolution\" must be [width, height]");
        p.referenceWidth = r[0];
        p.referenceHeight = r[1];
    }
    if (j.contains("font")) p.font = j["font"].get<std::string>();
    if (j.contains("boldFont")) p.boldFont = j["boldFont"].get<std::string>();
    return p;
}

int Project::layer(const std::string& name) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& Project::layerName(int index) const {
    static const std::string unknown = "?";
    if (index < 0 || index >= static_cast<int>(layers_.size())) return unknown;
    return layers_[index];
}

unsigned Project::layerMask(std::initializer_list<std::string> names) const {
    unsigned mask = 0;
    for (auto& n : names) {
        int l = layer(n);
        if (l < 0) throw std::invalid_argument("layer '" + n + "' is not in content/project.json");
        mask |= 1u << l;
    }
    return mask;
}

}  // namespace engine
