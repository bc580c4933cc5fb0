/*
 * Tests the merging of matched secondary tracks into a primary one, first on small inputs worked
 * by hand and then on random ones against literalMerge, a slower second implementation. The
 * helpers turn plain lists into the buffers that the filter takes. A matched primary point is
 * replaced by a weighted mean of its own position and one averaged position per correspondence,
 * with weights falling off with the distance from the median; north uses the S parameters and east
 * the D ones. Unmatched points are copied. The result is ordered by the old index, then renumbered
 * and given new distances.
 */
#include "matching/default_merge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

namespace {

using PointHolder = RefCounterHolder<Buffer<GPSPoint>>;
using PairsHolder = RefCounterHolder<Buffer<MatchPair<GPSPoint>>>;

// The default altitude is deliberately not 0: a merged point gets altitude 0 and a copied one
// keeps its own, so the altitude tells which path a point took.
GPSPoint at(double north, double east, int32_t index, double altitude = 50.0) {
    GPSPoint p;
    p.setUtm(north, east, altitude);
    p.index = index;
    return p;
}

PointHolder points(std::vector<GPSPoint> list) {
    PointHolder t(new GPSPointBuffer);
    for (const GPSPoint& p : list)
        t->push_back(p);
    return t;
}

// A secondary track given as its points and correspondences, each a list of
// primary indices and a list of secondary indices.
struct Secondary {
    std::vector<GPSPoint> points;
    // The numbers are values of GPSPoint::index, not positions in `points`; they may be absent
    // there or occur twice.
    std::vector<std::pair<std::vector<int>, std::vector<int>>> crossInfos;
};

// The points put into a correspondence all lie at (0, 0), so the filter has to look up the real
// coordinates by index in the track or the primary. Reading them from the correspondence would
// pull results towards 0.
PairsHolder pairsOf(const std::vector<Secondary>& tracks) {
    PairsHolder pairs(new Buffer<MatchPair<GPSPoint>>);
    for (const Secondary& s : tracks) {
        MatchPair<GPSPoint> pair;
        pair.points = points(s.points);
        pair.crossInfos = new Buffer<CrossInfo<GPSPoint>>;
        for (const auto& [p, q] : s.crossInfos) {
            CrossInfo<GPSPoint> info;
            for (int k : p)
                info.primaryPoints.push_back(at(0, 0, k));  // only `index` counts
            for (int k : q)
                info.secondaryPoints.push_back(at(0, 0, k));
            pair.crossInfos->push_back(info);
        }
        pairs->push_back(pair);
    }
    return pairs;
}

// Runs a copy, so the caller's filter keeps its parameters and can be adjusted between calls.
PointHolder merge(const DefaultMergeFilter& f, const std::vector<GPSPoint>& primary,
                  const std::vector<Secondary>& tracks) {
    DefaultMergeFilter filter = f;
    PointHolder out;
    filter.merge(points(primary), pairsOf(tracks), out);
    return out;
}

// One point of index 0 in the primary and one secondary track per value.
std::vector<Secondary> oneValueEach(const std::vector<std::pair<double, double>>& values) {
    std::vector<Secondary> tracks;
    for (auto [n, e] : values)
        tracks.push_back({{at(n, e, 0)}, {{{0}, {0}}}});
    return tracks;
}

TEST(DefaultMerge, WithoutPairsTheResultIsARecomputedCopy) {
    std::vector<GPSPoint> primary = {at(0, 0, 7, 1), at(3, 4, 5, 2), at(6, 8, 9, 3)};
    // A stale distance, which has to be replaced by the recomputation.
    primary[0].distance = 99;
    DefaultMergeFilter f;
    for (bool nullPairs : {true, false}) {
        PointHolder out;
        PairsHolder pairs;
        if (!nullPairs)
            pairs = new Buffer<MatchPair<GPSPoint>>;
        f.merge(points(primary), pairs, out);
        ASSERT_TRUE(out);
        ASSERT_NE(dynamic_cast<GPSPointBuffer*>(out.get()), nullptr);
        EXPECT_EQ(bufferName(out.get()), "");
        ASSERT_EQ(out->size(), 3u);
        // Ascending by the old index: 5, 7, 9.
        EXPECT_EQ((*out)[0].north, 3);
        EXPECT_EQ((*out)[1].north, 0);
        EXPECT_EQ((*out)[2].north, 6);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ((*out)[k].index, k);
            EXPECT_EQ((*out)[k].kind, GPSPoint::KindUtm);
        }
        EXPECT_EQ((*out)[0].altitude, 2);  // unmatched points keep their altitude
        EXPECT_EQ((*out)[0].distance, 0);
        // Distances follow the new order: from (3, 4) to (0, 0) is 5, and on to (6, 8) another 10,
        // giving 15.
        EXPECT_EQ((*out)[1].distance, 5);
        EXPECT_EQ((*out)[2].distance, 15);
        EXPECT_EQ((*out)[2].totalDistance, 15);
    }
}

