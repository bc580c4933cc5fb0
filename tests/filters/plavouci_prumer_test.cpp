#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "filters/plavouci_prumer.h"
#include "tests/filters/test_tracks.h"

using namespace testtracks;

namespace {

// The window mean of every point, summed about the point itself in long
// double: accurate well below 1e-9 m, unlike a plain sum of UTM coordinates.
std::vector<Xyz> referenceMeans(const std::vector<Xyz>& pts, int64_t h) {
    const int64_t n = static_cast<int64_t>(pts.size());
    std::vector<Xyz> out(pts.size());
    for (int64_t i = 0; i < n; ++i) {
        int64_t lo = std::max<int64_t>(0, i - h), hi = std::min<int64_t>(n - 1, i + h);
        long double se = 0, sn = 0, sa = 0;
        const Xyz& r = pts[static_cast<size_t>(i)];
        for (int64_t k = lo; k <= hi; ++k) {
            const Xyz& p = pts[static_cast<size_t>(k)];
            se += static_cast<long double>(p.east) - r.east;
            sn += static_cast<long double>(p.north) - r.north;
            sa += static_cast<long double>(p.altitude) - r.altitude;
        }
        long double c = static_cast<long double>(hi - lo + 1);
        out[static_cast<size_t>(i)] = {static_cast<double>(r.east + se / c),
                                       static_cast<double>(r.north + sn / c),
                                       static_cast<double>(r.altitude + sa / c)};
    }
    return out;
}

// A random walk at UTM magnitudes, with occasional jumps of kilometres.
std::vector<Xyz> randomTrack(size_t n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> step(0.0, 30.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Xyz> pts;
    Xyz p{6.1e5, 5.9e6, 300.0};
    for (size_t i = 0; i < n; ++i) {
        double jump = unit(rng) < 0.001 ? 5000.0 : 1.0;
        p.east += step(rng) * jump;
        p.north += step(rng) * jump;
        p.altitude += step(rng) * 0.1;
        pts.push_back(p);
    }
    return pts;
}

// The cost of a wide window does not grow with it, and its result is the
// window mean within 1e-9 m even for coordinates of about 6e6 m.
TEST(MovingAverage, WideWindowsMatchTheMeanOnRandomTracks) {
    struct Case {
        size_t n;
        int32_t h;
        unsigned seed;
    };
    const Case cases[] = {
        {3000, kDirectMovingAverageLimit + 1, 1},
        {6000, 1500, 2},
        {4000, 3999, 3},
        {2500, 100000, 4},  // every window is the whole track
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        std::vector<Xyz> pts = randomTrack(c.n, c.seed);
        auto in = track(pts);
        PointBufferHolder out = PlavouciPrumerFilter(c.h).process(in);
        std::vector<Xyz> expected = referenceMeans(pts, c.h);
        ASSERT_EQ(out->size(), c.n);
        double worst = 0;
        for (size_t i = 0; i < c.n; ++i) {
            worst = std::max(worst, std::fabs((*out)[i].east - expected[i].east));
            worst = std::max(worst, std::fabs((*out)[i].north - expected[i].north));
            worst = std::max(worst, std::fabs((*out)[i].altitude - expected[i].altitude));
            ASSERT_EQ((*out)[i].index, static_cast<int32_t>(i));
            ASSERT_EQ((*out)[i].distance, (*in)[i].distance);
        }
        EXPECT_LE(worst, 1e-9);
    }
}

// Narrow windows are summed as the filter is defined: own point, forward,
// backward, times the reciprocal of the count. The results are bit for bit.
TEST(MovingAverage, NarrowWindowsFollowTheDefinedSumOrder) {
    std::vector<Xyz> pts = randomTrack(500, 7);
    auto in = track(pts);
    for (int32_t h : {1, 10, kDirectMovingAverageLimit}) {
        SCOPED_TRACE(h);
        PointBufferHolder out = PlavouciPrumerFilter(h).process(in);
        const int64_t n = static_cast<int64_t>(pts.size());
        for (int64_t i = 0; i < n; ++i) {
            double s = pts[i].north;
            int c = 1;
            for (int64_t k = 1; k <= h && i + k < n; ++k, ++c)
                s += pts[i + k].north;
            for (int64_t k = 1; k <= h && i - k >= 0; ++k, ++c)
                s += pts[i - k].north;
            ASSERT_EQ((*out)[i].north, s * (1.0 / c)) << i;
        }
    }
}

// A coordinate that is not a number or infinite spoils exactly the windows
// that contain it, as a plain sum would.
TEST(MovingAverage, NonFiniteValuesSpoilOnlyTheirWindows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Xyz> pts;
    for (int i = 0; i < 200; ++i)
        pts.push_back({double(i), 1.0, 0.0});
    pts[50].east = nan;
    pts[120].north = inf;
    pts[125].north = -inf;
    const int32_t h = kDirectMovingAverageLimit + 4;
    PointBufferHolder out = PlavouciPrumerFilter(h).process(track(pts));
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        bool nearNan = std::abs(i - 50) <= h;
        bool nearPos = std::abs(i - 120) <= h, nearNeg = std::abs(i - 125) <= h;
        EXPECT_EQ(std::isnan((*out)[i].east), nearNan);
        if (nearPos && nearNeg)
            EXPECT_TRUE(std::isnan((*out)[i].north));
        else if (nearPos)
            EXPECT_EQ((*out)[i].north, inf);
        else if (nearNeg)
            EXPECT_EQ((*out)[i].north, -inf);
        else
            EXPECT_DOUBLE_EQ((*out)[i].north, 1.0);
        if (!nearNan) {
            int lo = std::max(0, i - h), hi = std::min(199, i + h);
            EXPECT_NEAR((*out)[i].east, (lo + hi) / 2.0, 1e-9);
        }
    }
}

}  // namespace
