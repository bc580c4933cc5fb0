#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/messages.h"
#include "filters/clip_start.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "filters/remove_stairs.h"
#include "filters/smothen.h"
#include "filters/subdivide.h"
#include "tests/filters/test_tracks.h"

using namespace testtracks;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

GPSPointBuffer& named(const PointBufferHolder& h) {
    auto* b = dynamic_cast<GPSPointBuffer*>(h.get());
    EXPECT_NE(b, nullptr) << "output is not a named point buffer";
    return *b;
}

// ---------------------------------------------------------------- common frame

// Every filter maps an empty holder to an empty holder and gives a new named
// buffer otherwise; subdivision alone gives no buffer for a track without points.
TEST(ProcessingFilters, EmptyInputsAndNames) {
    struct Case {
        const char* name;
        ProcessingFilter<GPSPoint>* filter;
        bool emptyBufferGivesBuffer;
    };
    RefCounterHolder<ProcessingFilter<GPSPoint>> keep[] = {
        new ClipStartFilter, new PlavouciPrumerFilter, new RemoveNearFilter,
        new SmothenFilter,   new SubdivideFilter,      new RemoveStairsFilter};
    Case cases[] = {{"clip", keep[0].get(), true},       {"average", keep[1].get(), true},
                    {"near", keep[2].get(), true},       {"smooth", keep[3].get(), true},
                    {"subdivide", keep[4].get(), false}, {"stairs", keep[5].get(), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.filter->process(PointBufferHolder()));

        auto empty = track({}, "empty.seg");
        PointBufferHolder out = c.filter->process(empty);
        if (c.emptyBufferGivesBuffer) {
            ASSERT_TRUE(out);
            EXPECT_NE(out.get(), empty.get());
            EXPECT_EQ(out->size(), 0u);
            EXPECT_EQ(named(out).name, "empty.seg");
        } else {
            EXPECT_FALSE(out);
        }

        auto in = track({{0, 0},
                         {1, 1},
                         {50, 50},
                         {51, 50},
                         {52, 52},
                         {53, 53},
                         {54, 54},
                         {55, 55},
                         {90, 90},
                         {91, 91}},
                        "day1_A_0.seg");
        auto before = eastOf(*in);
        out = c.filter->process(in);
        ASSERT_TRUE(out);
        EXPECT_NE(out.get(), in.get());
        EXPECT_EQ(named(out).name, "day1_A_0.seg");
        EXPECT_EQ(eastOf(*in), before) << "the input's points must not change";
    }
}

// ---------------------------------------------------------------- moving average

TEST(MovingAverage, WindowsCutAtTheEnds) {
    struct Case {
        int32_t h;
        std::vector<double> north;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {1, {0, 3, 6}, {1.5, 3, 4.5}},
        {0, {0, 3, 7}, {0, 3, 7}},
        {-3, {0, 3, 7}, {0, 3, 7}},  // a negative window acts as 0
        {5, {4}, {4}},
        {2, {0, 3, 6, 9}, {3, 4.5, 4.5, 6}},
        {3, {0, 4, 8, 12}, {6, 6, 6, 6}},  // h >= n - 1: the whole track's mean
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        std::vector<Xyz> pts;
        for (double n : c.north)
            pts.push_back({10.0, n, 2 * n});
        auto in = track(pts);
        PointBufferHolder out = PlavouciPrumerFilter(c.h).process(in);
        ASSERT_EQ(out->size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_DOUBLE_EQ((*out)[i].north, c.expected[i]) << i;
            EXPECT_DOUBLE_EQ((*out)[i].altitude, 2 * c.expected[i]) << i;
            EXPECT_EQ((*out)[i].east, 10.0);
            // Derived fields describe the unsmoothed track.
            EXPECT_EQ((*out)[i].distance, (*in)[i].distance);
            EXPECT_EQ((*out)[i].index, (*in)[i].index);
        }
    }
}

// ---------------------------------------------------------------- near-point removal