TEST(DefaultMerge, EmptyPrimaryEmptiesOut) {
    DefaultMergeFilter f;
    // `out` starts with a point in it to show that the old result is dropped, and the holder
    // itself ends up empty rather than holding an empty buffer.
    PointHolder out = points({at(1, 1, 0)});
    f.merge(points({}), pairsOf(oneValueEach({{1, 1}})), out);
    EXPECT_TRUE(out.empty());
    out = points({at(1, 1, 0)});
    f.merge(PointHolder(), PairsHolder(), out);
    EXPECT_TRUE(out.empty());
}

// Take 100 with 101, 99 and 130. Sorted they are 99, 100, 101, 130, and the median is the element
// at 4 / 2 = 2, so 101. The distances from it, sorted, are 0, 1, 2, 29. With minTracks 2 the
// tolerance widens to the second of them, 1, and 99 lies 1 beyond it, so damping 7 gives it 1 −
// 1/7 = 6/7. With minTracks 6 there are too few values, the tolerance becomes 29 and all four
// count fully: 430 / 4 = 107.5.
TEST(DefaultMerge, WorkedExamples) {
    struct Case {
        const char* name;
        // Just the S parameters vary, as the values differ in north alone. East is 0 throughout
        // and has to stay 0 under the default D parameters.
        int32_t minTracksS;
        float deviationS, dampingS;
        double primaryNorth;
        std::vector<double> secondaryNorths;
        double expected;
    } cases[] = {
        // n = 2: the median is the larger value; widening to the distance
        // between the two gives both weight 1, so the result is their average.
        {"two values", 6, 0, 7, 100, {110}, 105},
        {"two values, the other way", 6, 0, 7, 110, {100}, 105},
        // Fewer values than minTracks: the plain mean.
        {"107.5", 6, 0, 7, 100, {101, 99, 130}, 107.5},
        // Tolerance widened to 1: weights 6/7, 1, 1, 0.
        {"100.05", 2, 0, 7, 100, {101, 99, 130}, (99 * 6.0 / 7 + 100 + 101) / (2 + 6.0 / 7)},
        // No widening, zero tolerance and damping: the median itself.
        {"median", 0, 0, 0, 100, {101, 99, 130}, 101},
        {"median of an even count", 0, 0, 0, 100, {101, 99, 130, 99}, 100},
        // r = 1 never widens: the median alone keeps weight 1.
        {"r = 1", 1, 0, 0, 100, {101, 99, 130}, 101},
        // A generous tolerance takes everything.
        {"wide tolerance", 0, 50, 0, 100, {101, 99, 130}, 107.5},
        // Damping beyond the tolerance: 101 → 1, 100 and 99 → 1 − d/4.
        {"damping", 0, 0, 4, 100, {101, 99, 130}, (101 + 100 * 0.75 + 99 * 0.5) / (1 + 0.75 + 0.5)},
    };
    for (const Case& c : cases) {
        DefaultMergeFilter f;
        f.minTracksS = c.minTracksS;
        f.deviationS = c.deviationS;
        f.dampingS = c.dampingS;
        std::vector<std::pair<double, double>> values;
        for (double n : c.secondaryNorths)
            values.push_back({n, 0.0});
        PointHolder out = merge(f, {at(c.primaryNorth, 0, 0)}, oneValueEach(values));
        ASSERT_TRUE(out) << c.name;
        ASSERT_EQ(out->size(), 1u) << c.name;
        EXPECT_NEAR((*out)[0].north, c.expected, 1e-12) << c.name;
        EXPECT_EQ((*out)[0].east, 0.0) << c.name;
        EXPECT_EQ((*out)[0].altitude, 0.0) << c.name;
        EXPECT_EQ((*out)[0].kind, GPSPoint::KindUtm) << c.name;
    }
    DefaultMergeFilter f;
    PointHolder out = merge(f, {at(100, 0, 0)}, oneValueEach({{101, 0}, {99, 0}, {130, 0}}));
    EXPECT_EQ((*out)[0].north, 107.5);
    f.minTracksS = 2;
    out = merge(f, {at(100, 0, 0)}, oneValueEach({{101, 0}, {99, 0}, {130, 0}}));
    // The weights 6/7, 1, 1 give (594/7 + 201) / (20/7) = 2001/20. Sevenths aren't exact in
    // binary, hence the margin, while 107.5 above comes from whole numbers and is compared
    // exactly.
    EXPECT_NEAR((*out)[0].north, 100.05, 1e-12);
}

