/*
 * Checks which entities an ECS filter visits, first in a world at rest and then while the loop
 * body changes that world. Scene bundles a world, its pools and the filter most tests walk: A and
 * B without C. The table of mutations makes one edit at a fixed point of a pass, and the random
 * test makes many while keeping its own record of what has to be visited. Both also compare
 * component values, so that a value which ends up with the wrong entity is noticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "ecs/ecs.hpp"

namespace {

struct A {
    int value = 0;
};
struct B {
    int value = 0;
};
struct C {};
struct D {};

struct Scene {
    // n entities with A and B, A.value = B.value = index.
    std::vector<ecs::Entity> Spawn(int n) {
        std::vector<ecs::Entity> out;
        for (int i = 0; i < n; ++i) {
            const ecs::Entity e = world.NewEntity();
            a.Add(e).value = i;
            b.Add(e).value = i;
            out.push_back(e);
        }
        return out;
    }

    // Must stay the first member: the references below are initialised from it, in order of
    // declaration. They stay bound to this world, which is why a Scene is handed around by
    // reference.
    ecs::World world;
    ecs::Pool<A>& a = world.GetPool<A>();
    ecs::Pool<B>& b = world.GetPool<B>();
    ecs::Pool<C>& c = world.GetPool<C>();
    ecs::Pool<D>& d = world.GetPool<D>();
    ecs::Filter& ab = world.Filter<ecs::Inc<A, B>, ecs::Exc<C>>();
};

// Inheriting from Scene lets the tests use the pools and ab by their bare names. Googletest builds
// a new fixture for each test, so each starts with an empty world.
class FilterTest : public ::testing::Test, public Scene {};

TEST_F(FilterTest, IncludeAndExcludeSets) {
    // Entity i gets the components whose bit is set: A=1, B=2, C=4, D=8.
    std::vector<ecs::Entity> ids;
    // The masks run from 1 to 15, so the entity for a mask sits at ids[mask - 1].
    for (int mask = 1; mask < 16; ++mask) {
        const ecs::Entity e = world.NewEntity();
        if (mask & 1) a.Add(e);
        if (mask & 2) b.Add(e);
        if (mask & 4) c.Add(e);
        if (mask & 8) d.Add(e);
        ids.push_back(e);
    }
    auto expected = [&](auto pred) {
        std::vector<ecs::Entity> out;
        for (int mask = 1; mask < 16; ++mask) {
            if (pred(mask)) out.push_back(ids[mask - 1]);
        }
        return out;
    };
    // The result is sorted so that the order of the pass does not matter. The expected list is
    // left in order of creation, so the comparison relies on a new world handing out rising ids.
    auto collect = [](ecs::Filter& f) {
        std::vector<ecs::Entity> out;
        for (ecs::Entity e : f) out.push_back(e);
        std::sort(out.begin(), out.end());
        return out;
    };
    struct Case {
        const char* name;
        ecs::Filter& filter;
        // A plain function pointer, so the predicates below cannot capture anything.
        bool (*pred)(int);
    };
    // The predicates work on the masks alone and so check the filters independently. For "B D" the
    // bits are 2 + 8 = 10, which masks 10, 11, 14 and 15 contain; for "C !A !B", m & 7 leaves D
    // out of account, so masks 4 and 12 pass.
    const Case cases[] = {
        {"A", world.Filter<ecs::Inc<A>>(), [](int m) { return (m & 1) != 0; }},
        {"A B !C", ab, [](int m) { return (m & 3) == 3 && !(m & 4); }},
        {"B D", world.Filter<ecs::Inc<B, D>>(), [](int m) { return (m & 10) == 10; }},
        {"A !C !D", world.Filter<ecs::Inc<A>, ecs::Exc<C, D>>(),
         [](int m) { return (m & 1) && !(m & 12); }},
        {"A B C D", world.Filter<ecs::Inc<A, B, C, D>>(), [](int m) { return m == 15; }},
        {"C !A !B", world.Filter<ecs::Inc<C>, ecs::Exc<A, B>>(),
         [](int m) { return (m & 7) == 4; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto want = expected(test.pred);
        EXPECT_EQ(collect(test.filter), want);
        EXPECT_EQ(test.filter.GetEntitiesCount(), static_cast<int>(want.size()));
        EXPECT_EQ(test.filter.empty(), want.empty());
        for (int mask = 1; mask < 16; ++mask) {
            EXPECT_EQ(test.filter.Matches(ids[mask - 1]), test.pred(mask)) << mask;
        }
    }
    // The extra parentheses keep the commas between the template arguments from splitting the
    // macro's argument.
    EXPECT_EQ(&ab, (&world.Filter<ecs::Inc<A, B>, ecs::Exc<C>>())) << "filters are cached";
}

TEST_F(FilterTest, FirstAndEmpty) {
    EXPECT_TRUE(ab.empty());
    EXPECT_EQ(ab.First(), ecs::kNone);
    EXPECT_EQ(ab.GetEntitiesCount(), 0);
    const auto ids = Spawn(3);
    // Gaining the excluded C takes ids[0] out of the filter, so First() moves on to ids[1].
    c.Add(ids[0]);
    EXPECT_FALSE(ab.empty());
    EXPECT_EQ(ab.First(), ids[1]);
    c.Add(ids[1]);
    c.Add(ids[2]);
    EXPECT_TRUE(ab.empty());
}

// Each mutation runs once, at the fourth visit of a pass over ten matching entities, and returns
// the entities the rest of the pass must not visit. `unreached` lists the spawned entities not
// visited yet, `visited` those already visited (the current one last).
using Mutation = std::set<ecs::Entity> (*)(Scene&, const std::vector<ecs::Entity>& visited,
                                           const std::vector<ecs::Entity>& unreached);

// The set a mutation returns is used twice: a visit to one of its entities fails the test at once,
// and the ten spawned entities without that set are exactly what the pass must have visited.
TEST(FilterPass, MutationsDuringAPass) {
    struct Case {
        const char* name;
        Mutation mutate;
    };
    const Case cases[] = {
        {"delete the current entity",
         [](Scene& s, auto& visited, auto&) -> std::set<ecs::Entity> {
             // The current entity has already been visited, so deleting it forbids nothing and all
             // ten still count as visited.
             s.world.DelEntity(visited.back());
             return {};
         }},
        {"delete the current entity's components one by one",
         [](Scene& s, auto& visited, auto&) -> std::set<ecs::Entity> {
             s.a.Del(visited.back());
             s.b.Del(visited.back());
             return {};
         }},
        {"delete unreached entities",
         [](Scene& s, auto&, auto& unreached) -> std::set<ecs::Entity> {
             // Ten spawned less four visited leaves six, so indexes 0 to 5 are valid here.
             s.world.DelEntity(unreached[0]);
             s.world.DelEntity(unreached[3]);
             return {unreached[0], unreached[3]};
         }},
        {"delete one include component of unreached entities, one per pool",
         [](Scene& s, auto&, auto& unreached) -> std::set<ecs::Entity> {
             // One entity loses A and another loses B, so the pass has to notice a missing
             // component whichever of the two pools it walks.
             s.a.Del(unreached[1]);
             s.b.Del(unreached[2]);
             return {unreached[1], unreached[2]};
         }},
        {"delete visited entities",
         [](Scene& s, auto& visited, auto&) -> std::set<ecs::Entity> {
             s.world.DelEntity(visited[0]);
             // This entity keeps its B and stays alive, unlike the one deleted above.
             s.a.Del(visited[1]);
             return {};
         }},
        {"add the excluded component to an unreached entity",
         [](Scene& s, auto&, auto& unreached) -> std::set<ecs::Entity> {
             // The entity keeps its A and B, so nothing but the exclusion can stop the visit.
             s.c.Add(unreached.back());
             return {unreached.back()};
         }},
        {"delete an unreached entity and reissue its id as a matching entity",
         [](Scene& s, auto&, auto& unreached) -> std::set<ecs::Entity> {
             s.world.DelEntity(unreached[0]);
             const ecs::Entity e = s.world.NewEntity();
             // Without the reuse of the freed id this case would be no different from creating a
             // new entity.
             EXPECT_EQ(e, unreached[0]);
             s.a.Add(e);
             s.b.Add(e);
             return {e};
         }},
        {"create new matching entities",
         [](Scene& s, auto&, auto&) -> std::set<ecs::Entity> {
             std::set<ecs::Entity> made;
             for (int i = 0; i < 3; ++i) {
                 const ecs::Entity e = s.world.NewEntity();
                 // B goes in before A, the reverse of Spawn(), so here it is gaining A that
                 // completes the match.
                 s.b.Add(e);
                 s.a.Add(e);
                 made.insert(e);
             }
             return made;
         }},
        {"delete and re-add an unreached entity's components",
         [](Scene& s, auto&, auto& unreached) -> std::set<ecs::Entity> {
             s.a.Del(unreached[0]);
             s.b.Del(unreached[0]);  // the entity dies here
             const ecs::Entity e = s.world.NewEntity();
             s.a.Add(e);
             s.b.Add(e);
             // If the freed id is handed out again, the two collapse into one entry of the set.
             return {unreached[0], e};
         }},
        {"delete everything",
         [](Scene& s, auto& visited, auto& unreached) -> std::set<ecs::Entity> {
             // The filter becomes empty in the middle of the pass, which must then end with the
             // four visits already made.
             for (ecs::Entity e : visited) s.world.DelEntity(e);
             for (ecs::Entity e : unreached) s.world.DelEntity(e);
             return {unreached.begin(), unreached.end()};
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Scene s;
        const std::vector<ecs::Entity> spawned = s.Spawn(10);
        std::vector<ecs::Entity> visited;
        std::set<ecs::Entity> forbidden;
        for (ecs::Entity e : s.ab) {
            ASSERT_EQ(std::count(visited.begin(), visited.end(), e), 0) << "visited twice: " << e;
            ASSERT_FALSE(forbidden.count(e)) << "visited " << e;
            ASSERT_TRUE(s.a.Has(e) && s.b.Has(e) && !s.c.Has(e)) << e;
            EXPECT_EQ(s.a.Get(e).value, s.b.Get(e).value) << "values stay with their entity";
            visited.push_back(e);
            // The list grows by one per visit, so its size is 4 once and the mutation runs once.
            if (visited.size() == 4) {
                std::vector<ecs::Entity> unreached;
                // Walking the spawned list gives unreached the order of spawning, which need not
                // be the order of the pass.
                for (ecs::Entity x : spawned) {
                    if (std::find(visited.begin(), visited.end(), x) == visited.end()) {
                        unreached.push_back(x);
                    }
                }
                forbidden = test.mutate(s, visited, unreached);
            }
        }
        std::set<ecs::Entity> want(spawned.begin(), spawned.end());
        // An entity created by the mutation is not among the spawned ones, so erasing its id
        // changes nothing unless the id was reused.
        for (ecs::Entity e : forbidden) want.erase(e);
        EXPECT_EQ(std::set<ecs::Entity>(visited.begin(), visited.end()), want);

        // After the pass the pools are compact and every value is still with its entity.
        for (auto* pool : {static_cast<ecs::PoolBase*>(&s.a), static_cast<ecs::PoolBase*>(&s.b)}) {
            int listed = 0;
            pool->ForEach([&](ecs::Entity e) {
                ++listed;
                EXPECT_TRUE(pool->Has(e));
            });
            EXPECT_EQ(listed, pool->Count());
        }
        // A second pass sees every survivor, including those made mid-pass.
        int survivors = 0;
        for (ecs::Entity e : s.ab) {
            ++survivors;
            EXPECT_EQ(s.a.Get(e).value, s.b.Get(e).value);
        }
        int expected = 0;
        // Counts the matches by asking about every living entity, without relying on the pass.
        // After three new entities are created, both counts should be 13.
        s.world.ForEachEntity([&](ecs::Entity e) { expected += s.ab.Matches(e) ? 1 : 0; });
        EXPECT_EQ(survivors, expected);
    }
}

// The late entity is alive before the pass but has just B, so four entities hold A and five hold
// B. Gaining A at the first visit makes it match, yet the pass must end after the four that
// matched at its start.
TEST(FilterPass, AnOlderEntityGainingTheDrivingComponentIsNotVisited) {
    Scene s;
    s.Spawn(4);
    const ecs::Entity late = s.world.NewEntity();
    s.b.Add(late);  // B now outnumbers A, so A drives the pass
    int visits = 0;
    for (ecs::Entity e : s.ab) {
        EXPECT_NE(e, late);
        if (visits++ == 0) s.a.Add(late);
    }
    EXPECT_EQ(visits, 4);
    EXPECT_TRUE(s.ab.Matches(late));
}

TEST(FilterPass, NestedPassesAndAnEarlyBreak) {
    Scene s;
    const auto ids = s.Spawn(8);
    // Inner passes over the same pool delete entities while the outer pass is also running.
    std::set<ecs::Entity> outer;
    // Each visit to an even entity deletes one odd entity if any is left. With the values 0 to 7
    // there are four of each, so the four even visits are enough to remove all the odd ones.
    for (ecs::Entity e : s.ab) {
        outer.insert(e);
        for (ecs::Entity inner : s.ab) {
            // Skipping e keeps the inner pass from deleting the entity the outer pass stands on.
            if (inner != e && s.a.Get(inner).value % 2 == 1) {
                s.world.DelEntity(inner);
                break;  // leaves a hole behind in A
            }
        }
    }
    // Every odd entity went, each even one survived and was visited.
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(s.world.IsAlive(ids[i]), i % 2 == 0) << i;
        if (i % 2 == 0) {
            EXPECT_TRUE(outer.count(ids[i])) << i;
        }
    }
    EXPECT_EQ(s.a.Count(), 4);
    EXPECT_EQ(s.ab.GetEntitiesCount(), 4);
}

// Random edits at every visit, checked against the rules: visit once; visit only what matches at
// that moment; never visit an entity created during the pass; visit everything that matched from
// the start of the pass until it was reached.
TEST(FilterPass, RandomEditsFollowTheRules) {
    // The fixed seed repeats the same sequence of numbers in every run, so a failing round can be
    // played again.
    std::mt19937 rng(1234);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Scene s;
        // Gives a number from 0 to n - 1; n must not be 0.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        for (int i = 0; i < 40; ++i) {
            const ecs::Entity e = s.world.NewEntity();
            // The value is the entity's own id, so the loop can tell whose component it reads.
            if (pick(4) != 0) s.a.Add(e).value = e;
            if (pick(4) != 0) s.b.Add(e).value = e;
            if (pick(5) == 0) s.c.Add(e);
            // D plays no part in the filter; it merely keeps an entity that drew nothing from
            // staying bare.
            if (s.world.ComponentCount(e) == 0) s.d.Add(e);
        }
        std::map<ecs::Entity, uint32_t> before;  // alive at the start: id -> generation
        std::set<ecs::Entity> steady;            // matched from the start until now
        s.world.ForEachEntity([&](ecs::Entity e) {
            // A reused id comes with another generation, which tells a new entity from the one
            // that had the id before.
            before[e] = s.world.Pack(e).generation;
            if (s.ab.Matches(e)) steady.insert(e);
        });
        // Entities are only ever taken out of the steady set. One that stops matching and later
        // matches again stays out, since the rules then allow the pass to visit it or not.
        auto touch = [&](ecs::Entity e) {
            if (!s.ab.Matches(e)) steady.erase(e);
        };
        std::set<ecs::Entity> visited;
        for (ecs::Entity e : s.ab) {
            ASSERT_TRUE(visited.insert(e).second) << "visited twice: " << e;
            ASSERT_TRUE(s.ab.Matches(e)) << e;
            auto it = before.find(e);
            ASSERT_TRUE(it != before.end() && it->second == s.world.Pack(e).generation)
                << "visited " << e << " which was created during the pass";
            ASSERT_EQ(s.a.Get(e).value, e);
            ASSERT_EQ(s.b.Get(e).value, e);
            for (int edit = pick(4); edit > 0; --edit) {
                // The list is taken anew for each edit, because the edit before may have deleted
                // or created entities.
                std::vector<ecs::Entity> alive = s.world.GetAliveEntities();
                const ecs::Entity target = alive.empty() ? e : alive[pick(int(alive.size()))];
                switch (pick(7)) {
                    case 0:
                        s.world.DelEntity(target);
                        // Dropping an entity that was already visited does no harm, as the final
                        // check looks only for missed ones.
                        steady.erase(target);
                        break;
                    case 1:
                        if (s.a.Has(target)) s.a.Del(target);
                        touch(target);
                        break;
                    case 2:
                        if (s.b.Has(target)) s.b.Del(target);
                        touch(target);
                        break;
                    case 3:
                        if (!s.c.Has(target)) s.c.Add(target);
                        touch(target);
                        break;
                    case 4:
                        // An entity holding C did not match and is therefore already out of the
                        // steady set, so touch() is not needed.
                        if (s.c.Has(target)) s.c.Del(target);
                        break;
                    case 5: {
                        const ecs::Entity made = s.world.NewEntity();
                        // The new entity may carry the id of a dead one, and the pass must not be
                        // required to visit it.
                        steady.erase(made);
                        s.a.Add(made).value = made;
                        s.b.Add(made).value = made;
                        break;
                    }
                    case 6:
                        // Adding a missing A or B cannot end a match, so the steady set stays as
                        // it is.
                        if (!s.a.Has(target)) s.a.Add(target).value = target;
                        if (!s.b.Has(target)) s.b.Add(target).value = target;
                        break;
                }
            }
        }
        // What is left here matched through the whole pass, so a missing visit is an error.
        // Nothing is asked about the other entities.
        for (ecs::Entity e : steady) {
            EXPECT_TRUE(visited.count(e)) << "missed " << e;
        }
    }
}

}  // namespace
