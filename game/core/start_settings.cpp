#include "game/core/start_settings.h"

#include <nlohmann/json.hpp>

#include <fmt/core.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/runtime/engine.h"
#include "game/core/records.h"
#include "game/core/save_files.h"

namespace game {

namespace {

// The content's one monster catalogue, or null when it has none or several.
const GetMonster* Catalogue(engine::Engine& engine) {
    const GetMonster* catalogue = nullptr;
    int found = 0;
    for (const std::string& id : engine.assets().list<GetMonster>()) {
        try {
            catalogue = engine.assets().get<GetMonster>(id);
            ++found;
        } catch (const std::exception&) {
            // A record of another kind in the same folder.
        }
    }
    return found == 1 ? catalogue : nullptr;
}

// How many monster templates the catalogue holds (the reward rule's cap), or -1 when the
// content has no single catalogue to read it from.
int CatalogueSize(engine::Engine& engine) {
    const GetMonster* catalogue = Catalogue(engine);
    return catalogue ? static_cast<int>(catalogue->monster.size()) : -1;
}

// The first battle's reward (catalogue entry 2, a new card) in the collection file, unless a
// card of that monster is there already: the hub's tutorial hints point at it and ask for it to
// be dragged into the deck. Returns the reason it could not be written, or an empty string.
std::string GrantTutorialReward(engine::Engine& engine) {
    constexpr size_t kTutorialRewardTemplate = 2;
    const GetMonster* catalogue = Catalogue(engine);
    if (!catalogue || catalogue->monster.size() <= kTutorialRewardTemplate ||
        !catalogue->monster[kTutorialRewardTemplate])
        return "the content's monster catalogue has no entry 2, the first battle's reward card, "
               "so the hub's tutorial stages cannot be started";
    const UnitData card = CardFromMonster(*catalogue->monster[kTutorialRewardTemplate]);

    const std::string path = engine.app().dataPath + kCollectionFile;
    engine::Json collection = engine::Json::object();
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        try {
            collection = ReadSaveJson(path);
        } catch (const std::exception& e) {
            return fmt::format(
                "the collection file '{}' cannot be read ({}); nothing was written: start the "
                "game once to set it aside, or choose another --data-dir",
                path, e.what());
        }
    }
    engine::Json& units = collection["CollectionUnits"];
    if (!units.is_array()) units = engine::Json::array();
    const engine::Json won = ToJson(Collection{{card}})["CollectionUnits"][0];
    for (const engine::Json& u : units)
        if (u.is_object() && u.value("MonsterID", engine::Json()) == won["MonsterID"]) return {};
    units.push_back(won);
    try {
        WriteSaveFile(path, SaveText(collection));
    } catch (const std::exception& e) {
        return fmt::format("the collection file '{}' could not be written: {}", path, e.what());
    }
    engine.log().info(
        fmt::format("start settings: the first battle's reward card added to '{}'", path));
    return {};
}

}  // namespace

std::string WriteStartSettings(engine::Engine& engine, const StartAt& at) {
    const std::string path = engine.app().dataPath + kSettingsFile;
    const std::string& version = engine.app().version;
    GameSettings s = GameSettings::Defaults(version);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        try {
            std::vector<std::string> warnings;
            GameSettings read = GameSettings::Defaults("");
            FromJson(ReadSaveJson(path), read, warnings);
            s = read;
        } catch (const std::exception& e) {
            return fmt::format(
                "the settings file '{}' cannot be read ({}); nothing was written: start the game "
                "once to set it aside, or choose another --data-dir",
                path, e.what());
        }
    }

    if (at.level) {
        const int level = *at.level;
        const int playScenes = engine.sceneCountInBuildSettings() - 1;
        if (playScenes < 1)
            return "the content's build list has no play scene, so no level can be started";
        s.Level = level;
        s.SceneNumber = (level - 1) % playScenes + 1;
        // The victory's rule, won level by level from a new game.
        const int catalogue = CatalogueSize(engine);
        if (catalogue >= 0) {
            int rewarded = GameSettings::Defaults(version).MaxLevelRewardedCard;
            for (int l = 2; l <= level; ++l)
                if (l % 3 == 0 && rewarded < catalogue - 1) ++rewarded;
            s.MaxLevelRewardedCard = rewarded;
        }
    }
    if (at.stage) {
        s.TutorialStage = *at.stage;
        // The hub's two stages come after the first battle's win and its reward.
        if (*at.stage == 3 || *at.stage == 4) {
            const std::string failed = GrantTutorialReward(engine);
            if (!failed.empty()) return failed;
        }
    }
    s.GameVersion = version;

    try {
        WriteSaveFile(path, SaveText(ToJson(s)));
    } catch (const std::exception& e) {
        return fmt::format("the settings file '{}' could not be written: {}", path, e.what());
    }
    engine.log().info(fmt::format(
        "start settings written to '{}': level {}, scene {}, tutorial stage {}, reward card {}",
        path, s.Level, s.SceneNumber, s.TutorialStage, s.MaxLevelRewardedCard));
    return {};
}

}  // namespace game