TEST(DefaultMerge, EastAndNorthUseTheirOwnParameters) {
    DefaultMergeFilter f;
    f.minTracksD = 0;
    f.deviationD = 0;
    f.dampingD = 0;  // east: the median
    // East sorts to 10, 11, 20, 500 with the median 20 at position 2. North keeps the default
    // widening and averages all four values.
    PointHolder out = merge(f, {at(100, 10, 0)}, oneValueEach({{101, 20}, {99, 11}, {130, 500}}));
    EXPECT_EQ((*out)[0].north, 107.5);
    EXPECT_EQ((*out)[0].east, 20);
}

TEST(DefaultMerge, NegativeToleranceAndDampingCountAsZero) {
    // A file written elsewhere may hold them; a negative tolerance would give
    // the median weight 1 − |t|/g or less, and with damping 0 every weight 0
    // and a 0/0 coordinate.
    auto tracks = oneValueEach({{101, 20}, {99, 11}, {130, 500}});
    // Widening has to be off for this test. With a positive minTracks the tolerance is raised to a
    // distance, which is at least 0, and a negative one would be hidden.
    DefaultMergeFilter zero;
    zero.minTracksS = zero.minTracksD = 0;
    zero.dampingD = 0;
    PointHolder expected = merge(zero, {at(100, 10, 0)}, tracks);
    // North: 99, 100, 101, 130 around 101 with damping 7; east: the median 20.
    ASSERT_NEAR((*expected)[0].north,
                (99 * 5.0 / 7 + 100 * 6.0 / 7 + 101) / (5.0 / 7 + 6.0 / 7 + 1), 1e-12);
    ASSERT_EQ((*expected)[0].east, 20);

    DefaultMergeFilter negative = zero;
    negative.deviationS = -3.0f;
    negative.deviationD = -2.0f;
    PointHolder out = merge(negative, {at(100, 10, 0)}, tracks);
    EXPECT_EQ((*out)[0].north, (*expected)[0].north);
    EXPECT_EQ((*out)[0].east, 20);

    // With damping counted as 0 and tolerance 0, just the values equal to the median keep a
    // weight, so the results are 101 and 20.
    DefaultMergeFilter negativeDamping = zero;
    negativeDamping.dampingS = -7.0f;
    negativeDamping.dampingD = -1.0f;
    out = merge(negativeDamping, {at(100, 10, 0)}, tracks);
    EXPECT_EQ((*out)[0].north, 101);
    EXPECT_EQ((*out)[0].east, 20);

    negativeDamping.deviationS = -1.0f;
    out = merge(negativeDamping, {at(100, 10, 0)}, tracks);
    EXPECT_EQ((*out)[0].north, 101);
}

TEST(DefaultMerge, NaNCoordinatesDoNotUpsetSorting) {
    // Only a damaged file brings them; sorting must stay within bounds (a
    // comparison that is not a strict order is undefined for std::sort).
    std::vector<std::pair<double, double>> values;
    // Index 0 gets 65 values to sort, counting the primary's, with NaN scattered among them: every
    // third north and every fifth east.
    for (int k = 0; k < 64; ++k)
        values.push_back({k % 3 == 0 ? std::nan("") : 100.0 + k, k % 5 == 0 ? std::nan("") : k});
    DefaultMergeFilter f;
    PointHolder out = merge(f, {at(std::nan(""), 1, 0), at(5, 5, 1)}, oneValueEach(values));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 2u);
    // The first point's value is left unchecked, as NaN makes it meaningless. The second has no
    // correspondence and must come through as it was.
    EXPECT_EQ((*out)[1].north, 5);
}

