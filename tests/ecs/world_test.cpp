/*
 * Checks the life of entities and their components in a world. An entity dies when it is deleted
 * or loses its last component, its id then waits in a queue for reuse, and a packed handle tells
 * the old holder of an id from the new one. The pool tests check that values stay with their
 * entities through deletes, that a new component starts from its defaults, and that misuse aborts
 * in debug builds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ecs/ecs.hpp"

namespace {

// Mixes nonzero defaults with members that own memory, so a slot that was merely zeroed, or still
// holds old contents, differs from a fresh value.
struct Health {
    int max = 100;
    int current = 0;
    float regen = 0.5f;
    bool dead = false;
    std::string label;
    std::vector<int> history;
    const void* owner = nullptr;
};
struct Marker {
    int value = 0;
};
struct Stunned {};

TEST(World, DeletingTheLastComponentFreesTheIdForReuse) {
    enum class How { kPoolDel, kDelEntity, kDelEntityWithoutComponents };
    // Three ways to die must end in the same state: removing components one by one, deleting an
    // entity that has some, and deleting one that never had any.
    for (How how : {How::kPoolDel, How::kDelEntity, How::kDelEntityWithoutComponents}) {
        SCOPED_TRACE(static_cast<int>(how));
        ecs::World world;
        auto& health = world.GetPool<Health>();
        auto& stunned = world.GetPool<Stunned>();
        // A bystander that must survive each variant. It also makes the count after the deletion 1
        // and not 0.
        const ecs::Entity keep = world.NewEntity();
        health.Add(keep);
        const ecs::Entity e = world.NewEntity();
        if (how != How::kDelEntityWithoutComponents) {
            health.Add(e);
            stunned.Add(e);
        }
        switch (how) {
            case How::kPoolDel:
                health.Del(e);
                EXPECT_TRUE(world.IsAlive(e)) << "one component is left";
                stunned.Del(e);
                break;
            case How::kDelEntity:
            case How::kDelEntityWithoutComponents:
                world.DelEntity(e);
                break;
        }
        EXPECT_FALSE(world.IsAlive(e));
        EXPECT_FALSE(health.Has(e));
        EXPECT_FALSE(stunned.Has(e));
        EXPECT_EQ(world.GetEntitiesCount(), 1);
        // The freed id is the only one waiting, so it comes back before a fresh one is made.
        EXPECT_EQ(world.NewEntity(), e);
        EXPECT_TRUE(world.IsAlive(keep));
        EXPECT_TRUE(health.Has(keep));
    }
}

TEST(World, FreedIdsAreReusedOldestFirst) {
    ecs::World world;
    std::vector<ecs::Entity> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(world.NewEntity());
    world.DelEntity(ids[2]);
    world.DelEntity(ids[0]);
    world.DelEntity(ids[3]);
    // The queue holds 2, 0, 3 in order of deletion. Taking 2 and then freeing 1 leaves 0, 3, 1,
    // and the ids come back in just that order. Reuse by newest or by smallest id would fail here.
    EXPECT_EQ(world.NewEntity(), ids[2]);
    world.DelEntity(ids[1]);
    EXPECT_EQ(world.NewEntity(), ids[0]);
    EXPECT_EQ(world.NewEntity(), ids[3]);
    EXPECT_EQ(world.NewEntity(), ids[1]);
    EXPECT_EQ(world.NewEntity(), 4) << "a fresh id only once the queue is empty";
}

TEST(World, PackedEntityStopsResolvingWhenTheIdIsReissued) {
    ecs::World world;
    auto& marker = world.GetPool<Marker>();
    const ecs::Entity e = world.NewEntity();
    marker.Add(e);
    const ecs::PackedEntity packed = world.Pack(e);
    EXPECT_EQ(world.Unpack(packed), e);
    // Marker is the only component, so removing it also kills the entity and frees its id.
    marker.Del(e);
    const ecs::Entity again = world.NewEntity();
    ASSERT_EQ(again, e);
    // The id is alive again, but under a new generation, so the old handle must give kNone and not
    // the new entity.
    EXPECT_EQ(world.Unpack(packed), ecs::kNone);
    EXPECT_EQ(world.Unpack(world.Pack(again)), again);
    EXPECT_EQ(world.Unpack(world.Pack(ecs::kNone)), ecs::kNone);
}

TEST(Pool, AddGivesAFreshValueEvenInARecycledSlot) {
    ecs::World world;
    auto& health = world.GetPool<Health>();
    const ecs::Entity a = world.NewEntity();
    const ecs::Entity b = world.NewEntity();
    int dummy = 0;
    for (ecs::Entity e : {a, b}) {
        Health& h = health.Add(e);
        // Sets each member to something other than its default, so leftovers of any kind would
        // show up in the checks below.
        h = Health{7, 3, 2.f, true, "dirty", {1, 2, 3}, &dummy};
    }
    // Both entities are emptied so that the next Add finds only used slots behind it.
    health.Del(a);
    health.Del(b);
    const ecs::Entity c = world.NewEntity();
    const Health& fresh = health.Add(c);
    EXPECT_EQ(fresh.max, 100) << "default member initialisers apply";
    EXPECT_EQ(fresh.current, 0);
    EXPECT_EQ(fresh.regen, 0.5f);
    EXPECT_FALSE(fresh.dead);
    EXPECT_TRUE(fresh.label.empty());
    EXPECT_TRUE(fresh.history.empty());
    EXPECT_EQ(fresh.owner, nullptr);
}

TEST(Pool, SwapOnDeleteKeepsEveryOtherValueWithItsEntity) {
    ecs::World world;
    auto& marker = world.GetPool<Marker>();
    std::vector<ecs::Entity> ids;
    for (int i = 0; i < 6; ++i) {
        ids.push_back(world.NewEntity());
        marker.Add(ids.back()).value = i * 10;
    }
    marker.Del(ids[0]);
    marker.Del(ids[3]);
    marker.Del(ids[5]);  // the last slot
    EXPECT_EQ(marker.Count(), 3);
    // The survivors must still read 10, 20 and 40, whichever slots their values now occupy.
    for (int i : {1, 2, 4}) EXPECT_EQ(marker.Get(ids[i]).value, i * 10);
    // The three deleted entities had no other component and so died; the oldest freed id, that of
    // ids[0], is issued again here. The pool must not take it for the former holder.
    const ecs::Entity other = world.NewEntity();
    world.GetPool<Stunned>().Add(other);
    marker.Del(other);  // does not have it: no-op
    EXPECT_EQ(marker.Count(), 3);
    EXPECT_EQ(world.ComponentCount(other), 1);
}

TEST(Pool, TagsAndDataComponentsCountPerEntity) {
    ecs::World world;
    auto& stunned = world.GetPool<Stunned>();
    auto& marker = world.GetPool<Marker>();
    const ecs::Entity e = world.NewEntity();
    stunned.Add(e);
    marker.Add(e);
    EXPECT_EQ(world.ComponentCount(e), 2);
    EXPECT_TRUE(stunned.Has(e));
    // Has must answer false, not fail, for kNone and for an id far beyond those created.
    EXPECT_FALSE(stunned.Has(ecs::kNone));
    EXPECT_FALSE(stunned.Has(12345));
    stunned.Del(e);
    EXPECT_EQ(world.ComponentCount(e), 1);
    EXPECT_TRUE(world.IsAlive(e));
}

TEST(World, EachWorldHasItsOwnPools) {
    ecs::World first;
    ecs::World second;
    const ecs::Entity e = first.NewEntity();
    first.GetPool<Marker>().Add(e).value = 5;
    // Gives the second world a live entity with the same id, so the check fails if pools were
    // shared between worlds.
    second.NewEntity();
    EXPECT_FALSE(second.GetPool<Marker>().Has(e));
    EXPECT_EQ(&first.GetPool<Marker>(), &first.GetPool<Marker>());
}

#ifndef NDEBUG
TEST(PoolDeathTest, MisuseAbortsNamingTheComponentAndEntity) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ecs::World world;
            const ecs::Entity e = world.NewEntity();
            world.GetPool<Marker>().Add(e);
            world.GetPool<Marker>().Add(e);
        },
        "Add<.*Marker>: entity 0 already has this component");
    EXPECT_DEATH(
        {
            ecs::World world;
            world.NewEntity();
            const ecs::Entity e = world.NewEntity();
            world.GetPool<Marker>().Get(e);
        },
        "Get<.*Marker>: entity 1 does not have this component");
    EXPECT_DEATH(
        {
            ecs::World world;
            const ecs::Entity e = world.NewEntity();
            world.GetPool<Stunned>().Add(e);
            world.DelEntity(e);
            world.GetPool<Marker>().Add(e);
        },
        "Add<.*Marker>: entity 0 is not alive");
}
#endif

}  // namespace
