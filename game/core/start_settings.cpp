#include "game/core/start_settings.h"

#include <fmt/format.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/runtime/engine.h"
#include "game/core/records.h"
#include "game/core/save_files.h"

namespace game {

namespace {

// How many monster templates the catalogue holds (the reward rule's cap), or -1 when the
// content has no single catalogue to read it from.
int CatalogueSize(engine::Engine& engine) {
    int size = -1, found = 0;
    for (const std::string& id : engine.assets().list<GetMonster>()) {
        try {
            size = static_cast<int>(engine.assets().get<GetMonster>(id)->monster.size());
            ++found;
        } catch (const std::exception&) {
            // A record of another kind in the same folder.
        }
    }
    return found == 1 ? size : -1;
}

}  // namespace

std::string WriteStartSettings(engine::Engine& engine, const StartAt& at) {
    const std::string path = engine.app().dataPath.string() + kSettingsFile;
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
    if (at.stage) s.TutorialStage = *at.stage;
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