TEST(RemoveNear, KeepsPointsStrictlyFartherThanTheLastKept) {
    struct Case {
        float d;
        std::vector<double> east;
        std::vector<double> kept;
    };
    const Case cases[] = {
        {10.0f, {0, 5, 10, 16}, {0, 16}},
        {0.0f, {0, 0, 1, 1, 1, 2, 1}, {0, 1, 2, 1}},  // only exact duplicates go
        {3.0f, {0, 2, 4, 6, 8}, {0, 4, 8}},           // a slow drift still gives points
        {10.0f, {7}, {7}},
    };
    for (const Case& c : cases) {
        auto in = alongEast(c.east);
        PointBufferHolder out = RemoveNearFilter(c.d).process(in);
        EXPECT_EQ(eastOf(*out), c.kept);
    }
    // Kept points keep their derived fields.
    auto in = alongEast({0, 5, 10, 16});
    PointBufferHolder out = RemoveNearFilter(10.0f).process(in);
    EXPECT_EQ(indicesOf(*out), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ((*out)[1].distance, 16.0);
}

// ---------------------------------------------------------------- smoothing

TEST(Smoothen, MergesRunsAroundTheirRunningMean) {
    struct Case {
        float r;
        std::vector<double> east;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {10.0f, {0, 1, 2, 30}, {1.0, 30}},
        {0.0f, {0, 0, 1, 2}, {0, 0, 1, 2}},  // nothing is closer than 0
        {10.0f, {5}, {5}},
        // From the mean, not from the run's first point: 0, 8 (mean 4), 13 is
        // 9 from the mean and joins; 0 alone would have rejected it.
        {10.0f, {0, 8, 13, 40}, {7.0, 40}},
    };
    for (const Case& c : cases) {
        auto in = alongEast(c.east);
        PointBufferHolder out = SmothenFilter(c.r).process(in);
        EXPECT_EQ(eastOf(*out), c.expected);
        std::vector<int32_t> renumbered;
        for (size_t i = 0; i < c.expected.size(); ++i)
            renumbered.push_back(static_cast<int32_t>(i));
        EXPECT_EQ(indicesOf(*out), renumbered);
    }
    // A merged point takes its other fields from the first point of its run.
    auto in = track({{0, 0, 10}, {1, 0, 20}, {2, 0, 30}, {30, 0, 40}});
    (*in)[0].kind = 7;
    PointBufferHolder out = SmothenFilter(10.0f).process(in);
    EXPECT_EQ((*out)[0].kind, 7);
    EXPECT_EQ((*out)[0].distance, 0.0);
    EXPECT_DOUBLE_EQ((*out)[0].altitude, 20.0);
    EXPECT_EQ((*out)[1].distance, 30.0);
}

// ---------------------------------------------------------------- subdivision

TEST(Subdivide, CutsLongGapsIntoSteps) {
    struct Case {
        float s;
        std::vector<double> east;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {10.0f, {0, 25}, {0, 10, 20, 25}},
        {10.0f, {0, 10}, {0, 10}},  // exactly one step: nothing inserted
        {10.0f, {0, 5, 12}, {0, 5, 12}},
        {10.0f, {3}, {3}},
        {10.0f, {0, -20}, {0, -10, -20}},
    };
    for (const Case& c : cases) {
        auto in = alongEast(c.east);
        PointBufferHolder out = SubdivideFilter(c.s).process(in);
        ASSERT_TRUE(out);
        std::vector<double> got = eastOf(*out);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-5) << i;
        std::vector<int32_t> renumbered;
        for (size_t i = 0; i < got.size(); ++i)
            renumbered.push_back(static_cast<int32_t>(i));
        EXPECT_EQ(indicesOf(*out), renumbered);
    }
}

TEST(Subdivide, InterpolatesWithASinglePrecisionRatio) {
    // 30 apart with step 10: the ratio 1/3 rounded to float is not a third.
    auto in = track({{0, 0, 0}, {30, 0, 90}});
    PointBufferHolder out = SubdivideFilter(10.0f).process(in);
    ASSERT_EQ(out->size(), 4u);
    const double ratio = static_cast<float>(10.0 / 30.0);
    EXPECT_EQ((*out)[1].east, 30.0 * ratio);
    EXPECT_EQ((*out)[1].altitude, 90.0 * ratio);
    EXPECT_NE((*out)[1].east, 10.0);
    // The inserted points carry the end point's derived fields but a new index.
    EXPECT_EQ((*out)[1].distance, 30.0);
    EXPECT_EQ((*out)[1].index, 1);

    // Altitude follows the planar ratio: 0 to 100 over 20 with step 10.
    auto climb = track({{0, 0, 0}, {0, 20, 100}});
    out = SubdivideFilter(10.0f).process(climb);
    ASSERT_EQ(out->size(), 3u);
    EXPECT_DOUBLE_EQ((*out)[1].altitude, 50.0);
}

// Regression (found 2026-12-22, testing the processing filters): a step of 0, below 0 or NaN (from
// a foreign project file) never finished; such a step now inserts nothing.
TEST(Subdivide, StepThatIsNotPositiveInsertsNothing) {
    for (float s : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(s);
        auto in = alongEast({0, 100, 250});
        (*in)[1].index = 42;
        PointBufferHolder out = SubdivideFilter(s).process(in);
        ASSERT_TRUE(out);
        EXPECT_EQ(eastOf(*out), (std::vector<double>{0, 100, 250}));
        EXPECT_EQ(indicesOf(*out), (std::vector<int32_t>{0, 1, 2}));
        EXPECT_FALSE(SubdivideFilter(s).process(track({})));
    }
}

