#include "game/game.h"

#include "ecs/dump.hpp"
#include "ecs/ecs.hpp"
#include "engine/animation/animator.h"
#include "engine/content/fields.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui.h"
#include "engine/ui/widgets.h"
#include "game/abilities/register.h"
#include "game/battlefield/register.h"
#include "game/combat/register.h"
#include "game/core/game_state.h"
#include "game/core/register.h"
#include "game/core/scripts.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "game/hub/register.h"

namespace game {

namespace {

EcsStartup* CurrentStartup(engine::Engine& engine) {
    engine::Scene* scene = engine.scene();
    return scene ? scene->findObjectOfType<EcsStartup>(true) : nullptr;
}

}  // namespace

void InstallServices(engine::Engine& engine) {
    // World services first: the game's records and scripts refer to their asset kinds.
    engine::InstallPhysics(engine);
    engine::InstallAnimation(engine);
    engine::InstallNavigation(engine);
    engine::InstallUi(engine);
    RegisterGame(engine);
}

void RegisterGame(engine::Engine& engine) {
    RegisterCore(engine);
    RegisterHub();
    RegisterBattlefield();
    RegisterCombat();
    RegisterAbilities();

    // Snapshot sections read the running play scene's start-up object; a scene without one
    // (the boot scene) shows an empty world and no state.
    engine.addSnapshotSection("world", [&engine]() -> engine::Json {
        EcsStartup* s = CurrentStartup(engine);
        if (!s || !s->world()) return engine::Json{{"entities", engine::Json::array()}};
        return ecs::DumpWorld(*s->world());
    });
    engine.addSnapshotSection("state", [&engine]() -> engine::Json {
        EcsStartup* s = CurrentStartup(engine);
        if (!s || !s->state()) return nullptr;
        return engine::WriteFields(*s->state());
    });
    // The static stage state, and the hint the player sees: the message box's text, or null
    // while the overlay is hidden.
    engine.addSnapshotSection("tutorial", [&engine]() -> engine::Json {
        engine::Json j = Tutorial::ToJson();
        j["Message"] = nullptr;
        if (engine::Scene* scene = engine.scene())
            if (auto* box = scene->findObjectOfType<TutorialMessageMB>())
                if (auto* text = box->object().getComponent<engine::Text>())
                    j["Message"] = text->text;
        return j;
    });
}

}  // namespace game
