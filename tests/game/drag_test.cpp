// Touch dragging and merging on a board seen from straight above (tests/game/data/battle/scenes/
// Drag.json): four slots over a "BoardRaycast" area, leaning back as the shipped ones do so that
// their monsters face the camera, the ground with its navigation mesh, the landing point and the
// drop marker. Every touch goes through the real pointer, InputSystem and
// DragAndDropUnitSystem; merges through MergeUnitSystem.
#include <fmt/core.h>

#include "engine/animation/animator.h"
#include "engine/content/assets.h"
#include "engine/content/template.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/scene/camera.h"
#include "engine/ui/widgets.h"
#include "game/battlefield/drag_and_drop_unit_system.h"
#include "game/battlefield/drop_marker_mb.h"
#include "game/battlefield/init_board.h"
#include "game/battlefield/init_input.h"
#include "game/battlefield/input_system.h"
#include "game/battlefield/landing_mark_mb.h"
#include "game/battlefield/merge_unit_system.h"
#include "game/battlefield/monster_spawn_event_system.h"
#include "game/combat/ecs_info_mb.h"
#include "game/combat/healthbar_mb.h"
#include "game/core/scripts.h"
#include "tests/game/battle_fixture.h"
#include "tests/game/interface_fixture.h"

namespace game::test {
namespace {

using Stage = Tutorial::Stage;

// Where a release lands.
enum class To { EmptySlot, EqualUnit, HigherUnit, OtherIdUnit, BoardArea, Ground, Nowhere };
// What becomes of the dragged monster.
enum class Ends { Back, NewSlot, Merged, AliveAtLanding, AliveHere };

const engine::Vec3 kBoardArea{5, 5.1f, -20};  // on the board area, clear of every slot
const engine::Vec3 kGround{0, 0, 10};
const engine::Vec3 kNowhere{18, 0, 10};  // beside the ground: no layer under it

class DragTest : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        Tutorial::ResetForTests();
        Tutorial::CurrentStage = Stage::TutorialsOver;
        // The game's schedule, narrowed to the touch, drag, merge and spawn path: no camera
        // flight, no bases, no fight.
        runs = [](GroupId, const ecs::System& s) {
            return IsOneOf<InitInput, InputSystem, InitBoard, DragAndDropUnitSystem,
                           MergeUnitSystem, MonsterSpawnEventSystem>(s);
        };
        restart();
    }
    void TearDown() override {
        Tutorial::ResetForTests();
        BattleFixture::TearDown();
    }
    // A fresh board after the tutorial (the scene's start reads the stage from the save).
    void restart() {
        start("Drag");
        Tutorial::CurrentStage = Stage::TutorialsOver;
    }

    engine::Transform& slot(int i) { return object(fmt::format("Board/Slot{}", i)).transform(); }
    // A friendly monster bought onto slot `i`: 100 health, 10 damage, cost 5 at level 1.
    int buy(int i, int level = 1, MonstersID::Value id = MonstersID::Value::Vuvov,
            ElementalType element = ElementalType::Earth) {
        pool<MonsterSpawnEvent>().Add(world().NewEntity())
            .Invoke(slot(i).position(), engine::Quat(1, 0, 0, 0), true, 5, level, 10, 100, 3.5f,
                    element, id, visuals(id == MonstersID::Value::Tinki), &slot(i));
        engine->frame(1.0f / 60);
        EcsInfoMB* info = slot(i).object().getComponentInChildren<EcsInfoMB>(true);
        EXPECT_NE(info, nullptr) << "no monster on slot " << i;
        return info ? info->Entity : -1;
    }
    engine::SceneObject& root(int unit) { return *pool<ViewComponent>().Get(unit).GameObject; }

