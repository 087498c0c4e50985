#pragma once
// The asset store: every asset loaded once, by type and id, from the content folder, and kept
// for the engine's lifetime. Kinds register a loader: the folder and file extension below the
// content folder and a function that builds the asset from its file.
//
//   assets.registerKind<Sprite>("sprites", ".png", loadSprite);
//   assets.registerRecord<GetMonster>("GetMonster");   // content/records/<id>.json
//   GetMonster* m = assets.get<GetMonster>("MonsterCatalogue");
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/content/fields.h"
#include "engine/content/load_context.h"
#include "engine/core/function.h"

namespace engine {

class Assets {
public:
    // `file` is the asset's path: the content folder, the kind's folder, the id and extension.
    using Loader = UniqueFunction<std::unique_ptr<Asset>(const std::string& file,
                                                         const std::string& id, Assets& assets)>;

    explicit Assets(std::string contentDir) : root_(std::move(contentDir)) {}
    const std::string& contentDir() const { return root_; }

    template <class T>
    void registerKind(std::string folder, std::string extension, Loader loader) {
        kinds_[std::type_index(typeid(T))] =
            Kind{std::move(folder), std::move(extension), std::move(loader)};
    }

    // Asset records: JSON files in content/records/ whose "type" member names the record type
    // and whose other members are its fields.
    template <class T>
    void registerRecord(std::string typeName) {
        registerRecordKind(typeid(T), std::move(typeName), FieldList<T>::Get(),
                           [](std::unique_ptr<Asset>& out) -> void* {
                               auto* record = new T();
                               out.reset(record);
                               return record;
                           });
    }

    // The asset, loaded on first use; throws ContentError naming the id and file when it is
    // missing or broken.
    template <class T>
    T* get(const std::string& id) {
        Asset* a = load(std::type_index(typeid(T)), id);
        T* t = dynamic_cast<T*>(a);
        if (!t) throw ContentError("content: asset '" + id + "' is not of the expected kind");
        return t;
    }
    // nullptr instead of an error when the file does not exist (errors in a present file still
    // throw).
    template <class T>
    T* find(const std::string& id) {
        if (Asset* a = cached(std::type_index(typeid(T)), id)) return dynamic_cast<T*>(a);
        if (!exists<T>(id)) return nullptr;
        return get<T>(id);
    }
    template <class T>
    bool exists(const std::string& id) const {
        return existsOfType(typeid(T), id);
    }
    // The same by type, for readers that know the asset type only at run time (field lists).
    bool existsOfType(const std::type_info& type, const std::string& id) const;
    Asset* getOfType(const std::type_info& type, const std::string& id) {
        return load(std::type_index(type), id);
    }
    // Every id of a kind present in the content folder, sorted.
    template <class T>
    std::vector<std::string> list() const {
        return listKind(std::type_index(typeid(T)));
    }

    // Places an asset built in code (tests, generated assets) under an id.
    template <class T>
    T& put(const std::string& id, std::unique_ptr<T> asset) {
        T& ref = *asset;
        asset->id_ = id;
        cache_[{std::type_index(typeid(T)), id}] = std::move(asset);
        return ref;
    }

private:
    struct Kind {
        std::string folder, extension;
        Loader loader;
    };
    Asset* load(std::type_index type, const std::string& id);
    // `create` makes an empty record, owned by `out`, and gives the record itself.
    void registerRecordKind(const std::type_info& type, std::string typeName,
                            const FieldListBase& fields,
                            void* (*create)(std::unique_ptr<Asset>& out));
    std::string fileOf(const Kind& k, const std::string& id) const;
    std::vector<std::string> listKind(std::type_index type) const;
    // An asset already loaded, found without making a key (a hit effect asks at every hit).
    Asset* cached(std::type_index type, std::string_view id) const;

    using Key = std::pair<std::type_index, std::string>;
    using KeyView = std::pair<std::type_index, std::string_view>;
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            if (a.first != b.first) return a.first < b.first;
            return std::string_view(a.second) < std::string_view(b.second);
        }
    };

    std::string root_;
    std::map<std::type_index, Kind> kinds_;
    std::map<Key, std::unique_ptr<Asset>, KeyLess> cache_;
    // Ids being loaded, to report reference cycles instead of recursing forever.
    std::vector<std::pair<std::type_index, std::string>> loading_;
};

// ---- definitions ----

Json ReadJsonFile(const std::string& file);  // throws ContentError with the file name

class RecordLoadContext : public LoadContext {
public:
    RecordLoadContext(Assets& a, std::string where) : assets_(a), where_(std::move(where)) {}
    Assets& assets() override { return assets_; }
    std::string where() const override { return where_; }
    void deferReference(const std::string& path, UniqueFunction<void(SceneObject&)>) override {
        throw ContentError(where_ + ": asset records cannot reference scene objects ('" + path +
                           "')");
    }

private:
    Assets& assets_;
    std::string where_;
};

}  // namespace engine
