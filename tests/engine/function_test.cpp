// The small function types that headers use instead of std::function: an owned callable is
// called and freed exactly once however often it is moved, whether it sits in the inline buffer
// or on the heap, and an empty source gives an empty function.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/function.h"

namespace {

using engine::FunctionRef;
using engine::UniqueFunction;

// Counts its live copies through a shared counter, so a double free or a leak shows.
struct Tracked {
    std::shared_ptr<int> alive;
    std::string tag;  // makes it too large and not trivially copyable: held on the heap
    explicit Tracked(std::shared_ptr<int> a) : alive(std::move(a)) { ++*alive; }
    Tracked(const Tracked& o) : alive(o.alive), tag(o.tag) { ++*alive; }
    Tracked(Tracked&& o) noexcept : alive(o.alive), tag(std::move(o.tag)) { ++*alive; }
    ~Tracked() { --*alive; }
    int operator()(int x) const { return x + 1; }
};

TEST(UniqueFunctionTest, MovesKeepTheCallableAndFreeItOnce) {
    int hits = 0;
    int* counter = &hits;
    auto alive = std::make_shared<int>(0);
    {
        std::vector<UniqueFunction<int(int)>> fns;
        fns.emplace_back([counter](int x) { return ++*counter, x * 2; });  // inline
        fns.emplace_back(Tracked(alive));                                  // heap
        ASSERT_EQ(*alive, 1);
        for (int i = 0; i < 20; ++i) fns.emplace_back(nullptr);  // regrows: every entry moves
        EXPECT_EQ(fns[0](4), 8);
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(fns[1](4), 5);
        EXPECT_EQ(*alive, 1);

        UniqueFunction<int(int)> taken = std::move(fns[1]);
        EXPECT_FALSE(fns[1]);
        EXPECT_EQ(taken(1), 2);
        taken = std::move(fns[0]);  // frees the Tracked it held
        EXPECT_EQ(*alive, 0);
        EXPECT_EQ(taken(3), 6);
    }
    EXPECT_EQ(*alive, 0);
}

TEST(UniqueFunctionTest, AnEmptySourceGivesAnEmptyFunction) {
    std::function<void()> none;
    void (*null)() = nullptr;
    EXPECT_FALSE(UniqueFunction<void()>(none));
    EXPECT_FALSE(UniqueFunction<void()>(null));
    EXPECT_FALSE(UniqueFunction<void()>());
    int n = 0;
    std::function<void()> some = [&n] { ++n; };
    UniqueFunction<void()> f(some);
    ASSERT_TRUE(f);
    f();
    EXPECT_EQ(n, 1);
}

TEST(FunctionRefTest, CallsTheCallableItWasMadeFromAndDropsAResult) {
    std::vector<int> seen;
    auto record = [&seen](int x) {
        seen.push_back(x);
        return x;  // dropped by a void signature
    };
    FunctionRef<void(int)> ref(record);
    ref(1);
    ref(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