    engine::Vec2 screen(const engine::Vec3& world) {
        const engine::Vec3 p = engine::Camera::Main(*engine->scene())->worldToScreenPoint(world);
        return {p.x, p.y};
    }
    engine::Vec3 at(To to) {
        switch (to) {
            case To::EmptySlot: return slot(2).position();
            case To::EqualUnit:
            case To::HigherUnit:
            case To::OtherIdUnit: return slot(1).position();
            case To::BoardArea: return kBoardArea;
            case To::Ground: return kGround;
            case To::Nowhere: return kNowhere;
        }
        return kNowhere;
    }
    // One frame of the pointer: pressed at, moved to or released at a world point.
    void pointer(const engine::Vec3& p, bool pressed, bool down, bool up) {
        auto& raw = engine->pointer().raw;
        raw.position = screen(p);
        raw.pressed = pressed;
        raw.pressEvent = down;
        raw.releaseEvent = up;
        engine->frame(1.0f / 60);
    }
    void press(const engine::Vec3& p) { pointer(p, true, true, false); }
    void hold(const engine::Vec3& p) { pointer(p, true, false, false); }
    void release(const engine::Vec3& p) { pointer(p, false, false, true); }
    void dragTo(int fromSlot, const engine::Vec3& to) {
        press(slot(fromSlot).position());
        hold(to);
        release(to);
    }

    int input() { return state().InputEntity; }
    bool dragging() {
        return pool<DragAndDropUnitComponent>().Has(input()) || pool<TouchEvent>().Has(input());
    }
    bool bodyOn(int unit) { return root(unit).getComponent<engine::Collider>()->enabled(); }
    bool agentOn(int unit) { return pool<Movable>().Get(unit).NavMeshAgent->enabled(); }
    bool alive(int unit) { return world().IsAlive(unit) && pool<ViewComponent>().Has(unit); }
    DropMarkerMB& marker() { return *engine->scene()->findObjectOfType<DropMarkerMB>(true); }

    // On the board at slot `i`, `above` units over it, inert.
    void expectOnBoard(int unit, int i, float above) {
        engine::Transform& t = root(unit).transform();
        EXPECT_EQ(t.parent(), &slot(i)) << "unit " << unit;
        const engine::Vec3 want = slot(i).position() + engine::Vec3(0, above, 0);
        EXPECT_NEAR(glm::distance(t.position(), want), 0, 1e-4f) << "unit " << unit;
        EXPECT_TRUE(bodyOn(unit));
        EXPECT_FALSE(agentOn(unit));
        EXPECT_TRUE(pool<OnBoardUnitTag>().Has(unit));
        EXPECT_EQ(root(unit).layerName(), "OnBoardUnit");
        EXPECT_NEAR(glm::length(pool<ViewComponent>().Get(unit).Model->transform().localPosition()),
                    0, 1e-4f);
    }
    void expectAlive(int unit, const engine::Vec3& where) {
        engine::SceneObject& r = root(unit);
        EXPECT_EQ(r.transform().parent(), nullptr);
        EXPECT_NEAR(r.transform().position().x, where.x, 0.05f);
        EXPECT_NEAR(r.transform().position().z, where.z, 0.05f);
        EXPECT_TRUE(bodyOn(unit));
        EXPECT_TRUE(agentOn(unit));
        EXPECT_FALSE(pool<OnBoardUnitTag>().Has(unit));
        EXPECT_EQ(r.layerName(), "AliveUnit");
        const ViewComponent& v = pool<ViewComponent>().Get(unit);
        EXPECT_TRUE(v.HealthBarMB->object().activeSelf());
        EXPECT_EQ(v.HealthBarMB->_maxHP, pool<HealthComponent>().Get(unit).MaxValue);
        EXPECT_EQ(v.Model->transform().localRotation(), engine::Quat(1, 0, 0, 0));
        EXPECT_NEAR(glm::length(v.Model->transform().localPosition()), 0, 1e-4f);
        // It leaned back on its slot; on the field it stands upright.
        const engine::Vec3 up = r.transform().rotation() * engine::Vec3(0, 1, 0);
        EXPECT_NEAR(up.y, 1, 1e-4f) << "unit " << unit;
    }
};

