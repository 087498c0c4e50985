// How the interface's panel scripts read in world dumps: their object's name.
#include <nlohmann/json.hpp>

#include "engine/ui/canvas.h"
#include "game/battlefield/buy_card_mb.h"
#include "game/combat/progress_mb.h"
#include "game/core/components.h"
#include "game/hub/biom_panel_mb.h"
#include "game/hub/menu_mb.h"
#include "game/hub/panels.h"
#include "game/hub/reward_mb.h"

namespace engine {
// The cast picks the engine's overload for Component. Without it the call would choose this same
// function again and recurse without end.
void to_json(nlohmann::ordered_json& j, const Canvas* c) {
    to_json(j, static_cast<const Component*>(c));
}
}  // namespace engine

namespace game {

// Defines an overload in the scripts' own namespace, where argument-dependent lookup finds it for
// a pointer to T.
#define GAME_SCRIPT_TO_JSON(T)                                        \
    void to_json(nlohmann::ordered_json& j, const T* c) {             \
        engine::to_json(j, static_cast<const engine::Component*>(c)); \
    }
// No semicolon is needed, since each use expands to a whole function definition.
GAME_SCRIPT_TO_JSON(BuyCardMB)
GAME_SCRIPT_TO_JSON(CollectionMB)
GAME_SCRIPT_TO_JSON(MenuMB)
GAME_SCRIPT_TO_JSON(RewardPanelMB)
GAME_SCRIPT_TO_JSON(LosePanelMB)
GAME_SCRIPT_TO_JSON(RewardMB)
GAME_SCRIPT_TO_JSON(ProgressMB)
GAME_SCRIPT_TO_JSON(BiomPanelMB)
GAME_SCRIPT_TO_JSON(DevelopPanelMB)
GAME_SCRIPT_TO_JSON(StartDeckForDevelop)
#undef GAME_SCRIPT_TO_JSON

}  // namespace game
