#include "app/snapshot.h"

#include <fstream>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/script.h"

namespace app {

using Json = nlohmann::ordered_json;

namespace {
Json ObjectJson(engine::Engine& engine, engine::SceneObject& o) {
    Json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["layer"] = o.layerName();
    j["active"] = o.activeInHierarchy();
    // Widgets report their screen rectangle's centre; others their world position.
    engine::Vec3 p = o.transform().position();
    j["position"] = {p.x, p.y, p.z};
    Json scripts = Json::array();
    for (auto& c : o.components())
        if (dynamic_cast<engine::Script*>(c.get())) scripts.push_back(c->typeName());
    j["scripts"] = scripts;
    // Components switched off (a board monster's agent and body), by type; only when any is.
    Json disabled = Json::array();
    for (auto& c : o.components())
        if (!c->enabled()) disabled.push_back(c->typeName());
    if (!disabled.empty()) j["disabled"] = disabled;
    Json children = Json::array();
    for (engine::Transform* ch : o.transform().children())
        children.push_back(ObjectJson(engine, ch->object()));
    j["children"] = children;
    return j;
}
}  // namespace

Json Snapshot(engine::Engine& engine) {
    Json j;
    Json scene;
    if (auto* s = engine.scene()) {
        scene["name"] = s->name();
        scene["build_index"] = s->buildIndex();
        Json objs = Json::array();
        for (engine::Transform* r : s->roots()) objs.push_back(ObjectJson(engine, r->object()));
        scene["objects"] = objs;
    } else {
        scene = nullptr;
    }
    j["scene"] = scene;
    // The window, and the game's portrait column in it (pixels, origin bottom-left).
    const engine::Rect column = engine.screenInWindow();
    j["screen"] = {{"window", {engine.windowSize().x, engine.windowSize().y}},
                   {"column", {column.min.x, column.min.y, column.size.x, column.size.y}}};
    for (auto& [name, section] : engine.snapshotSections()) {
        try {
            j[name] = section();
        } catch (const std::exception& e) {
            j[name] = nullptr;
            engine.log().error("snapshot: section '" + name + "' failed: " + e.what());
        }
    }
    if (!j.contains("world")) j["world"] = Json{{"entities", Json::array()}};
    Json log = Json::array();
    for (auto& e : engine.log().entries())
        log.push_back({{"level", engine::LogLevelName(e.level)}, {"text", e.text}});
    j["log"] = log;
    return j;
}

bool WriteSnapshot(engine::Engine& engine, const std::filesystem::path& file) {
    // A diagnostic must never stop the run it describes (the quit saves come after it): any
    // failure is an error in the log and a false result.
    std::string text;
    try {
        // Log lines and state strings may hold bytes that are not UTF-8 (a damaged save's
        // text quoted by a parse error, a data folder's name): they are written as U+FFFD.
        text = Snapshot(engine).dump(2, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        engine.log().error("snapshot: '" + file.string() + "' not written: " + e.what());
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        engine.log().error("snapshot: cannot write '" + file.string() + "'");
        return false;
    }
    out << text << "\n";
    out.close();
    if (!out) {
        engine.log().error("snapshot: writing '" + file.string() + "' failed");
        return false;
    }
    return true;
}

}  // namespace app
