/*
 * Reads project.json into a Project: layer names, scene list, collision matrix, reference
 * resolution and fonts. A layer's index in the list is also its bit in the masks, so the layers
 * are read and counted first, and the matrix, which is written in names, is turned into bits
 * afterwards. The lookups at the end translate between names, indices and masks.
 */
#include "engine/content/project.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <stdexcept>

#include "engine/content/assets.h"

namespace engine {

namespace {

// "collisionMatrix": {"Zone": ["Default", "AliveUnit"], ...}: a row lists every layer its layer
// meets; a layer without a row meets every layer. A pair meets only when neither row leaves the
// other out, so a single row is enough to keep a layer away from the rest. Two rows that
// disagree about their pair are an error: the matrix is symmetric, as in the editor.
void ReadCollisionMatrix(const Json& m, const std::string& where, Project& p) {
    const std::string what = where + ": \"collisionMatrix\"";
    if (!m.is_object())
        throw ContentError(what + " must map layer names to the lists of layers they meet");
    const int n = static_cast<int>(p.layers_.size());
    // A layer without a row keeps all bits set, so it never rules out a pair by itself. Indexing
    // and shifting by layer stay in range because Load has already limited the list to 32 names.
    std::array<unsigned, 32> allowed;
    allowed.fill(~0u);
    // Tells a layer with no row from one that lists every layer; only two written rows can
    // disagree.
    std::array<bool, 32> hasRow{};
    for (auto it = m.begin(); it != m.end(); ++it) {
        const int row = p.layer(it.key());
        if (row < 0)
            throw ContentError(what + ": row '" + it.key() +
                               "' is not a layer of \"layers\"; add it there or fix the name");
        if (!it.value().is_array())
            throw ContentError(what + ": row '" + it.key() +
                               "' must be an array of the layer names it meets");
        unsigned mask = 0;
        for (auto& l : it.value()) {
            const int col = l.is_string() ? p.layer(l.get<std::string>()) : -1;
            if (col < 0)
                throw ContentError(what + ": row '" + it.key() + "' names " + l.dump() +
                                   ", which is not a layer of \"layers\"");
            // With Default, Zone and AliveUnit at 0, 1 and 2, the row "Zone": ["Default",
            // "AliveUnit"] gives 1 + 4 = 5. Bit 1 is missing, so Zone does not meet itself.
            mask |= 1u << col;
        }
        allowed[row] = mask;
        hasRow[row] = true;
    }
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            const bool ab = (allowed[a] >> b) & 1u, ba = (allowed[b] >> a) & 1u;
            if (hasRow[a] && hasRow[b] && ab != ba) {
                const std::string& lists = p.layerName(ab ? a : b);
                const std::string& omits = p.layerName(ab ? b : a);
                throw ContentError(what + ": row '" + lists + "' lists '" + omits + "' but row '" +
                                   omits + "' does not list '" + lists +
                                   "'; the matrix is symmetric: name the pair on both rows or "
                                   "on neither");
            }
        }
    // Keeps a pair only if both sides allow it, which makes meets_ symmetric. If Zone at index 1
    // has the mask 5 and layer 3 has no row, Zone lacks bit 3, so layer 3 loses bit 1 as well.
    for (int a = 0; a < 32; ++a) {
        unsigned row = 0;
        for (int b = 0; b < 32; ++b)
            if (((allowed[a] >> b) & 1u) && ((allowed[b] >> a) & 1u)) row |= 1u << b;
        p.meets_[a] = row;
    }
}

}  // namespace

Project Project::Load(const std::string& contentFolder) {
    const std::filesystem::path contentDir(contentFolder);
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
    // Masks hold one bit per layer in an unsigned value, and the matrix arrays have 32 places,
    // hence the limit.
    if (p.layers_.empty() || p.layers_.size() > 32)
        throw ContentError(where + ": \"layers\" must hold 1 to 32 names");
    if (!j.contains("scenes") || !j["scenes"].is_array() || j["scenes"].empty())
        throw ContentError(where +
                           ": \"scenes\" must list the build's scenes, the boot scene first");
    for (auto& s : j["scenes"]) {
        if (!s.is_string()) throw ContentError(where + ": every scene name must be a string");
        p.scenes_.push_back(s.get<std::string>());
    }
    if (j.contains("collisionMatrix")) ReadCollisionMatrix(j["collisionMatrix"], where, p);
    // This member and the fonts are optional; leaving one out keeps the value Project starts with.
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

// Gives the index of the first match, or -1, which callers must check before they shift or index
// by it.
int Project::layer(const std::string& name) const {
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& Project::layerName(int index) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string unknown = "?";
    if (index < 0 || index >= static_cast<int>(layers_.size())) return unknown;
    return layers_[index];
}

// Names at indices 0 and 2 give 1 + 4 = 5, and an empty list gives 0. An unknown name throws, so a
// misspelt layer cannot silently drop out of the mask.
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
