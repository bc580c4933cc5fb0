#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "matching/default_merge.h"
#include "matching/deformation_matching.h"

namespace {

using PointHolder = RefCounterHolder<Buffer<GPSPoint>>;

// A recording of the straight line east = 0 with independent noise.
PointHolder noisyLine(int points, double spacing, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<> noise(0.0, 2.0);
    PointHolder t(new GPSPointBuffer);
    for (int k = 0; k < points; ++k) {
        GPSPoint p;
        p.setUtm(k * spacing + noise(rng), noise(rng), 100.0);
        p.index = k;
        t->push_back(p);
    }
    return t;
}

// The two filters as a merging block runs them: correspondences from the
// matching, paired with the secondary points, merged into the primary.
TEST(MatchThenMerge, MergedTrackLiesCloserToTheRouteThanThePrimary) {
    PointHolder primary = noisyLine(300, 10.0, 1);
    RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs(new Buffer<MatchPair<GPSPoint>>);
    ConfDeformationMatchingFilter matching;
    for (uint64_t seed = 2; seed < 6; ++seed) {
        MatchPair<GPSPoint> pair;
        pair.points = noisyLine(300, 10.0, seed);
        matching.match(primary, pair.points, pair.crossInfos);
        ASSERT_TRUE(pair.crossInfos);
        EXPECT_GT(pair.crossInfos->size(), 200u);
        pairs->push_back(pair);
    }
    ConfDefaultMergeFilter merging;
    PointHolder merged;
    merging.merge(primary, pairs, merged);
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->size(), primary->size());
    double before = 0, after = 0;
    for (size_t k = 0; k < primary->size(); ++k) {
        before += std::fabs((*primary)[k].east);
        after += std::fabs((*merged)[k].east);
        EXPECT_EQ((*merged)[k].index, static_cast<int>(k));
    }
    // Five values per point, but not independent ones: the matching pairs points
    // whose noise bends the tracks alike, so the gain is less than √5.
    EXPECT_LT(after, 0.8 * before);
    EXPECT_EQ((*merged)[150].altitude, 0.0);
    EXPECT_EQ((*merged)[299].totalDistance, (*merged)[299].distance);
}

}  // namespace
