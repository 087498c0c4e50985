/*
 * Works out which run of scene build indices holds the active scene, then draws that run as two
 * pictures and a row of points. The script keeps its result in CurrentBiom and _hasCurrentBiom:
 * InitBiom fills them from the InterfaceConfigs tables, and InitBiomPoints reads them, so the
 * order in Init matters. Missing editor references throw, while unusable tables are logged and
 * leave the flag false, which turns the second step into a no-op.
 */
#include "game/hub/biom_panel_mb.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <stdexcept>

#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/ui/widgets.h"
#include "game/core/game_state.h"
#include "game/core/interface_component.h"

namespace game {

void BiomPanelMB::Init(ecs::World& world, GameState& state) {
    _world = &world;
    _state = &state;
    _interfacePool = &world.GetPool<InterfaceComponent>();
    InitBiom();
    InitBiomPoints();
}

void BiomPanelMB::InitBiom() {
    engine::Log& log = engine().log();
    const std::string where =
        fmt::format("BiomPanelMB on '{}' (scene {})", object().name(), scene().name());

    // Checked and written before the tables are looked at, so the level number shows even when the
    // rest of the panel stays empty.
    if (!_currentLevel)
        throw std::runtime_error(where + ": _currentLevel is not set; point it at a text widget");
    _currentLevel->text = fmt::format("Level {}", _state->CurrentLevel);

    // Reset before the early returns below, so a repeated call that fails cannot leave an earlier
    // biome behind for InitBiomPoints.
    CurrentBiom = Biom{};
    _hasCurrentBiom = false;
    if (!_state->InterfaceConfigs) {
        log.error(where +
                  ": the scene's EcsStartup has no _interfaceConfigs, so there are no "
                  "biomes to show; the panel stays empty");
        return;
    }
    const InterfaceConfigs& cfg = *_state->InterfaceConfigs;
    const int k = static_cast<int>(cfg.StartBiomLevels.size());
    if (k < 2) {
        log.error(
            fmt::format("{}: InterfaceConfigs '{}' has {} StartBiomLevels, at least 2 are "
                        "needed (the first biome ends where the second starts); the panel "
                        "stays empty",
                        where, cfg.id(), k));
        return;
    }
    // Only arrays that are too short are refused, because the loop indexes both up to k - 1;
    // surplus entries are ignored.
    if (static_cast<int>(cfg.StartBiomTypes.size()) < k ||
        static_cast<int>(cfg.BiomsSprites.size()) < k) {
        log.error(
            fmt::format("{}: InterfaceConfigs '{}' has {} StartBiomLevels but {} "
                        "StartBiomTypes and {} BiomsSprites; give every biome a type and a "
                        "sprite. The panel stays empty",
                        where, cfg.id(), k, cfg.StartBiomTypes.size(), cfg.BiomsSprites.size()));
        return;
    }

    const int active = scene().buildIndex();
    const int sceneCount = engine().sceneCountInBuildSettings();
    // Each biome covers the half-open range from its own start to the next start. With starts {1,
    // 4} and 7 scenes, the first gets 1, 2, 3 and the last 4, 5, 6; active scene 5 selects the
    // last, whose next picture wraps round to sprite 0.
    for (int i = 0; i < k; ++i) {
        Biom b;
        b.StartBiomLevel = cfg.StartBiomLevels[i];
        b.BiomType = cfg.StartBiomTypes[i];
        b.BiomSprite = cfg.BiomsSprites[i];
        b.NextBiomSprite = i + 1 < k ? cfg.BiomsSprites[i + 1] : cfg.BiomsSprites[0];
        const int end = (i < k - 1) ? cfg.StartBiomLevels[i + 1] : sceneCount;
        for (int a = b.StartBiomLevel; a < end; ++a) b.BiomLevels.push_back(a);
        for (int a : b.BiomLevels)
            if (a == active) {
                CurrentBiom = b;
                _hasCurrentBiom = true;
            }
    }
    if (!_hasCurrentBiom)
        log.error(fmt::format(
            "{}: scene {} (build index {}) lies in no biome of InterfaceConfigs "
            "'{}' (biomes start at {}); make the first biome start at scene 1. "
            "The panel stays empty",
            where, scene().name(), active, cfg.id(), fmt::join(cfg.StartBiomLevels, ", ")));
}

void BiomPanelMB::InitBiomPoints() {
    if (!_hasCurrentBiom) return;
    const std::string where =
        fmt::format("BiomPanelMB on '{}' (scene {})", object().name(), scene().name());
    if (!_currentBiomImage || !_nextBiomImage || !_biomPointHolder || !_biomPointPrefab)
        throw std::runtime_error(where +
                                 ": _currentBiomImage, _nextBiomImage, _biomPointHolder and "
                                 "_biomPointPrefab must all be set");
    _currentBiomImage->sprite = CurrentBiom.BiomSprite;
    _nextBiomImage->sprite = CurrentBiom.NextBiomSprite;

    // Cannot be null here: _hasCurrentBiom becomes true only after InitBiom has passed its own
    // null check.
    const InterfaceConfigs& cfg = *_state->InterfaceConfigs;
    const int active = scene().buildIndex();
    // Points are only ever added to the holder, so a second call would append a second row.
    for (int a : CurrentBiom.BiomLevels) {
        engine::SceneObject& point = scene().instantiate(*_biomPointPrefab, _biomPointHolder);
        auto* image = point.getComponentInChildren<engine::Image>(true);
        if (!image)
            throw std::runtime_error(fmt::format("{}: the point template '{}' has no Image", where,
                                                 _biomPointPrefab->id()));
        // Build order stands in for progress: in a biome of scenes 4, 5, 6 with 5 active, point 4
        // is complete, 5 is current and stretched to 1.2 in height, and 6 is still to come.
        if (active < a) {
            image->color = cfg.AnCompletePointColor;
        } else if (a == active) {
            image->color = cfg.CurrentPointColor;
            point.transform().setLocalScale({1, 1.2f, 1});
        } else {
            image->color = cfg.CompletePointColor;
        }
    }
}

}  // namespace game
