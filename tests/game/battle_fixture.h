#pragma once
// A battle scene of the test content (tests/game/data/battle) run by the game's schedule, with a
// stand-in interface in place of the interface set-up: an interface entity whose Progress is the
// scene's ProgressMB, and preparation mode switched on as the interface set-up would.
#include <functional>
#include <string>
#include <vector>

#include "ecs/ecs.hpp"
#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/gold_adding_timer_system.h"
#include "game/combat/progress_mb.h"
#include "game/core/components.h"
#include "game/core/startup.h"
#include "game/core/tutorial.h"
#include "game/hub/init_base_deck.h"
#include "game/hub/init_interface.h"
#include "game/hub/playable_deck_system.h"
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
        Tutorial::StageIsEnable = false;
        Tutorial::TwoBuysMonsters::_SpawnsCurrentValue = 0;
        GoldAddingTimerSystem::_timerCurrentValue = GoldAddingTimerSystem::_timerMaxValue;
        // The game's own schedule, so that every system lands in battle tests in its row; the
        // stand-in takes the place of the interface's set-up (the starting deck, the interface
        // entity and the battle deck, which need the real interface and catalogue); the
        // tutorial's presenters, which draw on that interface, stay out too.
        EcsStartup::GroupFiller() = [this](GroupId g, ecs::Systems& s) {
            if (g == GroupId::GlobalInit) s.Add(new StandInInterface());
            FillGroup(g, s);
            s.RemoveIf([&](const ecs::System& x) {
                if (dynamic_cast<const StandInInterface*>(&x)) return false;
                return g == GroupId::Tutorial ||
                       IsOneOf<InitBaseDeck, InitInterface, PlayableDeckSystem>(x) || !runs(g, x);
            });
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

    // The test content's visuals for `levels` monster levels ("Level_1"...); the range model
    // carries a fire point.
    std::vector<MonsterVisualAndAnimations> visuals(bool ranged, int levels = 4) {
        std::vector<MonsterVisualAndAnimations> out;
        for (int l = 1; l <= levels; ++l) {
            MonsterVisualAndAnimations v;
            v.Name = "Level_" + std::to_string(l);
            v.ModelPrefab =
                engine->assets().get<engine::Template>(ranged ? "RangeModel" : "MeleeModel");
            v.RuntimeAnimatorController = engine->assets().get<engine::AnimatorController>("Unit");
            v.Avatar = engine->assets().get<engine::Avatar>("Beast");
            out.push_back(v);
        }
        return out;
    }

    // Whether a system of the schedule runs in this test: all of them unless a fixture or a test
    // narrows it before start().
    std::function<bool(GroupId, const ecs::System&)> runs = [](GroupId, const ecs::System&) {
        return true;
    };
    template <class... S>
    static bool IsOneOf(const ecs::System& s) {
        return (... || (dynamic_cast<const S*>(&s) != nullptr));
    }

    EcsStartup* startup = nullptr;
};

}  // namespace game::test