// Every row of the drag transition table, in normal play and in the three battle stages of the
// tutorial: the dragged monster starts on slot 0, a second one waits on slot 1.
TEST_F(DragTest, EveryReleaseInEveryStageEndsWhereTheTableSays) {
    struct Case {
        Stage stage;
        To to;
        Ends ends;
        bool farDrop = false, dropped = false, merged = false;
    };
    const Stage normal = Stage::TutorialsOver;
    const Case cases[] = {
        {normal, To::EmptySlot, Ends::NewSlot},
        {normal, To::EqualUnit, Ends::Merged},
        {normal, To::HigherUnit, Ends::Back},
        {normal, To::OtherIdUnit, Ends::Back},
        {normal, To::BoardArea, Ends::AliveAtLanding},
        {normal, To::Ground, Ends::AliveHere},
        {normal, To::Nowhere, Ends::Back},
        {Stage::TwoBuysMonsters, To::Ground, Ends::Back},
        {Stage::TwoBuysMonsters, To::EqualUnit, Ends::Back},
        {Stage::MergeMonsters, To::EmptySlot, Ends::Back},
        {Stage::MergeMonsters, To::Ground, Ends::Back},
        {Stage::MergeMonsters, To::EqualUnit, Ends::Merged, false, false, true},
        {Stage::MergeMonsters, To::BoardArea, Ends::AliveAtLanding},
        {Stage::DragAndDropMonster, To::EmptySlot, Ends::Back},
        {Stage::DragAndDropMonster, To::BoardArea, Ends::Back, true},
        {Stage::DragAndDropMonster, To::EqualUnit, Ends::Merged},
        {Stage::DragAndDropMonster, To::Ground, Ends::AliveHere, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("stage {}, release {}", Tutorial::StageName(c.stage), int(c.to)));
        Tutorial::ResetForTests();
        restart();
        const int dragged = buy(0);
        const int other = buy(1, c.to == To::HigherUnit ? 2 : 1);
        if (c.to == To::OtherIdUnit) pool<ViewComponent>().Get(other).EcsInfoMB->unitID += 1;
        Tutorial::CurrentStage = c.stage;

        dragTo(0, at(c.to));
        engine->frame(1.0f / 60);

        EXPECT_FALSE(dragging());
        EXPECT_TRUE(world().Filter<ecs::Inc<MergeUnitEvent>>().empty());
        switch (c.ends) {
            case Ends::Back: expectOnBoard(dragged, 0, 1.0f); break;
            case Ends::NewSlot: expectOnBoard(dragged, 2, 1.5f); break;
            case Ends::Merged:
                EXPECT_FALSE(alive(dragged));
                EXPECT_EQ(slot(0).childCount(), 0u);
                EXPECT_EQ(pool<LevelComponent>().Get(other).Value, 2);
                break;
            case Ends::AliveAtLanding:
                expectAlive(dragged, object("ForLanding").transform().position());
                break;
            case Ends::AliveHere: expectAlive(dragged, kGround); break;
        }
        if (c.ends != Ends::Merged) expectOnBoard(other, 1, 0.0f);
        EXPECT_EQ(Tutorial::DragAndDropMonster::isTryDropSoFar(), c.farDrop);
        EXPECT_EQ(Tutorial::DragAndDropMonster::isDropped(), c.dropped);
        EXPECT_EQ(Tutorial::MergeMonsters::isMerged(), c.merged);
    }
}

// Level 4 never merges, whichever of the two is dragged; a dragged level 3 on a level 2 goes
// back; a monster dropped back on its own (now empty) slot sits 1.5 above it.
TEST_F(DragTest, MergesNeedEqualLevelsBelowFour) {
    struct Case {
        int dragged, target;
        bool merges;
    };
    for (const Case& c : {Case{4, 4, false}, Case{3, 4, false}, Case{3, 2, false},
                          Case{2, 2, true}, Case{3, 3, true}}) {
        SCOPED_TRACE(fmt::format("level {} onto level {}", c.dragged, c.target));
        restart();
        const int a = buy(0, c.dragged);
        const int b = buy(1, c.target);
        dragTo(0, slot(1).position());
        // The merge request carries the dragged monster first: it is the one removed.
        EXPECT_EQ(alive(a), !c.merges);
        EXPECT_EQ(pool<LevelComponent>().Get(b).Value, c.merges ? c.target + 1 : c.target);
        if (!c.merges) expectOnBoard(a, 0, 1.0f);
    }
    restart();
    const int a = buy(0);
    dragTo(0, slot(0).position());
    expectOnBoard(a, 0, 1.5f);
}

// A win or a loss while the finger is down puts the monster back in that frame and ends the
// drag; letting go later does nothing more.
TEST_F(DragTest, AWinOrALossWhileHoldingPutsTheMonsterBack) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        restart();
        const int unit = buy(0);
        press(slot(0).position());
        hold(kGround);
        EXPECT_NEAR(root(unit).transform().position().z, kGround.z, 0.05f);
        const int end = world().NewEntity();
        if (win)
            pool<WinEvent>().Add(end);
        else
            pool<LoseEvent>().Add(end);
        hold(kGround);
        EXPECT_FALSE(dragging());
        expectOnBoard(unit, 0, 1.0f);
        release(kGround);
        expectOnBoard(unit, 0, 1.0f);
    }
}

