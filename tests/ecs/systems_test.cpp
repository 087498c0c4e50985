/*
 * Checks how a group of systems is wired and driven. Systems declare reference fields bound to
 * themselves, Inject points those fields at the world, the shared object, pools and filters, and
 * Init, Run and Destroy then go through the systems in the order they were added. The tests see
 * the effects through a shared GameState and through component values. Using a field before
 * Inject, or with a shared object of another type, must abort with a message naming the field.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ecs/ecs.hpp"

namespace {

struct GameState {
    std::vector<std::string> log;
    int ticks = 0;
};
struct OtherState {};

struct Position {
    int x = 0;
};
struct Velocity {
    int dx = 0;
};
struct Frozen {};

// Logs its lifecycle calls under its own name.
template <char Id>
struct Logger : ecs::System {
    ecs::SharedRef<GameState> state{this};
    void Init() override { state->log.push_back(std::string("init ") + Id); }
    void Run() override { state->log.push_back(std::string("run ") + Id); }
    void Destroy() override { state->log.push_back(std::string("destroy ") + Id); }
};

struct MoveSystem : ecs::System {
    // Passing this ties each field to its system, which lets the error messages below name both.
    // The fields can't be used before Inject.
    ecs::WorldRef world{this};
    ecs::SharedRef<GameState> state{this};
    ecs::PoolRef<Position> positions{this};
    ecs::PoolRef<Velocity> velocities{this};
    ecs::FilterRef<ecs::Inc<Position, Velocity>, ecs::Exc<Frozen>> moving{this};

    void Init() override {
        const ecs::Entity e = world->NewEntity();
        positions->Add(e);
        velocities->Add(e).dx = 5;
    }
    void Run() override {
        ++state->ticks;
        // An entity with Frozen is left out by the filter, so its position stays as it is even if
        // it has a velocity.
        for (ecs::Entity e : moving) positions->Get(e).x += velocities->Get(e).dx;
    }
};

// Does nothing; a group runs fine with systems that override nothing.
struct IdleSystem : ecs::System {};

TEST(Systems, InitRunAndDestroyGoInOrderOfAddition) {
    ecs::World world;
    GameState state;
    // world and state are declared first so that they outlive the group, whose systems hold
    // references to them.
    ecs::Systems systems(world, &state);
    systems.Add(new Logger<'a'>);
    systems.Add(std::make_unique<IdleSystem>());
    systems.Add(std::make_unique<Logger<'b'>>());
    systems.Inject();
    systems.Init();
    systems.Run();
    systems.Run();
    systems.Destroy();
    // IdleSystem leaves no trace, and Destroy runs in the order of addition too, not in reverse.
    const std::vector<std::string> want = {"init a", "init b", "run a",     "run b",
                                           "run a",  "run b",  "destroy a", "destroy b"};
    EXPECT_EQ(state.log, want);
}

TEST(Systems, InjectsWorldSharedObjectPoolsAndFilters) {
    ecs::World world;
    GameState state;
    ecs::Systems systems(world, &state);
    MoveSystem& move = systems.Add(new MoveSystem);
    systems.Inject();
    EXPECT_EQ(&*move.world, &world);
    EXPECT_EQ(&*move.state, &state);
    EXPECT_EQ(&*move.positions, &world.GetPool<Position>());
    // The extra parentheses keep the commas of the template arguments from splitting the macro's
    // arguments.
    EXPECT_EQ(&*move.moving, &(world.Filter<ecs::Inc<Position, Velocity>, ecs::Exc<Frozen>>()));

    systems.Init();
    // Created after Init, so the system's own entity has id 0, which the check below relies on.
    // Two runs move that one by 5 each to x = 10, while the frozen one stays at 0 despite its
    // speed of 100.
    const ecs::Entity frozen = world.NewEntity();
    world.GetPool<Position>().Add(frozen);
    world.GetPool<Velocity>().Add(frozen).dx = 100;
    world.GetPool<Frozen>().Add(frozen);
    systems.Run();
    systems.Run();
    EXPECT_EQ(state.ticks, 2);
    EXPECT_EQ(world.GetPool<Position>().Get(0).x, 10);
    EXPECT_EQ(world.GetPool<Position>().Get(frozen).x, 0);
}

TEST(Systems, ASystemAddedAfterInjectIsInjectedToo) {
    ecs::World world;
    GameState state;
    ecs::Systems systems(world, &state);
    systems.Inject();
    // No second Inject follows: once the group is injected, Add has to fill the fields itself.
    auto& late = systems.Add(new Logger<'z'>);
    EXPECT_EQ(&*late.state, &state);
    EXPECT_NE(late.Name().find("Logger"), std::string_view::npos);
}

TEST(SystemsDeathTest, InjectionMistakesNameTheSystemAndField) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ecs::World world;
            OtherState other;
            ecs::Systems systems(world, &other);
            systems.Add(new MoveSystem);
            systems.Inject();
        },
        "system .*MoveSystem: field ecs::SharedRef<.*GameState> but the group's shared object "
        "is .*OtherState");
    // Without a shared object the world can still be injected, so the first field to fail is again
    // the SharedRef.
    EXPECT_DEATH(
        {
            ecs::World world;
            ecs::Systems systems(world);
            systems.Add(new MoveSystem);
            systems.Inject();
        },
        "MoveSystem: field ecs::SharedRef<.*GameState> but the group's shared object is nothing");
    // Inject is left out on purpose. Init touches world first, so WorldRef is the field named.
    EXPECT_DEATH(
        {
            ecs::World world;
            GameState state;
            ecs::Systems systems(world, &state);
            systems.Add(new MoveSystem);
            systems.Init();
        },
        "system .*MoveSystem: field ecs::WorldRef used before Systems::Inject");
    // A system outside any group has no system name to report, so the message says that instead.
    EXPECT_DEATH(
        {
            MoveSystem loose;
            loose.positions->Count();
        },
        "not added to any group: field ecs::PoolRef<.*Position> used before Systems::Inject");
}

}  // namespace
