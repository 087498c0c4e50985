#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "engine/core/stamp_table.h"

namespace {

using engine::StampTable;

TEST(StampTableTest, PlacesAreDenseAndHoldTheirStamps) {
    StampTable table;
    std::set<std::uint32_t> places;
    for (unsigned long long stamp = 1; stamp <= 100; ++stamp) {
        const std::uint32_t place = table.take(stamp);
        EXPECT_LT(place, 100u) << "a table with no place given back grows by one place a take";
        places.insert(place);
        EXPECT_EQ(table.at(place), stamp);
    }
    EXPECT_EQ(places.size(), 100u);
    EXPECT_EQ(table.size(), 100u);
    table.data()[7] = 500;  // as a holder writes its new stamp
    EXPECT_EQ(table.at(7), 500u);
    EXPECT_EQ(table.at(6), 7u) << "writing one place leaves its neighbours";
}

// A holder that kept a place whose owner went must see a change: the place reads 0 at once, and
// the next owner's stamp, newer than any before, replaces it.
TEST(StampTableTest, GivenBackPlaceReadsZeroAndIsTakenAgainLastFirst) {
    StampTable table;
    const std::uint32_t a = table.take(1);
    const std::uint32_t b = table.take(2);
    const std::uint32_t c = table.take(3);
    table.give(a);
    table.give(c);
    EXPECT_EQ(table.at(a), 0u);
    EXPECT_EQ(table.at(c), 0u);
    EXPECT_EQ(table.at(b), 2u);
    EXPECT_EQ(table.take(4), c);
    EXPECT_EQ(table.take(5), a);
    EXPECT_EQ(table.at(c), 4u);
    EXPECT_EQ(table.at(a), 5u);
    EXPECT_EQ(table.take(6), 3u) << "with nothing given back, a new place at the end";
    EXPECT_EQ(table.size(), 4u);
}

}  // namespace