// A press and release in one frame on a monster leaves nothing half-done: the monster is back
// on its slot with its body on, the input entity holds no drag, and the next pick-up is a normal
// drag.
TEST_F(DragTest, APressAndReleaseInOneFrameLeavesTheMonsterOnItsSlot) {
    const int unit = buy(0);
    pointer(slot(0).position(), false, true, true);
    EXPECT_FALSE(dragging());
    expectOnBoard(unit, 0, 1.0f);

    press(slot(0).position());
    EXPECT_EQ(pool<DragAndDropUnitComponent>().Get(input()).entity, unit);
    EXPECT_TRUE(pool<TouchEvent>().Has(input()));
    hold(kGround);
    release(kGround);
    expectAlive(unit, kGround);
}

// What starts a drag: a press on an occupied slot while the board is in play, nothing else.
// The pick-up writes its line with the unit's entity, and the held monster is lifted and
// follows the finger over the board and over the ground.
TEST_F(DragTest, APressOnAMonsterPicksItUpAndItFollowsTheFinger) {
    const int unit = buy(0);
    press(slot(3).position());  // an empty slot
    EXPECT_FALSE(dragging());
    release(slot(3).position());
    state().PreparedSystems = false;
    press(slot(0).position());
    EXPECT_FALSE(dragging());
    state().PreparedSystems = true;
    release(slot(0).position());
    EXPECT_FALSE(logged("StartDrag"));

    press(slot(0).position());
    ASSERT_TRUE(dragging());
    EXPECT_TRUE(logged(fmt::format("StartDrag, {}", unit)));
    EXPECT_FALSE(bodyOn(unit));
    EXPECT_FALSE(agentOn(unit));
    EXPECT_EQ(root(unit).transform().parent(), nullptr);
    EXPECT_GT(pool<ViewComponent>().Get(unit).Model->transform().localPosition().y, 0);

    for (const engine::Vec3& p : {kBoardArea, kGround}) {
        hold(p);
        EXPECT_NEAR(glm::distance(root(unit).transform().position(), p), 0, 0.05f);
    }
}

// While held, the marker shows what a release would do: the move look on an empty slot, the
// landing point for the board area and the ground, the merge look on an equal monster, nothing
// where the monster would go back. It hides when the drag ends.
TEST_F(DragTest, TheDropMarkerShowsWhereAReleaseWouldGo) {
    struct Case {
        engine::Vec3 over;
        bool shown, merge;
        engine::Vec3 markerAt;
    };
    buy(0);
    buy(1);
    buy(3, 2);
    const Case cases[] = {
        {slot(2).position(), true, false, slot(2).position()},
        {slot(1).position(), true, true, slot(1).position()},
        {slot(3).position(), false, false, {}},
        {kBoardArea, true, false, object("ForLanding").transform().position()},
        {kGround, true, false, kGround},
        {kNowhere, false, false, {}},
    };
    press(slot(0).position());
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("over ({}, {}, {})", c.over.x, c.over.y, c.over.z));
        hold(c.over);
        ASSERT_EQ(marker().object().activeSelf(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(marker()._merge->activeSelf(), c.merge);
        EXPECT_EQ(marker()._ring->activeSelf(), !c.merge);
        EXPECT_NEAR(marker().transform().position().x, c.markerAt.x, 0.05f);
        EXPECT_NEAR(marker().transform().position().z, c.markerAt.z, 0.05f);
        // Lying on the board or the ground, not in a slot's lean.
        const engine::Vec3 up = marker().transform().rotation() * engine::Vec3(0, 1, 0);
        EXPECT_NEAR(up.y, 1, 1e-4f);
    }
    release(slot(2).position());
    EXPECT_FALSE(marker().object().activeSelf());
}

