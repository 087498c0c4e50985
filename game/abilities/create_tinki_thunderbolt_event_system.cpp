#include "game/abilities/create_tinki_thunderbolt_event_system.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_object.h"

namespace game {

namespace {
constexpr const char* kReader = "CreateTinkiThunderboltEventSystem";
// Effects a bolt's list has room for at least (a chain in a crowd of a real battle's density
// stays under it), and lists of that size built as the scene starts: more than a battle's
// Tinkis have alive at once.
constexpr size_t kBoltListRoom = 16;
constexpr size_t kBoltListsAhead = 64;
// A big battle has more: lists for two bolts of each Tinki beyond the most the battle has had,
// built as soon as a new Tinki takes that count higher (by its spawn, which takes memory anyway).
constexpr size_t kBoltListsPerTinki = 2;
// And the effects those bolts show, beyond the ones the effects record has built as the scene
// starts: a bolt lives half a second, and at a real battle's density a Tinki has under four
// effects in play at its busiest (two bolts of a leap and a chained unit each).
constexpr size_t kBoltEffectsPerTinki = 4;
}  // namespace

void CreateTinkiThunderboltEventSystem::Init() {
    _aliveUnitLayer = AliveUnitMask(state->engine(), kReader);
    found_.reserve(kSphereQueryRoom);
    recycling::Reserve(kBoltListRoom * sizeof(TinkiThunderboltEffect), kBoltListsAhead);
}

void CreateTinkiThunderboltEventSystem::Run() {
    engine::Engine& eng = state->engine();
    if (const size_t seen = static_cast<size_t>(tinkis->Count()); seen > _mostTinkis) {
        recycling::ReserveMore(kBoltListRoom * sizeof(TinkiThunderboltEffect),
                               kBoltListsPerTinki * (seen - _mostTinkis));
        effect_.BuildAhead(*state, kBoltEffectsPerTinki * (seen - _mostTinkis));
        _mostTinkis = seen;
    }
    for (ecs::Entity eventEntity : thunderboltEvents) {
        const CreateTinkiThunderboltEvent e = events->Get(eventEntity);
        if (!CanChain(e)) {
            DeleteEvent(eventEntity);
            continue;
        }
        _tinkiEntity = e.TinkiEntity;
        _targetEntity = e.TargetEntity;
        CreateThunderboltEntity();

        const engine::Vec3 from = views->Get(_tinkiEntity).Transform->position();
        const engine::Vec3 target = views->Get(_targetEntity).Transform->position();
        const auto& colliders =
            OverlapSphere(eng, target, _chainRange, _aliveUnitLayer, kReader, found_);
        // At most one effect per collider plus the first leap: the list is sized once, and at
        // least to the common size, whose blocks were built ahead.
        thunderbolts->Get(_thunderboltEntity)
            .ThunderboltEffects.reserve(std::max(colliders.size() + 1, kBoltListRoom));
        CreateThunderboltEffect(from, target);
        eng.log().infof("Всего найдено: {}", colliders.size());

        const bool tinkiFriendly = fractions->Get(_tinkiEntity).isFriendly;
        for (engine::Collider* c : colliders) {
            const int u = EntityBehind(*c, kReader);
            if (u == ecs::kNone || u == _targetEntity || !unitTags->Has(u) || onBoard->Has(u) ||
                dead->Has(u) || !fractions->Has(u))
                continue;
            if (fractions->Get(u).isFriendly == tinkiFriendly) continue;
            InvokeDamageFromThunderbolt(u);
            const engine::SceneObject& o = c->object();
            const ViewComponent* v = views->Has(u) ? &views->Get(u) : nullptr;
            CreateThunderboltEffect(
                target, v && v->Transform ? v->Transform->position() : o.transform().position());
        }

        thunderbolts->Get(_thunderboltEntity).isCausedDamage = true;
        DeleteEvent(eventEntity);
    }
}

bool CreateTinkiThunderboltEventSystem::CanChain(const CreateTinkiThunderboltEvent& e) {
    auto placed = [&](int u) {
        return u >= 0 && world->IsAlive(u) && views->Has(u) && views->Get(u).Transform;
    };
    const char* missing = nullptr;
    int who = e.TinkiEntity;
    if (!placed(e.TinkiEntity))
        missing = "ViewComponent with a Transform";
    else if (!damages->Has(e.TinkiEntity))
        missing = "DamageComponent";
    else if (!levels->Has(e.TinkiEntity))
        missing = "LevelComponent";
    else if (!fractions->Has(e.TinkiEntity))
        missing = "FractionComponent";
    else if (!placed(e.TargetEntity)) {
        who = e.TargetEntity;
        missing = "ViewComponent with a Transform";
    }
    if (missing)
        state->engine().log().error(fmt::format(
            "CreateTinkiThunderboltEventSystem: entity {} ({} of the thunderbolt) has no {}, so "
            "no bolt is chained; the event is dropped (only units built by the monster spawner "
            "chain bolts)",
            who, who == e.TinkiEntity ? "the Tinki" : "the struck unit", missing));
    return !missing;
}

void CreateTinkiThunderboltEventSystem::CreateThunderboltEntity() {
    _thunderboltEntity = world->NewEntity();
    const int t = _thunderboltEntity;
    thunderbolts->Add(t);
    elements->Add(t).CurrentType = ElementalType::Air;
    damages->Add(t).Value = RoundHalfToEven(damages->Get(_tinkiEntity).Value * 0.5f);
    levels->Add(t).Value = levels->Get(_tinkiEntity).Value;
}

void CreateTinkiThunderboltEventSystem::CreateThunderboltEffect(const engine::Vec3& form,
                                                                const engine::Vec3& to) {
    TinkiThunderboltEffect effect;
    effect.Object = effect_.SpawnAt(*state, form);
    effect.Destination = to;
    thunderbolts->Get(_thunderboltEntity).ThunderboltEffects.push_back(effect);
}

void CreateTinkiThunderboltEventSystem::InvokeDamageFromThunderbolt(int undergoEntity) {
    const float damage = damages->Get(_thunderboltEntity).Value;
    damagingEvents->Add(world->NewEntity()).Invoke(undergoEntity, _thunderboltEntity, damage);
}

void CreateTinkiThunderboltEventSystem::DeleteEvent(int eventEntity) {
    events->Del(eventEntity);
    _tinkiEntity = ecs::kNone;
    _targetEntity = ecs::kNone;
    _thunderboltEntity = ecs::kNone;
}

}  // namespace game
