/*
 * Turns each spawn event into a unit: an entity with its components and a cloned scene object that
 * it points to. Run takes the events one by one; CloneChecked either hands over a root with the
 * parts Build relies on or logs the reason and gives null, and DeleteEvent ends the event in both
 * cases. The entity is created only after the clone has passed, so a refusal has no entity to
 * undo. The kind steps take no arguments: they read the current event and unit from two members
 * that hold ids only while an event is being worked on.
 */
#include "game/battlefield/monster_spawn_event_system.h"

#include <fmt/core.h>

#include <cmath>

#include "engine/animation/animator.h"
#include "engine/content/template.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene.h"
#include "game/battlefield/buy_feedback.h"
#include "game/combat/ecs_info_mb.h"
#include "game/combat/healthbar_mb.h"
#include "game/core/scripts.h"
#include "game/core/tutorial.h"

namespace game {

namespace {

// Units each zone list has room for from the spawn on (a zone in a crowded fight holds more,
// and its list grows then).
constexpr size_t kZoneListRoom = 16;
// And for the units that choose a monster as their target (its IsTarget list).
constexpr size_t kAttackerListRoom = 8;

// The zone scripts are found by their registered names, so spawning does not depend on the
// zone classes themselves.
engine::SceneObject* FirstWithScript(engine::SceneObject& root, const std::string& type) {
    engine::SceneObject* found = nullptr;
    root.forEachInTree(
        [&](engine::SceneObject& o) {
            // The walk goes on after a match; this keeps the first object found instead of the
            // last.
            if (found) return;
            for (auto& c : o.components())
                if (c->typeName() == type) {
                    found = &o;
                    return;
                }
        },
        false);
    return found;
}

// Gives a unit-length rotation whatever the length of q; a length under 1e-6 (1e-12 squared)
// counts as unset.
engine::Quat Rotation(const engine::Quat& q) {
    // A producer that left Direction unset gives the zero quaternion: no rotation then.
    return glm::dot(q, q) < 1e-12f ? engine::Quat(1, 0, 0, 0) : glm::normalize(q);
}

}  // namespace

float MonsterSpawnEventSystem::LevelFactor(int level) {
    return std::pow(2.0f, static_cast<float>(level - 1));
}

// For levels from 1 up the power is already whole, so rounding only guards the conversion to int:
// level 3 gives 4.
int MonsterSpawnEventSystem::RoundedLevelFactor(int level) {
    return static_cast<int>(std::nearbyint(LevelFactor(level)));
}

// DeleteEvent runs whether or not a monster was made, so a refused event is reported once and not
// tried again on the next run.
void MonsterSpawnEventSystem::Run() {
    for (ecs::Entity eventEntity : spawnEvents) {
        _monsterSpawnEventEntity = eventEntity;
        const MonsterSpawnEvent e = events->Get(eventEntity);  // a copy: pools grow below
        if (engine::SceneObject* root = CloneChecked(e)) Build(e, *root);
        DeleteEvent();
    }
}

std::string MonsterSpawnEventSystem::CannotSpawn(
    const GameState& state, bool friendly, int level,
    const std::vector<MonsterVisualAndAnimations>& visuals, const engine::Transform* holder) {
    // Must stay ahead of the indexing below. Levels count from 1 and entries from 0: with 3
    // entries, level 3 uses index 2, while levels 0 and 4 are refused.
    if (level < 1 || level > static_cast<int>(visuals.size()))
        return fmt::format(
            "VisualAndAnimations has {} entries, none for this level (index {}); give the card one "
            "entry per level",
            visuals.size(), level - 1);
    const MonsterVisualAndAnimations& entry = visuals[size_t(level - 1)];
    if (!entry.ModelPrefab)
        return fmt::format("its VisualAndAnimations entry '{}' has no ModelPrefab", entry.Name);
    const GetMonster* catalogue = state._monsterStorage;
    if (!catalogue || !catalogue->MainMonsterPrefab)
        return "the monster catalogue (EcsStartup._monsterStorage) has no MainMonsterPrefab";
    if (friendly && !holder)
        return "a friendly monster needs the board slot (Holder) it is bought onto";
    // Checked here because Build puts a friendly root on this layer by name, at a point where it
    // can no longer refuse.
    if (friendly && state.engine().project().layer("OnBoardUnit") < 0)
        return "the project has no layer \"OnBoardUnit\"";
    return {};
}

// Refusals that need no clone come first; the template's parts are then looked up on the
// instantiated root. A non-null result is what allows Build to use those parts without testing
// them again.
engine::SceneObject* MonsterSpawnEventSystem::CloneChecked(const MonsterSpawnEvent& e) {
    engine::Engine& eng = state->engine();
    auto fail = [&](const std::string& what) {
        eng.log().error(fmt::format(
            "MonsterSpawnEventSystem: cannot spawn {} monster {} at level {}: {}; the event is "
            "dropped",
            e.isFriendly ? "friendly" : "enemy", MonsterName(e.MonsterID), e.Level, what));
    };
    if (std::string why =
            CannotSpawn(*state, e.isFriendly, e.Level, e.VisualAndAnimations, e.Holder);
        !why.empty()) {
        fail(why);
        return nullptr;
    }
    GetMonster* catalogue = state->_monsterStorage;

    engine::Scene& scene = *eng.scene();
    engine::SceneObject& root =
        scene.instantiate(*catalogue->MainMonsterPrefab, e.SpawnPoint, Rotation(e.Direction));
    std::string missing;
    // Collects the absent parts instead of stopping at the first, so one log line can name
    // several, such as "Rigidbody, Animator".
    auto need = [&](bool present, const char* part) {
        if (!present) missing += (missing.empty() ? "" : ", ") + std::string(part);
    };
    need(root.getComponent<engine::Rigidbody>(), "Rigidbody");
    need(root.getComponent<engine::Animator>(), "Animator");
    need(root.getComponent<engine::NavMeshAgent>(), "NavMeshAgent");
    need(root.getComponent<UnitTagMB>(), "UnitTagMB");
    need(root.getComponentInChildren<HealthbarMB>(true), "HealthbarMB");
    if (!missing.empty()) {
        fail(fmt::format("its template '{}' has no {} on its root object",
                         catalogue->MainMonsterPrefab->id(), missing));
        // Switched off before it is destroyed, so the rejected clone is inactive whenever the
        // removal itself takes effect.
        root.setActive(false);
        scene.destroy(root);
        return nullptr;
    }
    return &root;
}

// Relies on CloneChecked having accepted this event: the level index, the model and the required
// root parts are used unchecked. EcsInfoMB is not among the required parts, which is why `info` is
// tested for null.
void MonsterSpawnEventSystem::Build(const MonsterSpawnEvent& e, engine::SceneObject& root) {
    engine::Engine& eng = state->engine();
    engine::Scene& scene = *eng.scene();
    const MonsterVisualAndAnimations& visuals = e.VisualAndAnimations[size_t(e.Level - 1)];
    const float factor = LevelFactor(e.Level);

    // 1. The entity, its view and level.
    _monsterEntity = world->NewEntity();
    // The id is also kept in _monsterEntity, since the kind steps called at the end find the unit
    // through that member.
    const int m = _monsterEntity;
    views->Add(m).EntityNumber = m;
    levels->Add(m).Value = e.Level;

    // 2-3. The root object (already cloned at the spawn point) and the level's model in it.
    engine::SceneObject& model =
        scene.instantiate(*visuals.ModelPrefab, root.transform().position(), Rotation(e.Direction),
                          &root.transform());
    auto* bar = root.getComponentInChildren<HealthbarMB>(true);
    auto* info = root.getComponent<EcsInfoMB>();
    {
        ViewComponent& v = views->Get(m);
        v.GameObject = &root;
        v.Transform = &root.transform();
        v.Model = &model;
        v.VisualAndAnimations = e.VisualAndAnimations;
        // 4-5. Health bar and entity link.
        v.HealthBarMB = bar;
        v.EcsInfoMB = info;
    }
    bar->Init(&*world, &*state);
    bar->FitAbove(model);
    if (info) info->Init(&*world, m);

    // 6. Side, body, animations, agent, targeting.
    fractions->Add(m).isFriendly = e.isFriendly;
    physics->Add(m).Rigidbody = root.getComponent<engine::Rigidbody>();
    auto* animator = root.getComponent<engine::Animator>();
    animables->Add(m).Animator = animator;
    animator->setController(visuals.RuntimeAnimatorController);
    animator->setAvatar(visuals.Avatar);
    unitTags->Add(m);
    auto* agent = root.getComponent<engine::NavMeshAgent>();
    movables->Add(m).NavMeshAgent = agent;
    agent->speed = e.MoveSpeed;
    Targetable& t = targetables->Add(m);
    t.TargetEntity = ecs::kNone;
    // Room for a crowded fight's zones now, so that the zones' first reports need no memory.
    for (std::vector<int>* list :
         {&t.EntitysInDetectionZone, &t.EntitysInMeleeZone, &t.EntitysInRangeZone})
        list->reserve(kZoneListRoom);
    // This list goes to the shared state, not into this monster's Targetable; one is added for
    // each monster built.
    state->AttackerListsAhead.emplace_back().reserve(kAttackerListRoom);
    // Either zone stays null when the template has no object with that script;
    // DisableAttackZonesIfNeed allows for it.
    t.MeleeZone = FirstWithScript(root, "MeleeZoneMB");
    t.RangeZone = FirstWithScript(root, "RangeZoneMB");

    // 7. Health, scaled, and the bar sized to it.
    const float health = e.Health * factor;
    // Maximum and current value start equal, so a monster enters at full health: 100 base health
    // at level 3 gives 400 for both.
    HealthComponent& h = healths->Add(m);
    h.MaxValue = health;
    h.CurrentValue = health;
    bar->SetMaxHealth(health);
    bar->object().setActive(true);

    // 8. Element, damage and bounty.
    elements->Add(m).CurrentType = e.Elemental;
    damages->Add(m).Value = e.Damage * factor;
    // Uses the whole-number factor, unlike health and damage: a cost of 15 at level 3 gives a
    // bounty of 60.
    droppingGold->Add(m).GoldValue = e.Cost * RoundedLevelFactor(e.Level);

    // 9. A bought monster waits on its slot.
    if (e.isFriendly) {
        onBoard->Add(m);
        root.transform().setParent(e.Holder, true);
        // The slot's rotation replaces the one the clone took from the event's Direction.
        root.transform().setRotation(e.Holder->rotation());
        root.setTag("Friendly");
        root.getComponent<UnitTagMB>()->IsFriendly = true;
        root.setLayer("OnBoardUnit");
        // Repeats the call of step 7 with the same maximum, and has to come after IsFriendly is
        // set above, since the first call ran before that.
        bar->SetMaxHealth(healths->Get(m).MaxValue);  // now green
        agent->setEnabled(false);
        // A purchase counts for the tutorial only while this stage is current; enemies never get
        // here.
        if (Tutorial::CurrentStage == Tutorial::Stage::TwoBuysMonsters)
            Tutorial::TwoBuysMonsters::AddSpawn();
    }

    // 10-11.
    AddMonstersSpecificity();
    // Has to follow AddMonstersSpecificity: the choice of zone depends on whether that step added
    // a RangeUnitComponent.
    DisableAttackZonesIfNeed();
    bar->FollowNow();
    if (e.isFriendly) ShowSpawnBurst(eng, root, model);
}

// Reads the kind from the event entity itself, so the event must still exist here; Run deletes it
// only after Build returns.
void MonsterSpawnEventSystem::AddMonstersSpecificity() {
    switch (events->Get(_monsterSpawnEventEntity).MonsterID) {
        case MonstersID::Value::Vuvov:
            StoonsComponents();
            break;
        case MonstersID::Value::Tinki:
            TinkisComponents();
            break;
        case MonstersID::Value::Sparky:
            SparkysComponents();
            break;
        case MonstersID::Value::Bable:
            BablesComponents();
            break;
        case MonstersID::Value::Slev:
            SlevsComponents();
            break;
        default:  // Default and unknown kinds: a plain melee fighter
            break;
    }
}

void MonsterSpawnEventSystem::StoonsComponents() {
    vuvovs->Add(_monsterEntity);
}

// The one kind given a RangeUnitComponent here. The fire point is searched for in the level's
// model, so ViewComponent.Model must be set before this runs.
void MonsterSpawnEventSystem::TinkisComponents() {
    tinkis->Add(_monsterEntity);
    engine::SceneObject* model = views->Get(_monsterEntity).Model;
    auto* firePoint = model ? model->getComponentInChildren<FirePointMB>(true) : nullptr;
    engine::Transform* point = nullptr;
    if (firePoint) {
        point = firePoint->GetFirePoint();  // logs when the point is not set
    } else {
        state->engine().log().error(
            fmt::format("{} dont have information about their «FirePoint». Check Inspector.",
                        model ? model->name() : std::string("Tinki model")));
    }
    // Added even when no point was found: the unit then still counts as ranged and loses its melee
    // zone, with a null FirePoint that readers must expect.
    ranged->Add(_monsterEntity).FirePoint = point;
}

void MonsterSpawnEventSystem::SparkysComponents() {
    sparkies->Add(_monsterEntity);
}

void MonsterSpawnEventSystem::BablesComponents() {
    bables->Add(_monsterEntity);
}

void MonsterSpawnEventSystem::SlevsComponents() {
    slevs->Add(_monsterEntity);
}

// Leaves a unit with the zone that fits its way of fighting: a Tinki has its melee zone switched
// off, a Sparky its range zone.
void MonsterSpawnEventSystem::DisableAttackZonesIfNeed() {
    const Targetable& t = targetables->Get(_monsterEntity);
    engine::SceneObject* unused = ranged->Has(_monsterEntity) ? t.MeleeZone : t.RangeZone;
    if (unused) unused->setActive(false);
}

// The event is removed through the stored id, so the id is cleared only afterwards. Clearing both
// keeps one event's ids from leaking into the next.
void MonsterSpawnEventSystem::DeleteEvent() {
    events->Del(_monsterSpawnEventEntity);
    _monsterSpawnEventEntity = ecs::kNone;
    _monsterEntity = ecs::kNone;
}

}  // namespace game
