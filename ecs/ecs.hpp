// Mergefront entity-component-system.
//
// Everything game logic touches each frame lives here: worlds, component pools, filters and
// systems, and the introspection used for world dumps (see HEADERS at the end of this comment).
//
// ENTITIES
//   An entity is a plain int32 id (`ecs::Entity`); `ecs::kNone` (-1) means "no entity".
//   `World::NewEntity()` issues an id, `World::DelEntity(e)` deletes all its components and the
//   entity. Deleting the last component of an entity deletes the entity too, so an event's consumer
//   frees the event entity just by deleting the event component. A fresh entity with no component
//   yet stays alive until it gets and loses one, or until DelEntity.
//
//   Id reuse: freed ids go to the back of a FIFO queue and NewEntity takes the oldest freed id
//   first (a new id is only minted when the queue is empty). Delaying reuse this way gives a stale
//   id the longest possible time to be caught as dead. Ids stay small and dense.
//
//   Stale ids: every id slot carries a generation that is bumped when the entity dies. Debug
//   builds (no NDEBUG) abort when Pool::Add/Get/Del touches a dead entity. An id that has already
//   been reissued cannot be told apart from the new entity, so code that keeps an entity across
//   frames should hold an `ecs::PackedEntity` (World::Pack / World::Unpack), which remembers the
//   generation and resolves to kNone once the entity is gone.
//
// POOLS
//   One `Pool<T>` per component type per world (`world.GetPool<T>()`). `Add(e)` returns a
//   value-initialised `T{}` (default member initialisers apply, everything else is zero, false or
//   empty). Adding a component the entity already has aborts in debug builds with the component
//   name and the entity; release builds return the existing component untouched. `Get(e)` on a
//   missing component aborts in debug builds. `Del(e)` on a missing component does nothing.
//   Empty structs (tags) store no per-entity data.
//   References returned by Add/Get stay valid until the next Add or Del on the same pool.
//
// FILTERS
//   `world.Filter<ecs::Inc<A, B>, ecs::Exc<C>>()` returns the world's filter for that include and
//   exclude set (created once, then cached). `for (ecs::Entity e : filter)` walks the smallest
//   included pool and checks the other sets at each step, so a filter over a rare component costs
//   in proportion to that component's count, not to the number of entities.
//
//   Changing the world while iterating is allowed, with these rules:
//   - each entity is visited at most once per pass;
//   - membership is checked when an entity is reached, so an entity that stops matching before it
//     is reached (a component deleted, an excluded component added, the entity deleted) is skipped
//     and a system never reads a component that was deleted under it;
//   - entities created during the pass are never visited in that pass, and neither is an entity
//     whose driving component (the smallest include pool's) was added during the pass. An older
//     entity that lacked some other include component and gains it mid-pass may or may not be
//     visited, depending on which pool drives the pass: don't rely on either outcome;
//   - the body may delete the current entity or its components, and may Add/Del on any entity.
//   While a pass runs, deletions from the driving pool leave holes that are closed when the last
//   pass over that pool ends (when its loop exits), so iteration indices never shift under a loop.
//   `GetEntitiesCount()`, `empty()` and `First()` walk the filter the same way.
//
// OWNING FILTERS (packed walks)
//   For hot systems over many entities, `world.OwningFilter<ecs::Inc<A, B>, ecs::Exc<C>>()` returns
//   the same filter as `world.Filter<...>()` and makes it own its include pools: the entities that
//   match are kept packed at the front of every included pool, in the same order in each. Adds and
//   deletes on the included pools and on the excluded ones swap entities in and out of that packed
//   range (adding C moves an entity out, deleting C moves it back in). Then
//     moving.Each<Position, const Velocity>([](Position& p, const Velocity& v) { p.x += v.x; });
//   walks plain contiguous arrays, a loop the compiler vectorises. The callback may also take the
//   entity first: `[](ecs::Entity e, Position& p, const Velocity& v)`. For hand-written loops,
//     auto [ps, vs, n] = moving.Packed<Position, Velocity>();   // Position*, Velocity*, int32_t
//   gives the arrays themselves (`PackedEntities()` gives the entity ids in the same order). Tags
//   can be named in Each (every element is the one tag value) but not in Packed.
//   - A pool has at most one owner. Asking a second filter to own a pool that another owning filter
//     already owns aborts in debug builds, naming the pool and both filters; release builds leave
//     the second filter non-owning, where Each falls back to the per-entity walk and Packed aborts.
//     `IsOwning()` tells which one you got.
//   - During Each, Add and Del on the filter's included or excluded pools are forbidden (also
//     through DelEntity): debug builds abort naming the pool and the entity, release builds leave
//     the walk undefined. Writing component values, creating entities and Add/Del on any other
//     pool are fine. The arrays from Packed are valid until the next Add/Del on those pools. To
//     delete while walking, collect the entities and delete after the walk, or use the per-entity
//     loop, whose rules above hold unchanged for owned pools.
//   - Owning changes the storage order of the owned pools, and an Add or Del on any pool the filter
//     names may move elements of every owned pool, so references into an owned pool stay valid only
//     until the next Add or Del on any of the filter's pools (not just the same pool).
//   - While a per-entity pass walks an owned pool, the packed range is not reordered under it
//     (iteration indices must not shift); it is rebuilt when that pass ends, in one sweep over the
//     smallest owned pool. A packed walk asked for in between falls back to the per-entity walk
//     (Each) or aborts (Packed).
//
// SYSTEMS
//   Derive from `ecs::System`, override any of Init/Run/Destroy, declare what the system needs as
//   self-registering fields, one line each:
//     struct MoveSystem : ecs::System {
//         ecs::WorldRef world{this};
//         ecs::SharedRef<GameState> state{this};
//         ecs::PoolRef<Position> positions{this};
//         ecs::FilterRef<ecs::Inc<Position, Velocity>, ecs::Exc<Frozen>> moving{this};
//         void Run() override { for (ecs::Entity e : moving) positions->Get(e).x += 1; }
//     };
//   `ecs::OwningFilterRef<...>` is the same field for an owning filter (see OWNING FILTERS).
//   `ecs::Systems group(world, &gameState)` then Add (in order), Inject, Init, Run every frame,
//   Destroy. Init, Run and Destroy all go in the order systems were added. A SharedRef whose type
//   differs from the group's shared object, or using any field before Inject, aborts with a
//   message naming the system and the field type.
//
// INTROSPECTION
//   Components are registered for dumps with ECS_COMPONENT (ecs/component.hpp), right after their
//   definition, in the same namespace:
//     struct Health { int MaxValue = 0; int CurrentValue = 0; };
//     ECS_COMPONENT(Health, MaxValue, CurrentValue)
//     struct Frozen {};
//     ECS_COMPONENT(Frozen)
//   and described once, in one .cpp file that includes ecs/describe.hpp: ECS_DESCRIBE(Health).
//   `ecs::DumpWorld(world)` (ecs/dump.hpp) gives {"entities": [{"id": N, "components": {"Health":
//   {"MaxValue": .., "CurrentValue": ..}, "Frozen": {}}}]} with entities by ascending id,
//   components by name and fields in declared order. ecs/describe.hpp says how field values are
//   written. Unregistered component types work everywhere else but are left out of dumps.
//
// HEADERS
//   This header is the everyday include: world, pools, filters, systems and injection, and no
//   JSON. ecs/fwd.hpp names the types for headers that only pass them around; ecs/component.hpp
//   (no JSON at all) registers components in their headers; ecs/describe.hpp (the JSON forward
//   declarations) builds their writers; ecs/dump.hpp (the JSON library) dumps worlds. Link the `ecs` target.
#pragma once

#include "ecs/filter.hpp"
#include "ecs/fwd.hpp"
#include "ecs/pool.hpp"
#include "ecs/systems.hpp"
#include "ecs/world.hpp"
