#include "tests/game/battle_fixture.h"

#include <stdexcept>

#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "game/battlefield/gold_adding_timer_system.h"
#include "game/combat/progress_mb.h"
#include "game/core/interface_component.h"
#include "game/core/tutorial.h"
#include "game/hub/init_base_deck.h"
#include "game/hub/init_interface.h"
#include "game/hub/playable_deck_system.h"

namespace game::test {

void StandInInterface::Init() {
    const int e = world->NewEntity();
    state->InterfaceEntity = e;
    InterfaceComponent& ui = world->GetPool<InterfaceComponent>().Add(e);
    // A scene without a ProgressMB is accepted; the interface entity then exists with Progress
    // left unset.
    if (auto* p = state->engine().scene()->findObjectOfType<ProgressMB>()) {
        p->Init(*world, *state);
        ui.Progress = p;
    }
    state->PreparedSystems = true;
}

void BattleFixture::SetUp() {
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
        // Added before the game's systems, so the interface entity exists when the rest of this
        // group initialises.
        if (g == GroupId::GlobalInit) s.Add(new StandInInterface());
        FillGroup(g, s);
        s.RemoveIf([&](const ecs::System& x) {
            if (dynamic_cast<const StandInInterface*>(&x)) return false;
            return g == GroupId::Tutorial ||
                   IsOneOf<InitBaseDeck, InitInterface, PlayableDeckSystem>(x) || !runs(g, x);
        });
    };
}

void BattleFixture::TearDown() {
    // The hook captured this fixture, so it must not stay installed once the fixture is gone.
    EcsStartup::GroupFiller() = FillGroup;
    Tutorial::StageIsEnable = false;
    Tutorial::CurrentStage = Tutorial::Stage::TwoBuysMonsters;
    Tutorial::TwoBuysMonsters::_SpawnsCurrentValue = 0;
    GameFixture::TearDown();
}

void BattleFixture::start(const std::string& scene, float dt) {
    ASSERT_TRUE(engine->loadSceneNow(scene))
        << ::testing::PrintToString(engine->log().texts(engine::LogLevel::Error));
    engine->frame(dt);
    // Looked up only after the first frame, since world() and state() go through this pointer and
    // need its start-up done.
    startup = engine->scene()->findObjectOfType<EcsStartup>();
    ASSERT_NE(startup, nullptr);
    ASSERT_NE(startup->state(), nullptr);
}

engine::SceneObject& BattleFixture::object(const std::string& path) {
    engine::SceneObject* o = engine->scene()->findByPath(path);
    // Throwing makes a mistyped path fail the test at once and lets callers use the reference
    // unchecked.
    if (!o) throw std::runtime_error("test scene has no object " + path);
    return *o;
}

// A missing path throws; -1 means that the object exists but no view shows it.
int BattleFixture::entityOf(const std::string& path) {
    engine::SceneObject* o = &object(path);
    int found = -1;
    for (ecs::Entity e : world().Filter<ecs::Inc<ViewComponent>>())
        if (pool<ViewComponent>().Get(e).GameObject == o) found = e;
    return found;
}

std::vector<MonsterVisualAndAnimations> BattleFixture::visuals(bool ranged, int levels) {
    std::vector<MonsterVisualAndAnimations> out;
    // Levels count from 1 and differ only in name: all share one model, controller and avatar.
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

}  // namespace game::test