// Points that are not numbers or infinitely far leave nothing to interpolate;
// the filter must still finish.
TEST(Subdivide, GapsOfUnknownLengthAreKept) {
    auto in = alongEast({0, kNaN, 50, kInf, 70});
    PointBufferHolder out = SubdivideFilter(10.0f).process(in);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 5u);
}

// Regression (found 2026-12-22, testing the processing filters): a tiny step over a long gap asked
// for more memory than there is. The filter gives no buffer and reports it once, and the next run
// works.
TEST(Subdivide, OutputTooLargeGivesEmptyHolderAndOneMessage) {
    std::vector<std::string> messages;
    MessageSink previous = setMessageSink([&](const std::string& caption, const std::string& text) {
        messages.push_back(caption + ": " + text);
    });
    auto in = alongEast({0, 1e6, 2e6});
    in->name = "long.seg";
    PointBufferHolder out = SubdivideFilter(0.01f).process(in);
    EXPECT_FALSE(out);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Nedostatek paměti"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("long.seg"), std::string::npos) << messages[0];
    // A step below the coordinates' resolution ends the same way, not in a hang.
    out = SubdivideFilter(1e-30f).process(alongEast({6e6, 6e6 + 1}));
    EXPECT_FALSE(out);
    EXPECT_EQ(messages.size(), 2u);
    // Steps of 10 over the two gaps of 1e6 (float rounding may add a last short one).
    out = SubdivideFilter(10.0f).process(in);
    ASSERT_TRUE(out);
    EXPECT_NEAR(static_cast<double>(out->size()), 200001.0, 4.0);
    setMessageSink(previous);
}

// ---------------------------------------------------------------- start clipping

TEST(ClipStart, FindsTheFirstStationaryRun) {
    // p[0..5] at the origin, then 10, 20, 30, 40 east.
    const std::vector<double> base = {0, 0, 0, 0, 0, 0, 10, 20, 30, 40};
    // As base, but p[6] exactly 5 from the run's mean.
    const std::vector<double> edge = {0, 0, 0, 0, 0, 0, 5, 20, 30, 40};
    struct Case {
        const char* what;
        std::vector<double> east;
        float d;
        int32_t m, k, n;
        size_t first;  // index of the first kept point; 10 = nothing kept
    };
    const Case cases[] = {
        {"run p2..p5 accepted", base, 5.0f, 3, 1, 50, 6},
        {"run cut at the initial section", base, 5.0f, 3, 1, 5, 5},
        {"no distance: only skipping", base, 0.0f, 3, 1, 50, 2},
        {"NaN distance: only skipping", base, std::numeric_limits<float>::quiet_NaN(), 3, 1, 50, 2},
        {"no run long enough", base, 5.0f, 10, 1, 50, 10},
        {"no start below the initial section", base, 5.0f, 3, 1, 2, 2},
        {"section shorter than the skip", base, 5.0f, 3, 4, 3, 5},
        {"exactly D from the mean ends the run", edge, 5.0f, 3, 1, 50, 6},
        {"just inside D joins the run", edge, 5.0001f, 3, 1, 50, 7},
        {"k = 0 still drops p0", base, 0.0f, 3, 0, 50, 1},
        {"negative k counts as 0", base, 0.0f, 3, -7, 50, 1},
        {"track of k + 1 points", {0, 0}, 5.0f, 3, 1, 50, 2},
        {"track of k points", {0}, 5.0f, 3, 1, 50, 1},
        {"run reaching the track's end fails", {0, 0, 0, 0, 0, 0}, 5.0f, 3, 1, 50, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto in = alongEast(c.east);
        PointBufferHolder out = ClipStartFilter(c.d, c.m, c.k, c.n).process(in);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->size(), c.east.size() > c.first ? c.east.size() - c.first : 0);
        for (size_t i = 0; i < out->size(); ++i) {
            EXPECT_EQ((*out)[i].east, c.east[c.first + i]);
            // Nothing is recomputed: the first kept point keeps its place's fields.
            EXPECT_EQ((*out)[i].index, static_cast<int32_t>(c.first + i));
            EXPECT_EQ((*out)[i].distance, (*in)[c.first + i].distance);
        }
    }
}

// ---------------------------------------------------------------- stair removal