TEST(DefaultMerge, CorrespondencesAreFollowedByIndex) {
    // Primary 0..3; the secondary's points carry indices 10..13 in another
    // order, with a duplicate index whose first point counts.
    std::vector<GPSPoint> primary = {at(0, 0, 0), at(10, 0, 1), at(20, 0, 2), at(30, 0, 3)};
    Secondary s;
    // Index 11 occurs twice. Taking its first point gives the mean (12 + 22) / 2 = 17 for the
    // second correspondence; the later one would give 60.5.
    s.points = {at(12, 2, 11), at(0, 2, 10), at(99, 99, 11), at(22, 2, 12)};
    s.crossInfos = {
        {{0}, {10}},
        {{1, 2}, {11, 12}},  // both primary points get the mean of 12 and 22
        {{3}, {42}},         // a removed secondary point: replaced by itself
        {{77}, {10}},        // a removed primary point: ignored
    };
    DefaultMergeFilter f;
    f.minTracksS = f.minTracksD = 0;
    f.dampingS = f.dampingD = 100;  // everything within the damping band
    PointHolder out = merge(f, primary, {s});
    ASSERT_EQ(out->size(), 4u);
    // Two values each: weights 1 for the median and 1 − d/100 for the other.
    auto mean2 = [](double own, double other) {
        // Of two sorted values the median is the one at 2 / 2 = 1, the larger, so it has weight 1
        // and the smaller one is damped. For 10 and 17 the weight is 0.93 and the result 26.3 /
        // 1.93, about 13.63.
        double hi = std::max(own, other), lo = std::min(own, other);
        double w = 1 - (hi - lo) / 100;
        return (w * lo + hi) / (w + 1);
    };
    EXPECT_EQ((*out)[0].north, mean2(0, 0));
    EXPECT_EQ((*out)[0].east, mean2(0, 2));
    EXPECT_EQ((*out)[1].north, mean2(10, 17));
    EXPECT_EQ((*out)[2].north, mean2(20, 17));
    EXPECT_EQ((*out)[3].north, 30);
    EXPECT_EQ((*out)[3].altitude, 0);  // replaced although nothing was found
    EXPECT_EQ((*out)[3].kind, GPSPoint::KindUtm);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ((*out)[k].index, k);
}

TEST(DefaultMerge, OneOutputPointPerDistinctPrimaryIndex) {
    std::vector<GPSPoint> primary = {at(0, 0, 0), at(1, 0, 1), at(2, 0, 1), at(3, 0, 0),
                                     at(4, 0, 2)};
    // Indices 0 and 1 each occur twice in the primary, secondary index 7 doesn't exist and neither
    // does primary index 5. Passing the track twice, plus one with nothing in it, must still leave
    // three points: 0, 1 and 2.
    Secondary s{{at(5, 5, 0), at(6, 6, 1)}, {{{0, 1}, {0}}, {{1}, {1, 7}}, {{5}, {1}}}};
    DefaultMergeFilter f;
    PointHolder out = merge(f, primary, {s, s, Secondary{}});
    ASSERT_EQ(out->size(), 3u);
    EXPECT_EQ((*out)[2].north, 4);
    EXPECT_EQ((*out)[2].altitude, 50);
}

