#pragma once
// A battle scene of the test content (tests/game/data/battle) with the battlefield's own systems
// in their schedule places and a stand-in interface: an interface entity whose Progress is the
// scene's ProgressMB, and preparation mode switched on as the interface set-up would.
#include <string>

#include "ecs/ecs.hpp"
#include "engine/animation/animator.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/board_move_to_screen_system.h"
#include "game/battlefield/camera_move_to_board_system.h"
#include "game/battlefield/do_base_so_small.h"
#include "game/battlefield/gold_adding_timer_system.h"
#include "game/battlefield/init_base.h"
#include "game/battlefield/init_board.h"
#include "game/battlefield/init_camera.h"
#include "game/battlefield/init_units.h"
#include "game/battlefield/monster_spawn_event_system.h"
#include "game/combat/activate_enemy_base_event_system.h"
#include "game/combat/progress_mb.h"
#include "game/core/startup.h"
#include "game/tutorial/tutorial.h"
#include "tests/game/fixture.h"

namespace game::test {

// The interface set-up's part in a battle: the interface entity and preparation mode.
struct StandInInterface : ecs::System {
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    void Init() override {
        const int e = world->NewEntity();
        state->InterfaceEntity = e;
        InterfaceComponent& ui = world->GetPool<InterfaceComponent>().Add(e);
        if (auto* p = state->engine().scene()->findObjectOfType<ProgressMB>()) {
            p->Init(*world, *state);
            ui.Progress = p;
        }
        state->PreparedSystems = true;
    }
};

class BattleFixture : public GameFixture {
protected:
    void SetUp() override {
        data = FreshFolder();
        MakeEngine(std::string(MERGEFRONT_TEST_CONTENT_DIR) + "/battle");
        engine::InstallPhysics(*engine);
        engine::InstallAnimation(*engine);
        engine::InstallNavigation(*engine);
        engine::InstallUi(*engine);
        Tutorial::StageIsEnable = false;
        Tutorial::TwoBuysMonsters::_SpawnsCurrentValue = 0;
        GoldAddingTimerSystem::_timerCurrentValue = GoldAddingTimerSystem::_timerMaxValue;
        EcsStartup::GroupFiller() = [](GroupId g, ecs::Systems& s) {
            if (g == GroupId::GlobalInit) s.Add(new StandInInterface());
            if (g == GroupId::Prepared) {
                s.Add(new InitCamera());
                s.Add(new InitBoard());
                s.Add(new InitBase());
                s.Add(new InitUnits());
                s.Add(new ActivateEnemyBaseEventSystem());
                s.Add(new MonsterSpawnEventSystem());
                s.Add(new CameraMoveToBoardSystem());
                s.Add(new BoardMoveToScreenSystem());
                s.Add(new DoBaseSoSmall());
            }
            if (g == GroupId::Fight) s.Add(new GoldAddingTimerSystem());
        };
    }
    void TearDown() override {
        EcsStartup::GroupFiller() = FillGroup;
        Tutorial::StageIsEnable = false;
        Tutorial::CurrentStage = Tutorial::Stage::TwoBuysMonsters;
        Tutorial::TwoBuysMonsters::_SpawnsCurrentValue = 0;
        GameFixture::TearDown();
    }

    // Loads the scene and plays its first frame (start-up, then the first run of the groups).
    void start(const std::string& scene, float dt = 1.0f / 60) {
        ASSERT_TRUE(engine->loadSceneNow(scene))
            << ::testing::PrintToString(engine->log().texts(engine::LogLevel::Error));
        engine->frame(dt);
        startup = engine->scene()->findObjectOfType<EcsStartup>();
        ASSERT_NE(startup, nullptr);
        ASSERT_NE(startup->state(), nullptr);
    }
    ecs::World& world() { return *startup->world(); }
    GameState& state() { return *startup->state(); }
    template <class T>
    ecs::Pool<T>& pool() {
        return world().GetPool<T>();
    }
    engine::SceneObject& object(const std::string& path) {
        engine::SceneObject* o = engine->scene()->findByPath(path);
        if (!o) throw std::runtime_error("test scene has no object " + path);
        return *o;
    }
    // The entity whose view shows this object, or -1.
    int entityOf(const std::string& path) {
        engine::SceneObject* o = &object(path);
        int found = -1;
        for (ecs::Entity e : world().Filter<ecs::Inc<ViewComponent>>())
            if (pool<ViewComponent>().Get(e).GameObject == o) found = e;
        return found;
    }

    EcsStartup* startup = nullptr;
};

}  // namespace game::test
