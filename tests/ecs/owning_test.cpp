/*
 * Checks filters that own their pools: the values of matching entities sit at the same index in
 * each owned pool and can be walked as plain arrays. Several tests build an Owned world, edit it
 * through its pools and then call CheckPacked, which compares the packed range with the filter's
 * per-entity Matches answers. Others take ownership of pools that already hold data, inject the
 * filter into a system, or expect misuse to abort. What a second owner of the same pool gets
 * depends on NDEBUG, so that case has one test for each setting.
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
struct C {};  // excluded
// The filter in Owned doesn't name this type, so adding it gives an entity a component without
// changing whether it matches.
struct D {
    int value = 0;
};

// A world whose Inc<A, B>, Exc<C> filter owns A and B. Every A holds its entity's id and every B
// holds -id, so a component that got separated from its entity shows up at once.
struct Owned {
    // Has to stay the first member: members initialise in declaration order, and each reference
    // below is obtained from it.
    ecs::World world;
    ecs::Pool<A>& a = world.GetPool<A>();
    ecs::Pool<B>& b = world.GetPool<B>();
    ecs::Pool<C>& c = world.GetPool<C>();
    ecs::Pool<D>& d = world.GetPool<D>();
    ecs::Filter& ab = world.OwningFilter<ecs::Inc<A, B>, ecs::Exc<C>>();

    // Entity 3 gets 3 in A and -3 in B, so a value that lands beside another entity or in the
    // wrong pool no longer fits. Entity 0 is the exception, with 0 in both.
    void AddA(ecs::Entity e) { a.Add(e).value = e; }
    void AddB(ecs::Entity e) { b.Add(e).value = -e; }

    // Asks Matches about each entity in turn and never calls Packed, so CheckPacked has a second
    // answer to compare with.
    std::set<ecs::Entity> Expected() const {
        std::set<ecs::Entity> out;
        world.ForEachEntity([&](ecs::Entity e) {
            if (ab.Matches(e)) out.insert(e);
        });
        return out;
    }

    // The packed range holds exactly the matching entities, at the same index in A and in B,
    // each with its own values.
    void CheckPacked() {
        // The ASSERT macros return from this function only. A caller that must stop at the first
        // broken state wraps the call in ASSERT_NO_FATAL_FAILURE.
        auto [as, bs, n] = ab.Packed<A, B>();
        const ecs::Entity* entities = ab.PackedEntities();
        std::set<ecs::Entity> seen;
        for (int32_t i = 0; i < n; ++i) {
            const ecs::Entity e = entities[i];
            ASSERT_TRUE(seen.insert(e).second) << "packed twice: " << e;
            ASSERT_TRUE(ab.Matches(e)) << e;
            // Compares addresses, not values: Get must lead to the very slot in the packed array,
            // so an equal copy elsewhere would fail.
            ASSERT_EQ(&a.Get(e), &as[i]) << e;
            ASSERT_EQ(&b.Get(e), &bs[i]) << e;
            ASSERT_EQ(as[i].value, e);
            ASSERT_EQ(bs[i].value, -e);
        }
        // The loop has shown that each packed entity matches; equality adds that no matching
        // entity was left out.
        ASSERT_EQ(seen, Expected());
        // Each walks the same range, entity first when asked.
        std::set<ecs::Entity> walked;
        ab.Each<const A, B>([&](ecs::Entity e, const A& ca, B& cb) {
            EXPECT_EQ(ca.value, e);
            EXPECT_EQ(cb.value, -e);
            walked.insert(e);
        });
        ASSERT_EQ(walked, seen);
    }
};

TEST(OwningFilter, ExcludedComponentMovesMembership) {
    Owned s;
    std::vector<ecs::Entity> es;
    for (int i = 0; i < 6; ++i) {
        es.push_back(s.world.NewEntity());
        s.AddA(es.back());
        s.AddB(es.back());
    }
    ASSERT_TRUE(s.ab.IsOwning());
    struct Step {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer, and their auto& is deduced as a const vector.
        void (*apply)(Owned&, const std::vector<ecs::Entity>&);
        int32_t packed;
    };
    // The steps build on each other, so their order matters. From members 0 to 5, excluding 0, 5
    // and 2 leaves 1, 3, 4; readmitting 0 makes four. Entity 2 losing and regaining A changes
    // nothing while it has C, and dropping C makes five. Then 3 leaves by losing B, 5 was already
    // out when deleted, and deleting 1 leaves 0, 2, 4.
    const Step steps[] = {
        {"exclude the first", [](Owned& o, auto& e) { o.c.Add(e[0]); }, 5},
        {"exclude the last", [](Owned& o, auto& e) { o.c.Add(e[5]); }, 4},
        {"exclude a middle one", [](Owned& o, auto& e) { o.c.Add(e[2]); }, 3},
        {"readmit the first", [](Owned& o, auto& e) { o.c.Del(e[0]); }, 4},
        {"excluded one loses A", [](Owned& o, auto& e) { o.a.Del(e[2]); }, 4},
        {"and regains it: still excluded", [](Owned& o, auto& e) { o.AddA(e[2]); }, 4},
        {"readmit it", [](Owned& o, auto& e) { o.c.Del(e[2]); }, 5},
        {"a member loses B", [](Owned& o, auto& e) { o.b.Del(e[3]); }, 4},
        {"delete an excluded entity", [](Owned& o, auto& e) { o.world.DelEntity(e[5]); }, 4},
        {"delete a member", [](Owned& o, auto& e) { o.world.DelEntity(e[1]); }, 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(s, es);
        EXPECT_EQ(std::get<2>(s.ab.Packed<A, B>()), step.packed);
        s.CheckPacked();
    }
}

// Random adds and deletes of every kind, packed invariants checked after each one.
TEST(OwningFilter, PackedRangeSurvivesRandomEdits) {
    // The seed is fixed and the standard defines the output of mt19937, so a failing round and
    // step come up again on the next run.
    std::mt19937 rng(99);
    // Gives 0 to n - 1. n must be above 0, since it is the divisor.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Owned s;
        for (int step = 0; step < 300; ++step) {
            std::vector<ecs::Entity> alive = s.world.GetAliveEntities();
            // With nothing alive there is no target: kNone skips pick(0) here and forces case 0
            // below, which creates an entity.
            const ecs::Entity t = alive.empty() ? ecs::kNone : alive[pick(int(alive.size()))];
            switch (t == ecs::kNone ? 0 : pick(8)) {
                case 0: {
                    const ecs::Entity e = s.world.NewEntity();
                    // Two chances in three for each component, so new entities arrive with both,
                    // one or neither.
                    if (pick(3) != 0) s.AddA(e);
                    if (pick(3) != 0) s.AddB(e);
                    if (s.world.ComponentCount(e) == 0) s.d.Add(e);
                    break;
                }
                case 1:
                    // Add is guarded because adding a component twice aborts in debug builds. Del
                    // needs no guard: it does nothing when the entity lacks the component.
                    if (!s.a.Has(t)) s.AddA(t);
                    break;
                case 2:
                    if (!s.b.Has(t)) s.AddB(t);
                    break;
                case 3:
                    // If this was the last component, the entity dies with it and its id can be
                    // handed out again by a later case 0.
                    s.a.Del(t);
                    break;
                case 4:
                    s.b.Del(t);
                    break;
                case 5:
                    if (!s.c.Has(t)) s.c.Add(t);
                    break;
                case 6:
                    s.c.Del(t);
                    break;
                case 7:
                    s.world.DelEntity(t);
                    break;
            }
            ASSERT_NO_FATAL_FAILURE(s.CheckPacked()) << "step " << step;
        }
    }
}

TEST(OwningFilter, OwnershipTakenOverExistingDataPacksIt) {
    ecs::World world;
    auto& a = world.GetPool<A>();
    auto& b = world.GetPool<B>();
    auto& c = world.GetPool<C>();
    // Interleave non-matching entities so the matches start scattered through both pools.
    for (ecs::Entity e = 0; e < 50; ++e) {
        world.NewEntity();
        // A fresh world hands out ids from 0 upwards, so the loop counter doubles as the id of the
        // entity just created.
        if (e % 3 != 0) a.Add(e).value = e;
        if (e % 2 == 0) b.Add(e).value = -e;
        if (e % 5 == 0) c.Add(e);
        if (world.ComponentCount(e) == 0) world.GetPool<D>().Add(e);
    }
    // Asked for only now, with the pools filled, so the call itself has to bring the matches
    // together; no later Add or Del does it.
    ecs::Filter& f = world.OwningFilter<ecs::Inc<A, B>, ecs::Exc<C>>();
    auto [as, bs, n] = f.Packed<A, B>();
    const ecs::Entity* entities = f.PackedEntities();
    std::set<ecs::Entity> packed;
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(as[i].value, entities[i]);
        EXPECT_EQ(bs[i].value, -entities[i]);
        packed.insert(entities[i]);
    }
    std::set<ecs::Entity> expected;
    for (ecs::Entity e = 0; e < 50; ++e) {
        // The same three conditions as in the fill loop, which leave 13 of the 50 entities: 2, 4,
        // 8, 14, 16, 22, 26, 28, 32, 34, 38, 44 and 46.
        if (e % 3 != 0 && e % 2 == 0 && e % 5 != 0) expected.insert(e);
    }
    EXPECT_EQ(packed, expected);
}

// The per-entity rules (visit once, visit only current matches, never visit entities created
// during the pass, miss nothing that matched throughout) hold with owned pools, and the packed
// range is whole again once the pass ends. Also asks for a packed walk in the middle of the pass.
TEST(OwningFilter, PerEntityPassRulesHoldOverOwnedPools) {
    std::mt19937 rng(4321);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        Owned s;
        for (int i = 0; i < 40; ++i) {
            const ecs::Entity e = s.world.NewEntity();
            if (pick(4) != 0) s.AddA(e);
            if (pick(4) != 0) s.AddB(e);
            if (pick(5) == 0) s.c.Add(e);
            if (s.world.ComponentCount(e) == 0) s.d.Add(e);
        }
        // Generation of each entity alive before the pass. An id alone can't tell an old entity
        // from one created during the pass under the same id.
        std::map<ecs::Entity, uint32_t> before;
        // Entities that matched before the pass and that no edit has since taken out. The pass
        // must visit each of them; for the others a visit is optional.
        std::set<ecs::Entity> steady;
        s.world.ForEachEntity([&](ecs::Entity e) {
            before[e] = s.world.Pack(e).generation;
            if (s.ab.Matches(e)) steady.insert(e);
        });
        std::set<ecs::Entity> visited;
        for (ecs::Entity e : s.ab) {
            ASSERT_TRUE(visited.insert(e).second) << "visited twice: " << e;
            ASSERT_TRUE(s.ab.Matches(e)) << e;
            auto it = before.find(e);
            // Fails for an id unknown before the pass and for an old id that now belongs to a
            // newer entity.
            ASSERT_TRUE(it != before.end() && it->second == s.world.Pack(e).generation) << e;
            ASSERT_EQ(s.a.Get(e).value, e);
            ASSERT_EQ(s.b.Get(e).value, -e);
            if (pick(8) == 0) {
                // Each in the middle of the pass: packed or not, exactly the current matches.
                std::set<ecs::Entity> walked;
                s.ab.Each<A, B>([&](ecs::Entity w, A& wa, B&) {
                    EXPECT_EQ(wa.value, w);
                    walked.insert(w);
                });
                ASSERT_EQ(walked, s.Expected());
            }
            // Up to three edits after each visit, on random entities: the one being visited, one
            // already visited or one still to come.
            for (int edit = pick(4); edit > 0; --edit) {
                // Fetched again for each edit, because the one before may have deleted an entity.
                std::vector<ecs::Entity> alive = s.world.GetAliveEntities();
                const ecs::Entity t = alive[pick(int(alive.size()))];
                switch (pick(7)) {
                    case 0:
                        s.world.DelEntity(t);
                        // Erased even if the entity comes to match again later in the pass: it
                        // didn't match throughout, so missing it is allowed.
                        steady.erase(t);
                        break;
                    case 1:
                        s.a.Del(t);
                        steady.erase(t);
                        break;
                    case 2:
                        s.b.Del(t);
                        steady.erase(t);
                        break;
                    case 3:
                        if (!s.c.Has(t)) s.c.Add(t);
                        steady.erase(t);
                        break;
                    case 4:
                        // Removing C can't end a match, so steady keeps its entries. An entity
                        // that starts to match here isn't added, as it didn't match from the
                        // start.
                        s.c.Del(t);
                        break;
                    case 5: {
                        const ecs::Entity made = s.world.NewEntity();
                        // The new entity may carry the id of one deleted earlier in this pass, and
                        // it must not be expected among the visits.
                        steady.erase(made);
                        s.AddA(made);
                        s.AddB(made);
                        break;
                    }
                    case 6:
                        if (!s.a.Has(t)) s.AddA(t);
                        if (!s.b.Has(t)) s.AddB(t);
                        break;
                }
            }
        }
        for (ecs::Entity e : steady) EXPECT_TRUE(visited.count(e)) << "missed " << e;
        // Runs after the loop, since the packed range need not be whole while a pass is open.
        ASSERT_NO_FATAL_FAILURE(s.CheckPacked());
    }
}

TEST(OwningFilter, EachTakesTagsAndNonOwningFiltersWalkPerEntity) {
    ecs::World world;
    auto& a = world.GetPool<A>();
    auto& d = world.GetPool<D>();
    auto& c = world.GetPool<C>();
    // C is an empty type, yet it can be included, owned and passed to the Each callback like a
    // data component.
    ecs::Filter& tagged = world.OwningFilter<ecs::Inc<C, A>>();
    ecs::Filter& plain = world.Filter<ecs::Inc<D>>();
    for (ecs::Entity e = 0; e < 10; ++e) {
        world.NewEntity();
        a.Add(e).value = e;
        if (e % 2 == 0) c.Add(e);
        d.Add(e).value = e;
    }
    int sum = 0;
    tagged.Each<C, A>([&](C&, A& ca) { sum += ca.value; });
    EXPECT_EQ(sum, 0 + 2 + 4 + 6 + 8);

    ASSERT_FALSE(plain.IsOwning());
    // Changes the values through a filter that owns nothing. Entity 3 goes from 3 to 30, and the
    // const walk below then computes 30 - 10 * 3 = 0 for it.
    plain.Each<D>([](D& cd) { cd.value *= 10; });
    std::vector<int> values;
    plain.Each<const D>([&](ecs::Entity e, const D& cd) { values.push_back(cd.value - 10 * e); });
    EXPECT_EQ(values, std::vector<int>(10, 0));
}

struct Pace {
    int value = 0;
};
struct Stride {
    int value = 0;
};

struct PaceSystem : ecs::System {
    // Declared like other injected fields; Inject on the group makes it point at the filter.
    ecs::OwningFilterRef<ecs::Inc<Pace, Stride>> walkers{this};
    void Run() override {
        walkers->Each<Pace, const Stride>([](Pace& p, const Stride& s) { p.value += s.value; });
    }
};

TEST(OwningFilter, SystemsInjectAnOwningFilter) {
    ecs::World world;
    ecs::Systems group(world);
    PaceSystem& system = group.Add(new PaceSystem);
    group.Inject();
    EXPECT_TRUE(system.walkers->IsOwning());
    // Asking for the same Inc list through the plain Filter call gives the very filter that owns
    // the pools, not a second one.
    ecs::Filter& plain = world.Filter<ecs::Inc<Pace, Stride>>();
    EXPECT_EQ(&*system.walkers, &plain);
    const ecs::Entity e = world.NewEntity();
    world.GetPool<Pace>().Add(e).value = 1;
    world.GetPool<Stride>().Add(e).value = 2;
    group.Run();
    // Each Run adds the Stride value 2 to Pace, so 1 becomes 3 and then 5.
    group.Run();
    EXPECT_EQ(world.GetPool<Pace>().Get(e).value, 5);
}

#ifdef NDEBUG
// A already belongs to the filter in Owned, so this second filter owns nothing, but its Each still
// finds the entity and sums 0 + 7. Debug builds abort on the same conflict, hence the NDEBUG
// guard.
TEST(OwningFilter, ASecondOwnerStaysPlainInRelease) {
    Owned s;
    ecs::Filter& other = s.world.OwningFilter<ecs::Inc<A, D>>();
    EXPECT_FALSE(other.IsOwning());
    const ecs::Entity e = s.world.NewEntity();
    s.AddA(e);
    s.d.Add(e).value = 7;
    int seen = 0;
    other.Each<A, D>([&](A& ca, D& cd) { seen += ca.value + cd.value; });
    EXPECT_EQ(seen, e + 7);
}
#endif

// A function of its own because the comma in Packed<A, B> would split the arguments of the
// EXPECT_DEATH macro.
void PackedOnAPlainFilter() {
    ecs::World world;
    (void)world.Filter<ecs::Inc<A, B>>().Packed<A, B>();
}
void PackedAfterAMidPassChange() {
    Owned s;
    const ecs::Entity e = s.world.NewEntity();
    s.AddA(e);
    s.AddB(e);
    for (ecs::Entity v : s.ab) {
        // Ends the match of v while the loop's pass is still open, and Packed must then abort
        // instead of returning a range.
        s.c.Add(v);
        (void)s.ab.Packed<A, B>();
    }
}
void EachOverAMissingComponent() {
    ecs::World world;
    world.OwningFilter<ecs::Inc<A>>().Each<B>([](B&) {});
}

TEST(OwningFilterDeathTest, PackedNeedsAWholePackedRange) {
    // In this style the child process runs the test again from its start up to the death
    // statement, rather than continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The .* before each type name lets the message carry a namespace prefix.
    EXPECT_DEATH(PackedOnAPlainFilter(), "Packed on filter Inc<.*A, .*B>, which does not own");
    EXPECT_DEATH(PackedAfterAMidPassChange(), "while a per-entity pass over one of its pools");
    EXPECT_DEATH(EachOverAMissingComponent(), "filter Inc<.*A> does not include .*B");
}

#ifndef NDEBUG
TEST(OwningFilterDeathTest, MisuseAbortsInDebug) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* message;
        void (*body)(Owned&, ecs::Entity);
    };
    // The entity made before Each has id 0, so the one created inside the first body is 1.
    // DelEntity is reported as Del of A, the pool it fails on.
    const Case cases[] = {
        {"Add<.*A>: entity 1 inside Each over filter Inc<.*A, .*B>, Exc<.*C>",
         [](Owned& s, ecs::Entity) { s.AddA(s.world.NewEntity()); }},
        {"Del<.*B>: entity 0 inside Each", [](Owned& s, ecs::Entity e) { s.b.Del(e); }},
        {"Add<.*C>: entity 0 inside Each", [](Owned& s, ecs::Entity e) { s.c.Add(e); }},
        {"Del<.*A>: entity 0 inside Each", [](Owned& s, ecs::Entity e) { s.world.DelEntity(e); }},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                Owned s;
                const ecs::Entity e = s.world.NewEntity();
                s.AddA(e);
                s.AddB(e);
                s.ab.Each<A>([&](ecs::Entity v, A&) { c.body(s, v); });
            },
            c.message);
    }
    // Kept outside the macro because of the comma in Inc<D, B>. D is free, but B is taken, and one
    // owned pool is enough to abort.
    auto secondOwner = [] {
        Owned s;
        s.world.OwningFilter<ecs::Inc<D, B>>();
    };
    EXPECT_DEATH(secondOwner(),
                 "OwningFilter Inc<.*D, .*B>: pool .*B is already owned by filter Inc<.*A, .*B>, "
                 "Exc<.*C>");
}
#endif

// What Each does allow: writing values, new entities, Add/Del on pools the filter doesn't name.
TEST(OwningFilter, EachAllowsEditsOutsideTheFiltersPools) {
    Owned s;
    for (int i = 0; i < 8; ++i) {
        const ecs::Entity e = s.world.NewEntity();
        s.AddA(e);
        s.AddB(e);
    }
    // The new entities get only D, so they never match, and D is not among the filter's pools.
    // Eight new entities plus 0, 2, 4 and 6 give the count of 12.
    s.ab.Each<A>([&](ecs::Entity e, A&) {
        s.d.Add(s.world.NewEntity()).value = e;
        if (e % 2 == 0) s.d.Add(e);
    });
    EXPECT_EQ(s.d.Count(), 8 + 4);
    s.CheckPacked();
}

}  // namespace
