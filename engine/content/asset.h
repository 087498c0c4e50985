#pragma once
// Designer data loaded by id from the content folder: sprites, templates, animator controllers,
// and the game's asset records. An asset lives as long as the engine's asset store.
#include <string>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    // Content id: the file's path below its kind's folder, without the extension
    // ("monsters/Vuvov" for content/records/monsters/Vuvov.json).
    const std::string& id() const { return id_; }

private:
    friend class Assets;
    std::string id_;
};

}  // namespace engine
