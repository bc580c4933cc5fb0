/*
 * Synthetic recordings of a road with known coordinates go through matching and the robust merge,
 * and the result is measured against that road. A recording is drawn from a seeded generator,
 * every other recording is matched to the primary, and the resulting pairs are handed to
 * robust::mergeTracks together with the primary. The table test bounds the error for one kind of
 * disturbance after another; the tests after it look at spread and contributor counts, a late
 * primary, a sparse primary and the location estimate by itself. Limits are in metres and leave
 * room for the noise, so changing a seed, a step or a noise level can move a result across its
 * limit.
 */
#include "matching/robust_merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "matching/positional_matching.h"

namespace {

using PointHolder = RefCounterHolder<Buffer<GPSPoint>>;

// A recording of the line east = 0, northing 0 to `length`, every `step`
// metres: a constant offset `bias` east, independent noise `noise`, altitude
// northing / 10 plus `altitudeOffset`; `detourFrom`..`detourTo` lies 80 m east.
struct Recording {
    double step = 4.0;
    double bias = 0.0;
    double noise = 1.0;
    double altitudeOffset = 0.0;
    // With both ends at -1 the strict comparison in record() cannot hold for any s, so a recording
    // has no detour unless a case sets one.
    double detourFrom = -1, detourTo = -1;
    double from = 0.0, length = 1000.0;
    uint64_t seed = 1;
};

PointHolder record(const Recording& r) {
    std::mt19937_64 rng(r.seed);
    std::normal_distribution<> noise(0.0, r.noise);
    PointHolder t(new GPSPointBuffer);
    int index = 0;
    // Both ends are included: from 0 to 1000 in steps of 4 gives 251 points, and length 600 with
    // step 30 gives 21.
    for (double s = r.from; s <= r.length; s += r.step) {
        double east = r.bias + noise(rng);
        if (s > r.detourFrom && s < r.detourTo)
            east += 80.0;
        GPSPoint p;
        // Northing gets noise too, so neighbouring points may come out of order along the road.
        // Altitude noise is half as strong: with noise 1 it has a deviation of 0.5 m.
        p.setUtm(s + noise(rng), east, s / 10 + r.altitudeOffset + 0.5 * noise(rng));
        p.index = index++;
        t->push_back(p);
    }
    return t;
}

struct Errors {
    double meanEast = 0, maxEast = 0, maxAltitude = 0;
};

// Distances of the merged track to the line, and of its altitude to northing / 10.
Errors errorsOf(const Buffer<GPSPoint>& merged) {
    Errors e;
    for (const GPSPoint& p : merged) {
        e.meanEast += std::fabs(p.east);
        e.maxEast = std::max(e.maxEast, std::fabs(p.east));
        // The expected altitude comes from the point's own northing, so an error along the road
        // counts for a tenth: 5 m too far north adds 0.5 m.
        e.maxAltitude = std::max(e.maxAltitude, std::fabs(p.altitude - p.north / 10));
    }
    // An empty track would give 0 / 0 here, which is NaN, and EXPECT_LT fails on NaN, so the mean
    // cannot pass by accident.
    e.meanEast /= static_cast<double>(merged.size());
    return e;
}

PointHolder matchAndMerge(const PointHolder& primary, const std::vector<PointHolder>& others,
                          int passes, robust::Detail* detail = nullptr) {
    ConfPositionalMatchingFilter matching;
    RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs(new Buffer<MatchPair<GPSPoint>>);
    // Each pair holds one other recording and its crossings with the primary. The primary itself
    // is not among the pairs; mergeTracks gets it as a separate argument.
    for (const PointHolder& other : others) {
        MatchPair<GPSPoint> pair;
        pair.points = other;
        matching.match(primary, other, pair.crossInfos);
        pairs->push_back(pair);
    }
    robust::Parameters parameters;
    parameters.passes = passes;
    return robust::mergeTracks(*primary, pairs.get(), parameters, detail);
}

TEST(RobustMerge, Cases) {
    struct Case {
        std::string name;
        Recording primary;
        std::vector<Recording> others;
        double maxMeanEast, maxEast, maxAltitude;
    };
    Recording good;
    // Starts from a fresh copy of `good` each time, so a change made for one recording does not
    // leak into the next. Different seeds keep the noise of the recordings independent.
    auto with = [&good](uint64_t seed, auto change) {
        Recording r = good;
        r.seed = seed;
        change(r);
        return r;
    };
    auto same = [](Recording&) {};
    // The limits are chosen so that a plain copy or a plain average fails. In the first case the
    // biases 3, -3, 2 and -2 cancel, while the primary alone would have a mean error near 3 m
    // against a limit of 0.8. With altitudes off by 0, -175 and 0 an average would be about 58 m
    // too low. With two of four offset alike there is no majority, and the level of the primary's
    // pair is expected.
    const Case cases[] = {
        {"biased receivers average out",
         with(1, [](Recording& r) { r.bias = 3; }),
         {with(2, [](Recording& r) { r.bias = -3; }), with(3, [](Recording& r) { r.bias = 2; }),
          with(4, [](Recording& r) { r.bias = -2; })},
         0.8,
         3.0,
         2.0},
        {"altimeter offset of one recording",
         with(5, same),
         {with(6, [](Recording& r) { r.altitudeOffset = -175; }), with(7, same)},
         1.0,
         4.0,
         2.0},
        {"two altimeters of four offset alike",
         with(24, same),
         {with(25, [](Recording& r) { r.altitudeOffset = -175; }),
          with(26, [](Recording& r) { r.altitudeOffset = -175; }), with(27, same)},
         1.0,
         4.0,
         2.0},
        {"altimeter offset of the primary",
         with(8, [](Recording& r) { r.altitudeOffset = 175; }),
         {with(9, same), with(10, same)},
         1.0,
         4.0,
         2.0},
        {"bad primary",
         with(11, [](Recording& r) { r.noise = 6; }),
         {with(12, same), with(13, same), with(14, same)},
         2.0,
         9.0,
         3.0},
        {"primary on another street",
         with(15, [](Recording& r) { r.detourFrom = 400, r.detourTo = 600; }),
         {with(16, same), with(17, same)},
         1.0,
         5.0,
         2.0},
        {"secondary on another street",
         with(18, same),
         {with(19, [](Recording& r) { r.detourFrom = 400, r.detourTo = 600; }), with(20, same)},
         1.0,
         4.0,
         2.0},
        {"late start and early end",
         with(21, same),
         {with(22, [](Recording& r) { r.from = 300; }),
          with(23, [](Recording& r) { r.length = 600, r.step = 30; })},
         1.0,
         4.0,
         2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointHolder primary = record(c.primary);
        std::vector<PointHolder> others;
        for (const Recording& r : c.others)
            others.push_back(record(r));
        robust::Detail detail;
        PointHolder merged = matchAndMerge(primary, others, 2, &detail);
        ASSERT_TRUE(merged);
        // The tests read contributors[k] for merged point k, so the two must have the same length.
        ASSERT_EQ(detail.contributors.size(), merged->size());
        Errors e = errorsOf(*merged);
        EXPECT_LT(e.meanEast, c.maxMeanEast);
        EXPECT_LT(e.maxEast, c.maxEast);
        EXPECT_LT(e.maxAltitude, c.maxAltitude);
        // In the primary's order, northing growing (but for the primary's own
        // noise along the road).
        for (size_t k = 1; k < merged->size(); ++k)
            EXPECT_GT((*merged)[k].north, (*merged)[k - 1].north - 3 * c.primary.noise - 2) << k;
        EXPECT_EQ((*merged)[0].index, 0);
    }
}

TEST(RobustMerge, SpreadAndContributorsShowWhereTheMergeIsThin) {
    Recording a, b, c;
    a.seed = 31;
    b.seed = 32;
    b.bias = 4;
    c.seed = 33;
    c.bias = -4;
    c.from = 500;
    robust::Detail detail;
    PointHolder merged = matchAndMerge(record(a), {record(b), record(c)}, 1, &detail);
    ASSERT_TRUE(merged);
    double spreadTwo = 0, spreadThree = 0;
    int two = 0, three = 0;
    for (size_t k = 0; k < merged->size(); ++k) {
        const GPSPoint& p = (*merged)[k];
        // The 20 m margins leave out the ends of the road and the surroundings of northing 500,
        // where the third recording begins and the count changes from 2 to 3.
        if (p.north > 20 && p.north < 480) {
            EXPECT_EQ(detail.contributors[k], 2);
            spreadTwo += p.reserved[2];
            ++two;
        }
        if (p.north > 520 && p.north < 980) {
            EXPECT_EQ(detail.contributors[k], 3);
            spreadThree += p.reserved[2];
            ++three;
        }
    }
    // Two recordings 4 m apart: about 2 m; three at 0, 4 and -4 m: about 3 m.
    EXPECT_NEAR(spreadTwo / two, 2.0, 0.7);
    // The plain standard deviation of 0, 4 and -4 is sqrt(32 / 3), about 3.27. The tolerance
    // accepts 2.2 to 4.0, which still excludes the 2 m of two recordings.
    EXPECT_NEAR(spreadThree / three, 3.1, 0.9);
    // Alone, the primary comes out as it is, spread 0.
    PointHolder alone = record(a);
    // A null list of pairs is valid input and means that there is nothing to merge with.
    PointHolder same = robust::mergeTracks(*alone, nullptr, robust::Parameters{}, &detail);
    ASSERT_EQ(same->size(), alone->size());
    // Exact equality is intended: the coordinates must be passed through, not recomputed with a
    // rounding error.
    EXPECT_EQ((*same)[10].east, (*alone)[10].east);
    EXPECT_EQ((*same)[10].altitude, (*alone)[10].altitude);
    EXPECT_EQ((*same)[10].reserved[2], 0.0);
}

// A primary that starts late is continued by the others, merged in turn: the
// merged track covers the whole route.
TEST(RobustMerge, LatePrimaryIsContinued) {
    Recording late, a, b;
    late.seed = 41;
    late.from = 400;
    a.seed = 42;
    a.bias = 2;
    b.seed = 43;
    b.bias = -2;
    robust::Detail detail;
    PointHolder merged = matchAndMerge(record(late), {record(a), record(b)}, 2, &detail);
    ASSERT_TRUE(merged);
    // The primary has nothing south of about 400, so a first point below 10 can only come from the
    // others.
    EXPECT_LT((*merged)[0].north, 10.0);
    Errors e = errorsOf(*merged);
    EXPECT_LT(e.maxEast, 5.0);
    EXPECT_LT(e.meanEast, 1.2);
    // The continued stretch is the merge of both others, not a copy of one.
    EXPECT_EQ(detail.contributors[5], 2);
}

// A primary with a fix every 150 m cuts the hairpin between them; the others
// agree on the way round it, and the merged track follows them.
TEST(RobustMerge, SparsePrimaryKeepsTheHairpin) {
    // North 300 m, round a hairpin of radius 10 m, back south 20 m further east.
    auto hairpin = [](double s, double& n, double& e) {
        // Length of the half circle, about 31.4 m. At s = 300 the angle is 0 and the point is
        // (300, 0); at s = 331.4 it is pi and the point is (300, 20), so the three pieces join
        // without a jump. The apex, at angle pi / 2, is (310, 10).
        const double turn = 3.14159265 * 10;
        if (s <= 300) {
            n = s, e = 0;
        } else if (s <= 300 + turn) {
            double a = (s - 300) / 10;
            n = 300 + 10 * std::sin(a), e = 10 - 10 * std::cos(a);
        } else {
            n = 300 - (s - 300 - turn), e = 20;
        }
    };
    auto path = [&](double step, double bias, uint64_t seed) {
        std::mt19937_64 rng(seed);
        std::normal_distribution<> noise(0.0, 0.7);
        PointHolder t(new GPSPointBuffer);
        int index = 0;
        for (double s = 0; s <= 600; s += step) {
            double n, e;
            hairpin(s, n, e);
            GPSPoint p;
            p.setUtm(n + noise(rng), e + bias + noise(rng), 0.0);
            p.index = index++;
            t->push_back(p);
        }
        return t;
    };
    // The primary has five points, at s = 0, 150, 300, 450 and 600. Its nearest one to the apex is
    // (300, 0) before noise, 14 m away, so the limit of 4 m below is met only if the others supply
    // the turn.
    PointHolder merged = matchAndMerge(path(150, 0, 51), {path(4, 1, 52), path(5, -1, 53)}, 2);
    ASSERT_TRUE(merged);
    double nearestApex = 1e9;
    for (const GPSPoint& p : *merged)
        nearestApex = std::min(nearestApex, std::hypot(p.north - 310, p.east - 10));
    EXPECT_LT(nearestApex, 4.0);
}

TEST(RobustMerge, RobustLocation) {
    // One value far off moves the Huber estimate little, the mean much.
    robust::Location loc =
        robust::robustLocation({0, 1, -1, 0.5, 40}, {0, 0, 0, 0, 0}, 1.5, 1.0, 1, 0);
    // The plain mean of the five values is 40.5 / 5 = 8.1, well over this limit.
    EXPECT_LT(std::fabs(loc.north), 2.0);
    EXPECT_EQ(robust::median({3, 1, 2}), 2.0);
    // An even count gives the mean of the middle two, here (2 + 3) / 2. The input need not be
    // sorted, and an empty one gives 0.
    EXPECT_EQ(robust::median({4, 1, 2, 3}), 2.5);
    EXPECT_EQ(robust::median({}), 0.0);
}

}  // namespace