// The landing point says "drop here" for as long as a monster is held, whatever the drag ends
// in: its ring pulses and its arrow bobs, and both go once the finger lets go.
TEST_F(DragTest, TheLandingCueShowsWhileAMonsterIsHeld) {
    LandingMarkMB& landing = *engine->scene()->findObjectOfType<LandingMarkMB>();
    buy(0);
    int from = 0;  // the slot the monster waits on
    for (To to : {To::EmptySlot, To::Nowhere, To::Ground}) {
        SCOPED_TRACE(static_cast<int>(to));
        EXPECT_FALSE(landing.shown());
        press(slot(from).position());
        hold(kBoardArea);
        ASSERT_TRUE(landing.shown());
        const engine::Vec3 ring = landing._ring->transform().localScale();
        const engine::Vec3 arrow = landing._arrow->transform().localPosition();
        for (int i = 0; i < 10; ++i) hold(kBoardArea);
        EXPECT_GT(landing._ring->transform().localScale().x, ring.x + 0.01f);
        EXPECT_GT(landing._arrow->transform().localPosition().y, arrow.y + 0.05f);
        release(at(to));
        EXPECT_FALSE(landing.shown());
        if (to == To::EmptySlot) from = 2;
    }
}

// Two level-1 monsters (100 health, 10 damage, bounty 5) merge: the survivor is level 2 with
// everything doubled and fully healed, its old model parked out of view and a new one in its
// place, growing from small, the element's burst on it; the dragged monster and its object are
// gone. A second merge heals a survivor at 30 health to its new maximum.
TEST_F(DragTest, AMergeDoublesTheSurvivorAndRemovesTheDraggedMonster) {
    const int dragged = buy(0);
    const int survivor = buy(1);
    const engine::ObjectRef<engine::SceneObject> draggedRoot(&root(dragged));
    engine::SceneObject* oldModel = pool<ViewComponent>().Get(survivor).Model;
    pool<HealthComponent>().Get(survivor).CurrentValue = 30;

    dragTo(0, slot(1).position());
    engine->frame(1.0f / 60);

    EXPECT_FALSE(alive(dragged));
    EXPECT_FALSE(draggedRoot);
    EXPECT_EQ(slot(0).childCount(), 0u);
    EXPECT_EQ(pool<LevelComponent>().Get(survivor).Value, 2);
    EXPECT_EQ(pool<HealthComponent>().Get(survivor).MaxValue, 200);
    EXPECT_EQ(pool<HealthComponent>().Get(survivor).CurrentValue, 200);
    EXPECT_EQ(pool<DamageComponent>().Get(survivor).Value, 20);
    EXPECT_EQ(pool<DroppingGoldComponent>().Get(survivor).GoldValue, 10);
    const ViewComponent& v = pool<ViewComponent>().Get(survivor);
    EXPECT_EQ(v.HealthBarMB->_curHp, 200);
    EXPECT_NE(v.Model, oldModel);
    EXPECT_EQ(v.Model->transform().parent(), &root(survivor).transform());
    // Facing the way its unit does, on the unit's feet, like a freshly bought model.
    EXPECT_EQ(v.Model->transform().localRotation(), engine::Quat(1, 0, 0, 0));
    EXPECT_LT(v.Model->transform().localScale().x, 1.0f);  // still growing
    EXPECT_EQ(oldModel->transform().parent(), nullptr);
    EXPECT_EQ(oldModel->transform().position(), engine::Vec3(0, 100, 0));
    EXPECT_NE(root(survivor).transform().find("ElementBurst"), nullptr);
    EXPECT_EQ(pool<Animable>().Get(survivor).Animator->avatar, v.VisualAndAnimations[1].Avatar);
    expectOnBoard(survivor, 1, 0.0f);

    pool<HealthComponent>().Get(survivor).CurrentValue = 30;
    const int third = buy(0, 2);
    dragTo(0, slot(1).position());
    EXPECT_FALSE(alive(third));
    EXPECT_EQ(pool<HealthComponent>().Get(survivor).MaxValue, 400);
    EXPECT_EQ(pool<HealthComponent>().Get(survivor).CurrentValue, 400);
    for (int i = 0; i < 60; ++i) engine->frame(1.0f / 60);
    EXPECT_NEAR(pool<ViewComponent>().Get(survivor).Model->transform().localScale().x, 1.0f,
                1e-4f);
}