// Contrast this with a correspondence whose secondary point can't be found in a track that has
// points: there the primary point is still replaced and loses its altitude. Here the whole pair is
// skipped, so the altitude of 9 survives.
TEST(DefaultMerge, PairsWithoutPointsOrCorrespondencesContributeNothing) {
    std::vector<GPSPoint> primary = {at(0, 0, 0, 9)};
    PairsHolder pairs(new Buffer<MatchPair<GPSPoint>>);
    MatchPair<GPSPoint> noPoints;
    noPoints.crossInfos = new Buffer<CrossInfo<GPSPoint>>;
    CrossInfo<GPSPoint> info;
    info.primaryPoints.push_back(at(0, 0, 0));
    info.secondaryPoints.push_back(at(0, 0, 0));
    noPoints.crossInfos->push_back(info);
    pairs->push_back(noPoints);
    MatchPair<GPSPoint> emptyPoints = noPoints;
    emptyPoints.points = new Buffer<GPSPoint>;
    pairs->push_back(emptyPoints);
    MatchPair<GPSPoint> noInfos;
    noInfos.points = points({at(5, 5, 0)});
    pairs->push_back(noInfos);
    DefaultMergeFilter f;
    PointHolder out;
    f.merge(points(primary), pairs, out);
    ASSERT_EQ(out->size(), 1u);
    EXPECT_EQ((*out)[0].altitude, 9);  // untouched copy
}

// ---------------------------------------------- agreement with the literal

