/*
 * Turns a type and an id into a loaded asset. A request tries the cache, then finds the registered
 * kind, builds the file path from it and runs the kind's loader, whose result the cache owns from
 * then on. Loaders get the store itself and may ask it for further assets, so loads nest and
 * loading_ works as the stack of those in progress. A kind has to be registered before an uncached
 * asset of it is requested.
 */
#include "engine/content/assets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

Json ReadJsonFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError("content: cannot open '" + file + "'");
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return Json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw ContentError("content: '" + file + "' is not valid JSON: " + e.what());
    }
}

// With root "content", folder "records" and extension ".json", the id "monsters/Vuvov" gives
// content/records/monsters/Vuvov.json. The extension is appended, not replaced, so an id "a.b"
// becomes a.b.json.
std::string Assets::fileOf(const Kind& k, const std::string& id) const {
    return (std::filesystem::path(root_) / k.folder / (id + k.extension)).string();
}

Asset* Assets::cached(std::type_index type, std::string_view id) const {
    auto it = cache_.find(KeyView(type, id));
    return it == cache_.end() ? nullptr : it->second.get();
}

Asset* Assets::load(std::type_index type, const std::string& id) {
    if (Asset* a = cached(type, id)) return a;
    auto key = std::make_pair(type, id);
    auto k = kinds_.find(type);
    if (k == kinds_.end())
        throw ContentError("content: asset '" + id + "': no loader for its kind");
    // If A's loader asks for B and B's loader asks for A, A is not cached yet but its key is still
    // on the stack, so the inner request throws here.
    if (std::find(loading_.begin(), loading_.end(), key) != loading_.end())
        throw ContentError("content: asset '" + id + "' refers back to itself");
    const auto file = fileOf(k->second, id);
    if (!std::filesystem::exists(file))
        throw ContentError("content: asset '" + id + "' not found (expected " + file + ")");
    loading_.push_back(key);
    std::unique_ptr<Asset> a;
    try {
        a = k->second.loader(file, id, *this);
    } catch (...) {
        // Without this pop, a second attempt after a failed load would be reported as a cycle.
        loading_.pop_back();
        throw;
    }
    loading_.pop_back();
    // The id is set after the loader has returned, so id() is still empty while the loader runs. A
    // failed load caches nothing and is tried again at the next request.
    a->id_ = id;
    Asset* raw = a.get();
    cache_[key] = std::move(a);
    return raw;
}

bool Assets::existsOfType(const std::type_info& type, const std::string& id) const {
    auto k = kinds_.find(std::type_index(type));
    return k != kinds_.end() && std::filesystem::exists(fileOf(k->second, id));
}

void Assets::registerRecordKind(const std::type_info& type, std::string typeName,
                                const FieldListBase& fields,
                                void* (*create)(std::unique_ptr<Asset>& out)) {
    kinds_[std::type_index(type)] =
        Kind{"records", ".json",
             [typeName, &fields, create](const std::string& file, const std::string& id,
                                         Assets& assets) {
                 Json j = ReadJsonFile(file);
                 std::string where = "content: record '" + id + "'";
                 if (!j.is_object() || !j.contains("type") || j["type"] != typeName)
                     throw ContentError(where + " (" + file + "): expected \"type\": \"" +
                                        typeName + "\"");
                 std::unique_ptr<Asset> rec;
                 // The record's own address, which may differ from the Asset pointer in rec when
                 // the type has several bases; the field list's member pointers apply to this one.
                 void* record = create(rec);
                 // ReadRecord would otherwise meet "type" as a member to look up in the field
                 // list.
                 j.erase("type");
                 RecordLoadContext ctx(assets, where);
                 ReadRecord(j, record, fields, ctx);
                 return rec;
             }};
}

std::vector<std::string> Assets::listKind(std::type_index type) const {
    std::vector<std::string> out;
    auto k = kinds_.find(type);
    if (k == kinds_.end()) return out;
    const auto dir = std::filesystem::path(root_) / k->second.folder;
    if (!std::filesystem::exists(dir)) return out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        // extension() gives the last extension with its dot, so a kind has to be registered in
        // that form to be listed.
        if (!e.is_regular_file() || e.path().extension() != k->second.extension) continue;
        auto rel = std::filesystem::relative(e.path(), dir);
        rel.replace_extension();
        out.push_back(rel.generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
