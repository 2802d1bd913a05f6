/*
 * Checks the random number functions by replay and by statistics instead of against fixed numbers.
 * Both tests set the seed first, so their draws are repeatable from run to run and do not depend
 * on what ran before.
 */
#include "engine/math/Random.h"

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

using namespace Urho3D;

TEST(MathRandom, RandIsFifteenBitAndRepeatableForASeed)
{
    SetRandomSeed(12345);
    EXPECT_EQ(GetRandomSeed(), 12345u);
    std::vector<int> first;
    int lowest = 32767;
    int highest = 0;
    // 20000 draws over 32768 values put about 30 in any band of 50, so missing the lowest or
    // highest band would mean a skewed or narrowed range.
    for (int i = 0; i < 20000; ++i)
    {
        int r = Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        if (i < 100)
            first.push_back(r);
    }
    EXPECT_LT(lowest, 50);
    EXPECT_GT(highest, 32717);

    SetRandomSeed(12345);
    for (int expected : first)
        ASSERT_EQ(Rand(), expected);

    SetRandomSeed(54321);
    std::vector<int> other;
    for (int i = 0; i < 100; ++i)
        other.push_back(Rand());
    // Guards against a generator that repeats itself because it ignores the seed.
    EXPECT_NE(other, first);
}

TEST(MathRandom, RangesAndDistribution)
{
    SetRandomSeed(7);
    std::set<int> dice;
    for (int i = 0; i < 2000; ++i)
    {
        int die = Random(6);
        ASSERT_GE(die, 0);
        ASSERT_LT(die, 6);
        dice.insert(die);

        int signedValue = Random(-3, 3);
        ASSERT_GE(signedValue, -3);
        ASSERT_LT(signedValue, 3);

        float f = Random(2.0f, 5.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LT(f, 5.0f);
        float unit = Random();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LT(unit, 1.0f);
    }
    EXPECT_EQ(dice.size(), 6u);

    const int count = 20000;
    double sum = 0.0;
    double sumSquares = 0.0;
    for (int i = 0; i < count; ++i)
    {
        float n = RandStandardNormal();
        ASSERT_TRUE(std::isfinite(n));
        sum += n;
        sumSquares += n * n;
    }
    double mean = sum / count;
    EXPECT_NEAR(mean, 0.0, 0.05);
    // The deviation is the root of the mean square minus the squared mean. With 20000 samples the
    // mean strays by about 0.007, so 0.05 leaves ample room.
    EXPECT_NEAR(std::sqrt(sumSquares / count - mean * mean), 1.0, 0.05);
}
