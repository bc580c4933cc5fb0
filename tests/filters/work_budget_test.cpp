// The filters that can be asked for unbounded work (subdivision, start
// clipping) against the work budget, and the fast start clipping against a
// literal form of its rule.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/work_budget.h"
#include "filters/clip_start.h"
#include "filters/subdivide.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The start clipping rule walked literally: every start's run is followed to
// its end, however long. Kept as the reference the fast search must equal.
size_t literalFirstKept(const ClipStartFilter& f, const Buffer<GPSPoint>& p) {
    const int64_t n = static_cast<int64_t>(p.size());
    const int64_t k = std::max<int32_t>(f.skipCount, 0);
    if (k >= n)
        return static_cast<size_t>(n);
    const int64_t first = k + 1;
    const double d = f.maxDistance;
    if (!(d > 0.0))
        return static_cast<size_t>(first);
    const int64_t limit = f.initialLength;
    const int64_t m = f.minRunLength;
    int64_t s = first;
    for (; s < limit; ++s) {
        if (s == n)
            return static_cast<size_t>(n);
        GPSPoint mean = p[static_cast<size_t>(s)];
        double north = mean.north, east = mean.east, altitude = mean.altitude;
        int64_t j = 1;
        for (int64_t t = s + 1;; ++t) {
            if (t == n)
                break;
            const GPSPoint& q = p[static_cast<size_t>(t)];
            if (planarDistance(mean, q) < d && t < limit) {
                ++j;
                north += q.north;
                east += q.east;
                altitude += q.altitude;
                double r = 1.0 / static_cast<double>(j);
                mean.north = north * r;
                mean.east = east * r;
                mean.altitude = altitude * r;
                continue;
            }
            if (j >= m)
                return static_cast<size_t>(t);
            break;
        }
    }
    return static_cast<size_t>(s);
}

RefCounterHolder<GPSPointBuffer> pointsOf(const std::vector<std::pair<double, double>>& ne) {
    RefCounterHolder<GPSPointBuffer> b(new GPSPointBuffer);
    for (auto [n, e] : ne) {
        GPSPoint p;
        p.setUtm(n, e, 100);
        b->push_back(p);
    }
    b->name = "t.seg";
    return b;
}

// A recording as start clipping meets it: a stationary start (noise around
// one place, some far from UTM's origin), then movement, with outliers and
// now and then a point that is not a number.
std::vector<std::pair<double, double>> randomTrack(std::mt19937_64& random) {
    std::uniform_int_distribution<int> count(0, 160);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const int n = count(random);
    const int still = std::uniform_int_distribution<int>(0, n)(random);
    const double noise = std::vector<double>{0.0, 0.5, 3.0, 20.0}[random() % 4];
    const double step = std::vector<double>{0.0, 0.3, 2.0, 8.0}[random() % 4];
    const double baseN = random() % 2 ? 5400000.0 : 0.0, baseE = random() % 2 ? 450000.0 : 0.0;
    std::vector<std::pair<double, double>> points;
    double n0 = baseN, e0 = baseE;
    for (int i = 0; i < n; ++i) {
        if (i >= still) {
            n0 += step * unit(random);
            e0 += step;
        }
        double north = n0 + noise * unit(random), east = e0 + noise * unit(random);
        if (random() % 50 == 0)
            north += 100.0 * unit(random);  // an outlier
        if (random() % 200 == 0)
            east = random() % 2 ? kNaN : kInf;
        points.push_back({north, east});
    }
    return points;
}

TEST(ClipStartSearch, EqualsTheLiteralRuleOnSeededCases) {
    std::mt19937_64 random(9);
    const float distances[] = {0.0f,
                               -1.0f,
                               0.5f,
                               2.0f,
                               5.0f,
                               25.0f,
                               1e4f,
                               3e38f,
                               std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
    int shortcuts = 0;
    for (int round = 0; round < 20000; ++round) {
        auto track = pointsOf(randomTrack(random));
        const int n = static_cast<int>(track->size());
        // Now and then a distance right at the track's own extent, where the
        // settled runs and the walked ones meet.
        float d = distances[random() % std::size(distances)];
        if (random() % 4 == 0 && n > 0) {
            double minN = kInf, maxN = -kInf, minE = kInf, maxE = -kInf;
            for (const GPSPoint& q : *track)
                if (std::isfinite(q.east)) {
                    minN = std::min(minN, q.north), maxN = std::max(maxN, q.north);
                    minE = std::min(minE, q.east), maxE = std::max(maxE, q.east);
                }
            const double scale[] = {1 - 1e-6, 1 - 1e-9, 1, 1 + 1e-9, 1 + 1e-6};
            d = static_cast<float>(std::hypot(maxN - minN, maxE - minE) * scale[random() % 5]);
        }
        ClipStartFilter f(d, std::uniform_int_distribution<int32_t>(-2, 25)(random),
                          std::uniform_int_distribution<int32_t>(-3, 12)(random),
                          std::uniform_int_distribution<int32_t>(-5, n + 60)(random));
        size_t expected = literalFirstKept(f, *track);
        size_t got = f.firstKept(*track);
        ASSERT_EQ(got, expected) << "round " << round << ": n " << n << " d " << f.maxDistance
                                 << " m " << f.minRunLength << " k " << f.skipCount << " limit "
                                 << f.initialLength;
        shortcuts += f.maxDistance > 1e3f && f.initialLength >= n;
    }
    EXPECT_GT(shortcuts, 1000);  // the case the fast search is for came up often
}

// Regression (found 2026-12-26, timing start clipping on long tracks): a distance beyond the
// track's extent made every start's run reach the end, a quadratic search (15 s for 80,000 points).
// Such runs are now settled at once; the answer is the end of the searched part.
TEST(ClipStartSearch, RunsThatTakeInEverythingAreSettledAtOnce) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 80000; ++i)
        points.push_back({5400000.0 + (i % 7), 450000.0 + (i % 11)});
    auto track = pointsOf(points);
    struct Case {
        int32_t limit;
        size_t first;
    } cases[] = {{100000, 80000}, {80000, 80000}, {50000, 50000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        ClipStartFilter f(1000.0f, 5, 4, c.limit);
        EXPECT_EQ(f.firstKept(*track), c.first);
    }
    // A short literal check of the same shape.
    points.resize(500);
    ClipStartFilter f(1000.0f, 5, 4, 800);
    EXPECT_EQ(f.firstKept(*pointsOf(points)), literalFirstKept(f, *pointsOf(points)));
}

class WorkBudgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousSink = setMessageSink([this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + ": " + text);
        });
    }
    void TearDown() override {
        setWorkBudget(previousBudget);
        setMessageSink(previousSink);
    }
    WorkBudget previousBudget = workBudget();
    MessageSink previousSink;
    std::vector<std::string> messages;
};

// Start clipping whose runs keep close to the mean without fitting in the box
// is walked, but only as far as the budget allows; then it is refused.
TEST_F(WorkBudgetTest, ClipSearchBeyondTheBudgetIsRefused) {
    // A centre and a ring of 7 m by turns: every mean stays within 10.5 m of
    // every later point, but the points span 20 m.
    std::vector<std::pair<double, double>> circle;
    for (int i = 0; i < 3000; ++i)
        circle.push_back(i % 2 ? std::pair{7.0 * std::cos(i * 2.4), 7.0 * std::sin(i * 2.4)}
                               : std::pair{0.0, 0.0});
    auto track = pointsOf(circle);
    ClipStartFilter f(12.0f, 5, 0, 5000);  // every run reaches the end: n^2 / 2 steps
    ASSERT_EQ(literalFirstKept(f, *track), 3000u);
    ASSERT_EQ(f.firstKept(*track), 3000u);
    setWorkBudget({100000, size_t(1) << 26});  // 1.6e6 steps
    EXPECT_EQ(f.firstKept(*track), kClipRefused);
    EXPECT_FALSE(f.process(track));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("t.seg"), std::string::npos) << messages[0];
}

// The subdivision knows its output size before it starts: the bound is never
// below what it makes, and an output above the budget is refused before
// anything is allocated.
TEST_F(WorkBudgetTest, SubdivisionIsBoundedBeforeItStarts) {
    std::mt19937_64 random(4);
    std::uniform_real_distribution<double> gap(0.0, 300.0);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::pair<double, double>> points;
        double east = 450000.0;
        for (int i = 0, n = 1 + static_cast<int>(random() % 40); i < n; ++i) {
            east += gap(random);
            points.push_back({5400000.0 + gap(random), random() % 60 == 0 ? kNaN : east});
        }
        auto track = pointsOf(points);
        float step = std::vector<float>{0.3f, 1.0f, 7.5f, 50.0f, 0.05f}[random() % 5];
        size_t bound = subdividedPointBound(*track, step);
        PointBufferHolder out = SubdivideFilter(step).process(track);
        ASSERT_TRUE(out);
        ASSERT_LE(out->size(), bound) << "round " << round;
        EXPECT_LE(bound, out->size() * 1.002 + 3 * points.size() + 2);
    }

    // 1000 m in steps of 1 m: about 1000 points.
    auto line = pointsOf({{0, 0}, {0, 1000}});
    setWorkBudget({900, size_t(1) << 26});
    EXPECT_FALSE(SubdivideFilter(1.0f).process(line));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Nedostatek paměti"), std::string::npos) << messages[0];
    setWorkBudget({1100, size_t(1) << 26});
    PointBufferHolder out = SubdivideFilter(1.0f).process(line);
    ASSERT_TRUE(out);
    EXPECT_NEAR(static_cast<double>(out->size()), 1001.0, 2.0);
    // A step of 6e-6 over a 2 km track, as a hostile project asked for, is
    // refused by the default budget at once.
    setWorkBudget(WorkBudget{});
    EXPECT_FALSE(SubdivideFilter(6e-6f).process(pointsOf({{0, 0}, {0, 2000}})));
    EXPECT_EQ(messages.size(), 2u);
}

}  // namespace
