/*
 * Each test gets a scratch folder whose data subfolder is handed to the launched process, while
 * logs, scripts and snapshots sit beside it. A test may first seed saves with writeCards; run and
 * play then build a command line, launch blocks until the process ends, and snapshot parses the
 * JSON it left. FindObject and FindEntity return pointers into that parsed JSON, so it must
 * outlive them.
 */
#include "tests/e2e/game_run.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/runtime/engine.h"
#include "game/core/game_state.h"
#include "game/core/records.h"
#include "game/core/save_files.h"
#include "game/game.h"

namespace e2e {

void GameRun::SetUp() {
    // The random suffix keeps tests running side by side out of each other's saves.
    dir = fs::temp_directory_path() / ("mergefront-e2e-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "data");
}

void GameRun::TearDown() {
    // With an error code, a failed removal doesn't throw out of the teardown.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void GameRun::launch(const std::string& args, const std::string& name) {
    // Paths are quoted against spaces, but args goes in bare so that the shell splits it into
    // options; callers quote the paths inside it.
    const std::string cmd = std::string("'") + MERGEFRONT_EXE + "' " +
                            (windowed ? "--fixed-dt 0.0166667 " : "--headless ") + "--data-dir '" +
                            (dir / "data").string() + "' " + args + " > '" +
                            (dir / (name + ".out")).string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    // A fatal assertion returns from launch only, so run still goes on to read the snapshot.
    ASSERT_EQ(status, 0) << cmd << "\nlast lines of " << name << ".out:\n"
                         << tail(dir / (name + ".out"), 40);
}

void GameRun::writeCards(std::initializer_list<const char*> deck,
                         std::initializer_list<const char*> collection) {
    engine::EngineConfig cfg;
    cfg.contentDir = MERGEFRONT_CONTENT_DIR;
    cfg.dataDir = (dir / "data").string();
    cfg.consoleLog = false;
    engine::Engine engine(cfg);
    // The services the executable installs: the records name their asset kinds.
    game::InstallServices(engine);
    auto card = [&](const char* kind) {
        const auto* monster =
            engine.assets().get<game::MonsterStorage>(std::string("monsters/") + kind);
        // Not an ASSERT, which can't be used in a lambda that returns a value; an unknown kind
        // fails the test and yields a default card.
        EXPECT_NE(monster, nullptr) << "no monster record " << kind;
        return monster ? game::CardFromMonster(*monster) : game::UnitData{};
    };
    game::Deck saved;
    ASSERT_LE(deck.size(), std::size(saved.DeckPlayer));
    int place = 0;
    for (const char* kind : deck) {
        if (*kind) saved.DeckPlayer[place] = card(kind);
        // Advances for an empty kind too: {"Vuvov", "", "Sparky"} fills places 0 and 2.
        ++place;
    }
    game::Collection owned;
    for (const char* kind : collection) owned.CollectionUnits.push_back(card(kind));
    game::WriteSaveFile(dir / "data" / "Deck.Save", game::SaveText(game::ToJson(saved)));
    game::WriteSaveFile(dir / "data" / "Collection.Save", game::SaveText(game::ToJson(owned)));
}

std::string GameRun::tail(const fs::path& file, std::size_t lines) {
    std::ifstream in(file);
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);) {
        kept.push_back(std::move(line));
        // A sliding window: with lines at 40, the 41st line pushes out the first.
        if (kept.size() > lines) kept.erase(kept.begin());
    }
    std::string text;
    for (const std::string& line : kept) text += line + "\n";
    return text.empty() ? "(no output)\n" : text;
}

Json GameRun::run(int frames, const std::string& name) {
    launch("--frames " + std::to_string(frames) + " --dump '" + path(name + ".json") + "'", name);
    return snapshot(name + ".json");
}

void GameRun::play(const Json& script, const std::string& name, const std::string& args) {
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the launch.
    std::ofstream(dir / (name + ".steps.json")) << script.dump();
    launch("--seed 7 " + args + " --script '" + path(name + ".steps.json") + "'", name);
}

Json GameRun::snapshot(const std::string& file) const {
    std::ifstream in(dir / file);
    EXPECT_TRUE(in) << "no snapshot " << file;
    return in ? Json::parse(in) : Json();
}

Json SendVuvovsUntilTheReward() {
    return {{"repeat", 400},
            {"until", "RewardPanel"},
            {"steps", Json::array({
                          {{"tap", "BuyCard0"}},
                          {{"wait_frames", 2}},
                          {{"drag", {{"from", "Board/Slot0"}, {"to", "ForLanding"}, {"frames", 10}}}},
                          {{"wait_seconds", 1}},
                      })}};
}

const Json* FindObject(const Json& scene, const std::string& name) {
    // Takes a scene object or a bare array, which is how the recursion passes children.
    const Json* list = scene.is_array() ? &scene : scene.is_object() ? &scene["objects"] : nullptr;
    if (!list || !list->is_array()) return nullptr;
    // Depth first: a match nested under an earlier sibling wins over a later sibling.
    for (const Json& o : *list) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (const Json* f = FindObject(o["children"], name)) return f;
    }
    return nullptr;
}

const Json* FindEntity(const Json& snap, int id) {
    for (const Json& e : snap["world"]["entities"])
        if (e["id"] == id) return &e["components"];
    return nullptr;
}

}  // namespace e2e
