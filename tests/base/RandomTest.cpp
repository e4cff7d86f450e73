// A forked generator: its own repeatable sequence, and no draw taken from the one it came from.
#include <gtest/gtest.h>

#include "engine/world/Random.h"

namespace hc {
namespace {

TEST(RandomForkTest, AForkLeavesTheParentsSequenceAndRepeatsForTheSameStateAndSalt) {
    RandomGenerator plain(7), forked(7);
    RandomGenerator a = forked.Fork(1), b = forked.Fork(1), other = forked.Fork(2);
    int same = 0, differ = 0;
    for (int i = 0; i < 100; ++i) {
        const uint64_t x = a.NextU64();
        same += x == b.NextU64();
        differ += x != other.NextU64();
        ASSERT_EQ(plain.NextU64(), forked.NextU64()) << i;  // the parent never moved
    }
    EXPECT_EQ(same, 100);
    EXPECT_GT(differ, 95);
    // Another seed of the parent gives another fork.
    EXPECT_NE(RandomGenerator(8).Fork(1).NextU64(), RandomGenerator(7).Fork(1).NextU64());
}

}  // namespace
}  // namespace hc