TEST(RemoveStairs, StaircaseBecomesRamps) {
    struct Case {
        float z;
        std::vector<double> north;
    };
    const std::vector<double> stairs = {0, 0, 1, 1, 2, 2};
    const Case cases[] = {
        {4.0f, {0, 0.2929, 0.7929, 1.2071, 1.7071, 2.0}},
        {1.0f, stairs},  // treads 1 apart are not below 1: no ramps
        {0.0f, stairs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        std::vector<Xyz> pts;
        for (size_t i = 0; i < stairs.size(); ++i)
            pts.push_back({double(i), stairs[i], 7.0});
        auto in = track(pts);
        PointBufferHolder out = RemoveStairsFilter(c.z).process(in);
        ASSERT_EQ(out->size(), 6u);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR((*out)[i].north, c.north[i], 5e-5) << i;
            EXPECT_EQ((*out)[i].east, double(i)) << "one-point treads stay";
            EXPECT_EQ((*out)[i].altitude, 7.0);
            EXPECT_EQ((*out)[i].index, static_cast<int32_t>(i));
        }
        // The output's distances are its own.
        RefCounterHolder<GPSPointBuffer> copy(new GPSPointBuffer);
        for (const GPSPoint& p : *out)
            copy->push_back(p);
        copy->recompute(GPSPointBuffer::RecomputeDistances);
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ((*out)[i].distance, (*copy)[i].distance);
            EXPECT_EQ((*out)[i].totalDistance, (*copy)[i].totalDistance);
        }
    }
}

TEST(RemoveStairs, RecomputesTheInputDistancesAndKeepsBigJumps) {
    // Stale distances in the input would bend the ramps; they are redone first.
    auto in = track({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 9}, {5, 9}});
    for (GPSPoint& p : *in)
        p.distance = 1000.0;
    PointBufferHolder out = RemoveStairsFilter(4.0f).process(in);
    EXPECT_EQ((*in)[0].distance, 0.0);
    EXPECT_EQ((*in)[1].distance, 1.0);
    EXPECT_NEAR((*in)[5].totalDistance, 3 + std::sqrt(2.0) + std::sqrt(65.0), 1e-12);
    // The tread at 1 ramps down towards 0 but keeps its value up to its end
    // towards the jump of 8 to the tread at 9, which stays flat on both sides.
    EXPECT_NEAR((*out)[1].north, 0.0 + 1 / ((1 + 1 + std::sqrt(2.0)) / 2) * 0.5, 1e-12);
    EXPECT_EQ((*out)[3].north, 1.0);
    EXPECT_EQ((*out)[4].north, 9.0);
    EXPECT_EQ((*out)[5].north, 9.0);

    // A constant coordinate and one that changes at every point stay as they are.
    auto flat = track({{0, 5}, {1, 5}, {2, 5}, {2.5, 5}});
    out = RemoveStairsFilter(4.0f).process(flat);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*out)[i].north, 5.0);
        EXPECT_EQ((*out)[i].east, (*flat)[i].east);
    }
}

// The input's and the output's distances are exactly what the buffer's own
// recomputation gives, on a long quantised track.
TEST(RemoveStairs, DistancesMatchTheBufferRecomputation) {
    std::vector<Xyz> pts;
    double n = 5.9e6, e = 6.1e5;
    for (int i = 0; i < 5000; ++i) {
        n += (i * 7919) % 5 - 1.5;
        e += (i * 104729) % 7 - 2.5;
        pts.push_back({std::round(e), std::round(n), 0.0});
    }
    auto in = track(pts);
    for (GPSPoint& p : *in)
        p.distance = p.totalDistance = -1.0;
    PointBufferHolder out = RemoveStairsFilter(4.0f).process(in);

    auto expectRecomputed = [](const Buffer<GPSPoint>& b) {
        RefCounterHolder<GPSPointBuffer> copy(new GPSPointBuffer);
        for (const GPSPoint& p : b)
            copy->push_back(p);
        copy->recompute(GPSPointBuffer::RecomputeDistances);
        for (size_t i = 0; i < b.size(); ++i) {
            ASSERT_EQ(b[i].distance, (*copy)[i].distance) << i;
            ASSERT_EQ(b[i].totalDistance, (*copy)[i].totalDistance) << i;
        }
    };
    expectRecomputed(*in);
    expectRecomputed(*out);
    // A plain buffer has no recomputation of its own and keeps its distances.
    RefCounterHolder<Buffer<GPSPoint>> plain(new Buffer<GPSPoint>);
    for (const GPSPoint& p : *in)
        plain->push_back(p);
    (*plain)[3].distance = 77.0;
    RemoveStairsFilter(4.0f).process(plain);
    EXPECT_EQ((*plain)[3].distance, 77.0);
}

TEST(RemoveStairs, NotANumberStartsATread) {
    auto in = track({{0, 0}, {1, 0}, {2, kNaN}, {3, 1}, {4, 1}});
    PointBufferHolder out = RemoveStairsFilter(4.0f).process(in);
    ASSERT_EQ(out->size(), 5u);
    // The tread before it has no neighbour to ramp towards.
    EXPECT_EQ((*out)[0].north, 0.0);
    EXPECT_EQ((*out)[1].north, 0.0);
    EXPECT_TRUE(std::isnan((*out)[2].north));
}

}  // namespace
