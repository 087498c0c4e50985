#pragma once
// The biome panel: the picture of the biome the active scene belongs to and of the next one,
// one point per level scene of the current biome (completed, current, still to come), and the
// player's level number. Built once per scene load by Init and not changed afterwards.
//
// Biomes are consecutive runs of scene build indices: InterfaceConfigs.StartBiomLevels holds
// each biome's first scene (ascending, at least two entries), StartBiomTypes and BiomsSprites
// are read in parallel. The last biome runs to the end of the build list, and its "next"
// picture is the first biome's.
#include "ecs/ecs.hpp"
#include "engine/content/fields.h"
#include "engine/content/template.h"
#include "engine/scene/script.h"
#include "engine/scene/transform.h"
#include "engine/ui/widgets.h"
#include "game/core/records.h"

namespace game {

class GameState;
struct InterfaceComponent;

class BiomPanelMB : public engine::Script {
public:
    Biom CurrentBiom;  // the biome of the active scene (empty until Init finds it)

    engine::Image* _currentBiomImage = nullptr;     // editor: the current biome's picture
    engine::Image* _nextBiomImage = nullptr;        // editor: the next biome's picture
    engine::Transform* _biomPointHolder = nullptr;  // editor: receives the points
    engine::Template* _biomPointPrefab = nullptr;   // editor: one point, with an Image
    engine::Text* _currentLevel = nullptr;          // editor: "Level {0}"

    static void Fields(engine::FieldList<BiomPanelMB>& f) {
        f("_currentBiomImage", &BiomPanelMB::_currentBiomImage)(
            "_nextBiomImage", &BiomPanelMB::_nextBiomImage)("_biomPointHolder",
                                                            &BiomPanelMB::_biomPointHolder)(
            "_biomPointPrefab", &BiomPanelMB::_biomPointPrefab)("_currentLevel",
                                                                &BiomPanelMB::_currentLevel);
    }

    // Stores world and state, fetches the interface pool, then InitBiom and InitBiomPoints.
    void Init(ecs::World& world, GameState& state);
    // Builds the biomes, finds the current one, writes the level text. Content that breaks the
    // table's rules (fewer than two biome starts, parallel arrays too short, the active scene
    // in no biome) is an error in the log naming what is wrong; the panel then stays empty.
    void InitBiom();
    // The two pictures and the points of the current biome (nothing without a current biome).
    void InitBiomPoints();

    bool HasCurrentBiom() const { return _hasCurrentBiom; }

private:
    ecs::World* _world = nullptr;
    GameState* _state = nullptr;
    ecs::Pool<InterfaceComponent>* _interfacePool = nullptr;
    bool _hasCurrentBiom = false;
};

}  // namespace game