// Survivors of different kinds: a ranged one fires from its new model, a Vuvov dropped on a
// Slev leaves a Slev of the target's element; three merges park three old models.
TEST_F(DragTest, TheSurvivorKeepsItsKindAndARangedOneFiresFromItsNewModel) {
    const int tinki = buy(1, 1, MonstersID::Value::Tinki, ElementalType::Air);
    buy(0);
    dragTo(0, slot(1).position());
    ASSERT_TRUE(pool<RangeUnitComponent>().Has(tinki));
    engine::Transform* fire = pool<RangeUnitComponent>().Get(tinki).FirePoint;
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->parent(), &pool<ViewComponent>().Get(tinki).Model->transform());
    EXPECT_TRUE(pool<TinkiComponent>().Has(tinki));
    EXPECT_EQ(pool<ElementalComponent>().Get(tinki).CurrentType, ElementalType::Air);

    const int slev = buy(2, 1, MonstersID::Value::Slev, ElementalType::Darkness);
    buy(3, 1, MonstersID::Value::Vuvov, ElementalType::Earth);
    dragTo(3, slot(2).position());
    EXPECT_TRUE(pool<SlevComponent>().Has(slev));
    EXPECT_FALSE(pool<VuvovComponent>().Has(slev));
    EXPECT_EQ(pool<ElementalComponent>().Get(slev).CurrentType, ElementalType::Darkness);
    EXPECT_EQ(pool<LevelComponent>().Get(slev).Value, 2);

    dragTo(2, slot(1).position());  // level 2 onto level 2: the third merge
    EXPECT_EQ(pool<LevelComponent>().Get(tinki).Value, 3);
    int parked = 0;
    for (engine::Transform* t : engine->scene()->roots())
        parked += t->position() == engine::Vec3(0, 100, 0);
    EXPECT_EQ(parked, 3);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

// Touches in the hub: a card opens the collection, and with the collection open starts the
// wait before a card drag; every interface object under the finger is named in the log.
class HubTouchTest : public InterfaceFixture {};

TEST_F(HubTouchTest, ATouchOnACardOpensTheCollectionThenStartsACardDrag) {
    Tutorial::CurrentStage = Tutorial::Stage::TutorialsOver;
    start();
    engine::SceneObject& card =
        engine->scene()->createObject("TouchedCard", &object("Interface/Canvas").transform());
    card.setTag("Card");
    auto& rect = card.addComponent<engine::RectTransform>();
    rect.sizeDelta = {300, 300};
    card.addComponent<engine::Image>();
    engine->frame(1.0f / 60);
    const engine::Vec2 at = rect.screenRect().center();
    auto tap = [&] {
        auto& raw = engine->pointer().raw;
        raw.position = at;
        raw.pressed = raw.pressEvent = true;
        engine->frame(1.0f / 60);
        raw.pressed = false;
        raw.releaseEvent = true;
        engine->frame(1.0f / 60);
    };
    auto waits = [&] {
        std::vector<ecs::Entity> out;
        for (ecs::Entity e : world().Filter<ecs::Inc<DragWaitEvent>>()) out.push_back(e);
        return out;
    };

    ASSERT_FALSE(state().inCollection);
    tap();
    EXPECT_TRUE(logged("Hit TouchedCard"));
    EXPECT_TRUE(state().inCollection);
    EXPECT_TRUE(waits().empty());

    for (int i = 0; i < 70; ++i) engine->frame(1.0f / 60);  // the panel slides in
    // The press raises the wait; the card drag's own system counts it down from 0.4 s in the
    // same frame.
    auto& raw = engine->pointer().raw;
    raw.position = at;
    raw.pressed = raw.pressEvent = true;
    engine->frame(1.0f / 60);
    const auto raised = waits();
    ASSERT_EQ(raised.size(), 1u);
    const DragWaitEvent& w = world().GetPool<DragWaitEvent>().Get(raised[0]);
    EXPECT_EQ(w.CardObject, &card);
    EXPECT_EQ(w.DefaultParent, &object("Interface/Canvas").transform());
    EXPECT_EQ(w.DefaultPos, card.transform().position());
    EXPECT_GT(w.timerDrag, 0.4f - 2.0f / 60);
    EXPECT_LE(w.timerDrag, 0.4f);
    EXPECT_EQ(w.dragPosition, engine::Vec3(at.x, at.y, 0));
}

}  // namespace
}  // namespace game::test