// The merge as a plain reading gives it: linear searches and qsort.
int compareDoubles(const void* x, const void* y) {
    // Uses comparisons rather than a difference converted to int, which would turn 0.3 into 0 and
    // call different values equal.
    double a = *static_cast<const double*>(x), b = *static_cast<const double*>(y);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The first point with the index wins, which settles duplicates. The result points into the buffer
// and is null when nothing matches.
const GPSPoint* linearFind(const Buffer<GPSPoint>& buffer, int32_t index) {
    for (const GPSPoint& p : buffer)
        if (p.index == index)
            return &p;
    return nullptr;
}

// Needs at least one value and a tolerance of 0 or more. The median's distance is 0, so it then
// has weight 1 and the final division can't be by 0. `v` is a copy because sorting reorders it.
double literalMean(std::vector<double> v, double t, double g, int32_t minTracks) {
    size_t n = v.size();
    qsort(v.data(), n, sizeof(double), compareDoubles);
    size_t m = n / 2;
    if (minTracks > 0) {
        std::vector<double> d(n);
        for (size_t i = 0; i < n; ++i)
            d[i] = std::fabs(v[m] - v[i]);
        qsort(d.data(), n, sizeof(double), compareDoubles);
        // minTracks is capped at the number of values: 6 with four values uses d[3], the largest
        // distance. The smallest distance is the median's own 0, so r = 1 leaves the tolerance
        // alone.
        size_t r = std::min<size_t>(minTracks, n);
        if (t < d[r - 1])
            t = d[r - 1];
    }
    double sw = 0, swv = 0;
    for (size_t i = 0; i < n; ++i) {
        double d = std::fabs(v[m] - v[i]);
        // With damping 0 the middle condition equals the first, so the division by g isn't
        // reached.
        double w = d <= t ? 1 : (d <= t + g ? 1 - (d - t) / g : 0);
        swv += w * v[i];
        sw += w;
    }
    return swv / sw;
}

std::vector<GPSPoint> literalMerge(const DefaultMergeFilter& f, const Buffer<GPSPoint>& primary,
                                   const Buffer<MatchPair<GPSPoint>>& pairs) {
    std::map<int32_t, std::vector<std::pair<double, double>>> collected;
    for (const auto& pair : pairs) {
        if (!pair.crossInfos || !pair.points || pair.points->empty())
            continue;
        for (const auto& info : *pair.crossInfos)
            for (const GPSPoint& p : info.primaryPoints) {
                // The entry is created before any secondary point is looked up. If none is found
                // it stays empty, and the primary point is later merged from its own position
                // alone, ending with altitude 0 instead of being copied.
                auto& entry = collected[p.index];
                double n = 0, e = 0;
                int count = 0;
                for (const GPSPoint& q : info.secondaryPoints)
                    if (const GPSPoint* found = linearFind(*pair.points, q.index)) {
                        n += found->north;
                        e += found->east;
                        count++;
                    }
                if (count > 0)
                    entry.push_back({n / count, e / count});
            }
    }
    std::map<int32_t, GPSPoint> merged;
    for (const auto& [k, list] : collected) {
        const GPSPoint* p = linearFind(primary, k);
        if (p == nullptr)
            continue;
        // The primary's own position takes part as one value among the others, which also keeps
        // the lists from being empty.
        std::vector<double> N = {p->north}, E = {p->east};
        for (auto [n, e] : list) {
            N.push_back(n);
            E.push_back(e);
        }
        GPSPoint r;
        r.setUtm(literalMean(N, f.deviationS, f.dampingS, f.minTracksS),
                 literalMean(E, f.deviationD, f.dampingD, f.minTracksD), 0);
        merged[k] = r;
    }
    // Duplicates of an index already present are dropped, so the first primary point with it is
    // the one copied.
    for (const GPSPoint& p : primary)
        if (merged.find(p.index) == merged.end())
            merged[p.index] = p;
    GPSPointBuffer result;
    for (const auto& [k, p] : merged)
        result.push_back(p);
    // The map yields points in ascending order of the old index, so renumbering and distances both
    // refer to that order.
    result.recompute(GPSPointBuffer::RecomputeIndices);
    result.recompute(GPSPointBuffer::RecomputeDistances);
    return {result.begin(), result.end()};
}

TEST(DefaultMerge, AgreesWithLinearSearchesOnRandomInputs) {
    std::mt19937_64 rng(4242);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<>(lo, hi)(rng);
    };
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
    for (int round = 0; round < 1500; ++round) {
        // Dense indices with gaps and duplicates, or sparse ones far apart.
        bool sparse = integer(0, 3) == 0;
        // Sparse indices start at -5000000 and lie 100003 apart, which also covers negative ones.
        // Dense ones add 0 or 1 at random: 3 may become 4 and collide with its neighbour or leave
        // a gap.
        auto indexOf = [&](int k) { return sparse ? k * 100003 - 5000000 : k + integer(0, 1); };
        std::vector<GPSPoint> primary;
        int n = integer(1, 30);
        for (int k = 0; k < n; ++k)
            primary.push_back(at(uniform(0, 100), uniform(0, 100), indexOf(k), uniform(0, 9)));
        std::vector<Secondary> tracks(integer(0, 6));
        for (Secondary& s : tracks) {
            int m = integer(0, 30);
            for (int k = 0; k < m; ++k)
                s.points.push_back(
                    at(integer(0, 3) ? uniform(0, 100) : 50.0, uniform(0, 100), indexOf(k)));
            int c = integer(0, 20);
            for (int k = 0; k < c; ++k) {
                std::vector<int> p, q;
                // The range runs past the last point, so some indices in a correspondence have no
                // point. The secondary ones below do likewise.
                for (int a = integer(1, 3); a > 0; --a)
                    p.push_back(indexOf(integer(0, n + 2)));
                for (int b = integer(1, 3); b > 0; --b)
                    q.push_back(indexOf(integer(0, m + 2)));
                s.crossInfos.push_back({p, q});
            }
        }
        DefaultMergeFilter f;
        // Zero in two cases of three, since a zero tolerance is where the median and the damping
        // decide most.
        f.deviationD = static_cast<float>(integer(0, 2) ? 0.0 : uniform(0, 20));
        f.deviationS = static_cast<float>(integer(0, 2) ? 0.0 : uniform(0, 20));
        f.dampingD = static_cast<float>(integer(0, 3) * uniform(0, 10));
        f.dampingS = static_cast<float>(integer(0, 3) * uniform(0, 10));
        // Reaches from -1 and 0, which turn widening off, to 8, more than the values many points
        // have.
        f.minTracksD = integer(-1, 8);
        f.minTracksS = integer(-1, 8);

        PointHolder primaryBuffer = points(primary);
        PairsHolder pairs = pairsOf(tracks);
        PointHolder out;
        f.merge(primaryBuffer, pairs, out);
        std::vector<GPSPoint> expected = literalMerge(f, *primaryBuffer, *pairs);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->size(), expected.size()) << round;
        for (size_t k = 0; k < expected.size(); ++k) {
            const GPSPoint& a = (*out)[k];
            const GPSPoint& b = expected[k];
            // The comparison is exact, so the filter has to agree with literalMean to the last
            // bit. A change that adds the same terms in another order can fail here through
            // rounding alone.
            ASSERT_TRUE(a.north == b.north && a.east == b.east && a.altitude == b.altitude &&
                        a.kind == b.kind && a.index == b.index && a.distance == b.distance &&
                        a.totalDistance == b.totalDistance)
                << "round " << round << " point " << k;
        }
    }
}

}  // namespace
