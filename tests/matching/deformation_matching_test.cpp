#include "matching/deformation_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/cancellation.h"
#include "core/messages.h"
#include "tests/matching/literal_matching.h"

namespace {

using CrossBuffer = Buffer<CrossInfo<GPSPoint>>;
using CrossHolder = RefCounterHolder<CrossBuffer>;
using PointHolder = RefCounterHolder<Buffer<GPSPoint>>;

GPSPoint at(double north, double east, int32_t index) {
    GPSPoint p;
    p.setUtm(north, east, 0.0);
    p.index = index;
    return p;
}

// A track through the given (north, east) pairs, numbered 0, 1, 2, ...
PointHolder track(const std::vector<std::pair<double, double>>& coordinates) {
    PointHolder t(new GPSPointBuffer);
    int32_t k = 0;
    for (auto [n, e] : coordinates)
        t->push_back(at(n, e, k++));
    return t;
}

// The correspondences as "p,p/s,s;..." lists of point indices.
std::string describe(const CrossHolder& result) {
    if (!result)
        return "none";
    std::ostringstream s;
    for (const auto& info : *result) {
        for (size_t k = 0; k < info.primaryPoints.size(); ++k)
            s << (k ? "," : "") << info.primaryPoints[k].index;
        s << "/";
        for (size_t k = 0; k < info.secondaryPoints.size(); ++k)
            s << (k ? "," : "") << info.secondaryPoints[k].index;
        s << ";";
    }
    return s.str();
}

bool samePoint(const GPSPoint& a, const GPSPoint& b) {
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return a.kind == b.kind && a.index == b.index && same(a.north, b.north) &&
           same(a.east, b.east) && same(a.altitude, b.altitude) && same(a.distance, b.distance) &&
           same(a.totalDistance, b.totalDistance);
}

bool sameResult(const CrossHolder& x, const CrossHolder& y) {
    if (x.empty() || y.empty())
        return x.empty() == y.empty();
    if (x->size() != y->size())
        return false;
    for (size_t k = 0; k < x->size(); ++k) {
        const auto& a = (*x)[k];
        const auto& b = (*y)[k];
        if (a.primaryPoints.size() != b.primaryPoints.size() ||
            a.secondaryPoints.size() != b.secondaryPoints.size())
            return false;
        for (size_t p = 0; p < a.primaryPoints.size(); ++p)
            if (!samePoint(a.primaryPoints[p], b.primaryPoints[p]))
                return false;
        for (size_t p = 0; p < a.secondaryPoints.size(); ++p)
            if (!samePoint(a.secondaryPoints[p], b.secondaryPoints[p]))
                return false;
    }
    return true;
}

// Unit vectors from a point to its neighbours, as (east, north).
double angleOf(literal::Vec in, literal::Vec out) {
    return deformation::pseudoAngle(literal::dot(in, out), literal::cross(in, out));
}

TEST(DeformationMatching, WorkedPseudoAnglesAndQuadrants) {
    const double pi = std::acos(-1.0);
    const literal::Vec fromSouth{0.0, -1.0};  // the previous point lies due south
    struct Case {
        literal::Vec out;
        double angle;
        int quadrant;
    } cases[] = {
        {{0.0, 1.0}, 3.14 - pi / 2, 0},   // straight on, ≈ 1.5692
        {{1.0, 0.0}, 3.14 + pi, 0},       // due east, ≈ 6.2816
        {{-1.0, 0.0}, 3.14, 2},           // due west, exactly 3.14
        {{0.0, -1.0}, 3.14 + pi / 2, 3},  // a reversal, ≈ 4.7108
    };
    for (const Case& c : cases) {
        double a = angleOf(fromSouth, c.out);
        EXPECT_DOUBLE_EQ(a, c.angle);
        EXPECT_EQ(deformation::quadrant(a), c.quadrant) << a;
    }
    EXPECT_EQ(angleOf(fromSouth, {-1.0, 0.0}), 3.14);
    EXPECT_NEAR(angleOf(fromSouth, {0.0, 1.0}), 1.5692, 1e-4);
    EXPECT_NEAR(angleOf(fromSouth, {1.0, 0.0}), 6.2816, 1e-4);
    EXPECT_NEAR(angleOf(fromSouth, {0.0, -1.0}), 4.7108, 1e-4);

    // A slight turn to the west lifts the straight angle into quadrant 1, one
    // to the east lowers it into quadrant 0.
    literal::Vec west = literal::unit({-0.01, 1.0});
    literal::Vec east = literal::unit({0.01, 1.0});
    EXPECT_GT(angleOf(fromSouth, west), 1.57);
    EXPECT_EQ(deformation::quadrant(angleOf(fromSouth, west)), 1);
    EXPECT_EQ(deformation::quadrant(angleOf(fromSouth, east)), 0);

    // Zero vectors: the angle of two zeros is 0, quadrant 0.
    EXPECT_EQ(deformation::pseudoAngle(0.0, 0.0), 0.0);
    EXPECT_EQ(deformation::pseudoAngle(-0.0, 0.0), 0.0);
}

TEST(DeformationMatching, QuadrantBoundsAreTheDecimalConstants) {
    struct Case {
        double a;
        int q;
    } cases[] = {{-0.0016, 0}, {0.0, 0},  {1.5699, 0}, {1.57, 1}, {3.1399, 1}, {3.14, 2},
                 {4.7099, 2},  {4.71, 3}, {6.2799, 3}, {6.28, 0}, {6.2816, 0}, {-1.0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(deformation::quadrant(c.a), c.q) << c.a;
    // Not multiples of pi: pi/2 is above 1.57, pi above 3.14.
    EXPECT_EQ(deformation::quadrant(std::acos(-1.0) / 2 - 0.0001), 1);
}

TEST(DeformationMatching, OuterQuadrantAgreesWithTheAngle) {
    auto plain = [](double d, double c) {
        int q = literal::quadrant(literal::pseudoAngle(d, c));
        return q == 0 || q == 3;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double edge = std::tan(1.57);  // |d| / c where the angle reaches 1.57
    std::vector<std::pair<double, double>> cases = {
        {0, 0},    {-0.0, 0},  {0, -0.0},     {1, 0},        {-1, 0},      {0, 1},     {0, -1},
        {1, 1},    {-1, -1},   {1e-300, 1},   {1, 1e-300},   {1, -1e-300}, {nan, 1},   {1, nan},
        {nan, -1}, {inf, 1},   {1, inf},      {-inf, -inf},  {1000, 1},    {-1000, 1}, {1000.1, 1},
        {edge, 1}, {-edge, 1}, {1, 1 / edge}, {-1, 1 / edge}};
    for (int k = -40; k <= 40; ++k) {  // the boundary, one ulp at a time and wider
        double at = edge;
        for (int u = 0; u < std::abs(k); ++u)
            at = std::nextafter(at, k < 0 ? 0.0 : inf);
        cases.push_back({at, 1});
        cases.push_back({-at, 1});
        cases.push_back({1, 1 / at});
        cases.push_back({edge * (1 + k * 1e-4), 1});
    }
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<> u(-1, 1);
    for (int k = 0; k < 20000; ++k) {
        double c = u(rng);
        cases.push_back({u(rng), c});
        cases.push_back({u(rng), c * 1e-3});
    }
    for (auto [d, c] : cases)
        ASSERT_EQ(deformation::outerQuadrant(d, c), plain(d, c)) << d << ", " << c;
}

TEST(DeformationMatching, StretchCost) {
    DeformationMatchingFilter f;
    // Steps of 10 m and 5 m: den = 0.2·5 + 0.8·10 = 9, 10·5/9.
    EXPECT_NEAR(f.stretchCost(10.0, 5.0), 5.5556, 1e-4);
    EXPECT_EQ(f.stretchCost(10.0, 5.0), f.stretchCost(5.0, 10.0));
    EXPECT_EQ(f.stretchCost(10.0, 5.0), 10.0f * 5.0 / ((1 - 0.8f) * 5.0 + 0.8f * 10.0));
    // Only one track advances: Ks/Cs; neither advances: 0 (the 0.00001 keeps 0/0 away).
    EXPECT_NEAR(f.stretchCost(7.0, 0.0), 12.5, 1e-6);
    EXPECT_EQ(f.stretchCost(0.0, 0.0), 0.0);
    f.Cs = 0.0f;
    EXPECT_EQ(f.stretchCost(3.0, 0.0), 10.0 * 3.0 / 0.00001);
    GPSPoint p0 = at(0, 0, 0), p1 = at(6, 8, 1), q = at(1, 1, 0);
    f.Cs = 0.5f;
    EXPECT_EQ(f.stretchCost(p0, p1, q, q), f.stretchCost(10.0, 0.0));

    // 1 − Cs is taken in double precision: for a blend below 0.5 the float
    // difference would round and shift every step cost slightly.
    struct Case {
        float cs;
        double l0, l1;
    } cases[] = {{0.1f, 10.0, 5.0}, {0.05f, 10.0, 5.0}, {0.2f, 5.0, 10.0},
                 {0.4f, 3.0, 7.5},  {0.3f, 10.0, 5.0},  {0.8f, 10.0, 5.0}};
    f.Ks = 10.0f;
    for (const Case& c : cases) {
        f.Cs = c.cs;
        double cs = c.cs;
        double den = (1.0 - cs) * std::min(c.l0, c.l1) + cs * std::max(c.l0, c.l1);
        EXPECT_EQ(f.stretchCost(c.l0, c.l1), 10.0 * std::fabs(c.l0 - c.l1) / den) << c.cs;
    }
}

TEST(DeformationMatching, IdenticalTracksGiveOnePointCorrespondencesInOrder) {
    // A winding track with no two consecutive points equal.
    std::vector<std::pair<double, double>> c;
    for (int k = 0; k < 40; ++k)
        c.push_back({k * 7.0 + std::sin(k) * 5, std::cos(k * 0.3) * 30});
    PointHolder a = track(c), b = track(c);
    ConfDeformationMatchingFilter f;
    f.maxChange = 0.0f;  // every diagonal step costs exactly 0
    CrossHolder out;
    f.match(a, b, out);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), c.size());
    for (size_t k = 0; k < c.size(); ++k) {
        ASSERT_EQ((*out)[k].primaryPoints.size(), 1u);
        ASSERT_EQ((*out)[k].secondaryPoints.size(), 1u);
        EXPECT_EQ((*out)[k].primaryPoints[0].index, static_cast<int>(k));
        EXPECT_EQ((*out)[k].secondaryPoints[0].index, static_cast<int>(k));
    }
}

TEST(DeformationMatching, TooShortInputsLeaveOutUntouched) {
    DeformationMatchingFilter f;
    PointHolder two = track({{0, 0}, {1, 1}});
    PointHolder one = track({{0, 0}});
    PointHolder none = track({});
    PointHolder null;
    RefCounterHolder<CrossBuffer> before(new CrossBuffer);
    before->push_back(CrossInfo<GPSPoint>{});
    for (const PointHolder* shortOne : {&one, &none, &null}) {
        CrossHolder out = before;
        f.match(two, *shortOne, out);
        EXPECT_EQ(out.get(), before.get());
        f.match(*shortOne, two, out);
        EXPECT_EQ(out.get(), before.get());
        CrossHolder empty;
        f.match(*shortOne, two, empty);
        EXPECT_TRUE(empty.empty());
    }
    EXPECT_EQ(before->size(), 1u);
    EXPECT_EQ(before->refCount, 1);
}

TEST(DeformationMatching, AStepCostingExactlyMaxChangeIsAcceptable) {
    // Bends cost nothing; a step along one track costs Ks/Cs = 20, the diagonal
    // step of 10 m against 30 m costs 10·20/(0.5·10 + 0.5·30) = 10.
    // Table: C(1,1) = 10 diagonally; at (1,2) left (30) ties with the diagonal
    // (20 + 10) and wins. The walk is (1,2) ← (1,1) ← (0,0).
    PointHolder a = track({{0, 0}, {0, 10}, {0, 20}});
    PointHolder b = track({{0, 0}, {0, 30}});
    DeformationMatchingFilter f;
    f.ACP = f.ZCP = f.TP = 0.0f;
    f.Ks = 10.0f;
    f.Cs = 0.5f;
    struct Case {
        float maxChange;
        const char* expected;
    } cases[] = {
        {10.0f, "0/0;2,1/1;"},  // the step of cost 10 is kept
        {9.999f, "0/0;2/1;"},   // just above: primary point 1 is left out
        {0.0f, "0/0;2/1;"},     // first visited cell and (0, 0) only
        {600.0f, "0/0;2,1/1;"},
    };
    for (const Case& c : cases) {
        f.maxChange = c.maxChange;
        CrossHolder out;
        f.match(a, b, out);
        EXPECT_EQ(describe(out), c.expected) << c.maxChange;
    }
}

TEST(DeformationMatching, TwoPointTracksUseVirtualEndsOnBothSides) {
    PointHolder a = track({{0, 0}, {10, 0}});
    PointHolder b = track({{0, 1}, {10, 1}});
    ConfDeformationMatchingFilter f;
    CrossHolder out;
    f.match(a, b, out);
    EXPECT_EQ(describe(out), "0/0;1/1;");
    // The bend at each end sees the repeated step: a straight run, angle ≈ 1.5692.
    GPSPoint before = at(-10, 0, -1);
    DeformationMatchingFilter angles;
    angles.ACP = 1.0f;
    angles.ZCP = angles.TP = 0.0f;
    EXPECT_EQ(angles.bendCost(before, (*a)[0], (*a)[1], before, (*a)[0], (*a)[1]), 0.0);
    // A straight run (1.5692, quadrant 0) against a reversal (4.7108, quadrant
    // 3) whose mixed angle is 0: the comparison crosses zero, so the angle
    // difference is 1.5692 + 6.28 − 4.7108 = 6.28 − π.
    GPSPoint back = at(-10, 0, 1);
    double reversal = angles.bendCost(before, (*a)[0], (*a)[1], before, (*a)[0], back);
    EXPECT_NEAR(reversal, 6.28 - std::acos(-1.0), 1e-12);
    angles.ZCP = 70.0f;
    EXPECT_EQ(angles.bendCost(before, (*a)[0], (*a)[1], before, (*a)[0], back), reversal + 70);
    CrossHolder literalOut;
    literal::match(f, *a, *b, literalOut);
    EXPECT_EQ(describe(out), describe(literalOut));
}

TEST(DeformationMatching, OutReceivesANewBufferAndReleasesTheOldOne) {
    PointHolder a = track({{0, 0}, {10, 0}, {20, 0}});
    ConfDeformationMatchingFilter f;
    CrossHolder out(new CrossBuffer);
    WeakHolder<CrossBuffer> old(out.get());
    f.match(a, a, out);
    EXPECT_TRUE(old.empty());  // released and destroyed
    ASSERT_TRUE(out);
    EXPECT_EQ(describe(out), "0/0;1/1;2/2;");
    EXPECT_EQ(a->refCount, 1);  // the inputs' references are given back
}

// ------------------------------------------------ agreement with the literal

struct Generator {
    explicit Generator(uint64_t seed) : rng(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); }

    // One of several kinds of track, chosen to provoke ties, zero-length steps,
    // duplicates, reversals and straight runs as well as ordinary noise.
    std::vector<std::pair<double, double>> coordinates(int n, int kind) {
        std::vector<std::pair<double, double>> c;
        double north = uniform(-50, 50), east = uniform(-50, 50);
        double heading = uniform(0, 6.3);
        for (int k = 0; k < n; ++k) {
            switch (kind) {
                case 0:  // noisy walk
                    heading += uniform(-0.6, 0.6);
                    north += std::cos(heading) * uniform(0, 12);
                    east += std::sin(heading) * uniform(0, 12);
                    c.push_back({north, east});
                    break;
                case 1:  // small integer grid: many equal costs and repeated points
                    c.push_back(
                        {static_cast<double>(integer(0, 3)), static_cast<double>(integer(0, 3))});
                    break;
                case 2:  // straight along north, some zero-length steps
                    north += integer(0, 2) * 5.0;
                    c.push_back({north, 0.0});
                    break;
                case 3:  // out and back along a line
                    c.push_back({(k < n / 2 ? k : n - k) * 10.0, 3.0});
                    break;
                case 4:  // walk with each point possibly repeated
                    if (k > 0 && integer(0, 2) == 0) {
                        c.push_back(c.back());
                    } else {
                        north += uniform(-10, 10);
                        east += uniform(-10, 10);
                        c.push_back({north, east});
                    }
                    break;
                case 5:  // zig-zag: sharp turns give quadrant 3 angles
                    c.push_back({k * 4.0, (k % 2) * uniform(5, 20)});
                    break;
                default:  // coarse integer walk: exact ties of sums
                    north += integer(-1, 1) * 10;
                    east += integer(-1, 1) * 10;
                    c.push_back({north, east});
                    break;
            }
        }
        return c;
    }

    // The secondary track: a noisy copy of the primary, or one of its own.
    std::vector<std::pair<double, double>> secondary(
        const std::vector<std::pair<double, double>>& primary, int n, int kind) {
        if (integer(0, 2) == 0) {
            std::vector<std::pair<double, double>> c;
            double noise = integer(0, 1) ? 0.0 : uniform(0, 3);
            for (const auto& [pn, pe] : primary)
                if (static_cast<int>(c.size()) < n)
                    c.push_back({pn + uniform(-noise, noise), pe + uniform(-noise, noise)});
            while (static_cast<int>(c.size()) < n)
                c.push_back(c.back());
            return c;
        }
        return coordinates(n, kind);
    }

    void parameters(DeformationMatchingFilter& f) {
        f = DeformationMatchingFilter{};
        switch (integer(0, 5)) {
            case 0:  // the defaults
                break;
            case 1:
                f.maxChange = 0.0f;
                break;
            case 2:
                f.maxChange = static_cast<float>(uniform(0, 50));
                break;
            case 3:  // degenerate blends and weights
                f.Cs = static_cast<float>(integer(0, 1));
                f.Ks = static_cast<float>(integer(0, 2) * 5);
                f.MPT = 0.0f;
                f.maxChange = static_cast<float>(integer(0, 3) * 10);
                break;
            case 4:  // integer weights: exact ties
                f.ACP = static_cast<float>(integer(0, 2));
                f.ZCP = static_cast<float>(integer(0, 2));
                f.TP = static_cast<float>(integer(0, 2));
                f.Ks = static_cast<float>(integer(0, 2));
                f.Cs = 0.5f;
                f.maxChange = static_cast<float>(integer(0, 4));
                break;
            default:
                f.ACP = static_cast<float>(uniform(0, 100));
                f.ZCP = static_cast<float>(uniform(0, 100));
                f.TP = static_cast<float>(uniform(0, 300));
                f.MPT = static_cast<float>(uniform(0, 1));
                f.Ks = static_cast<float>(uniform(0, 20));
                f.Cs = static_cast<float>(uniform(0, 1));
                f.maxChange = static_cast<float>(uniform(0, 200));
                break;
        }
    }

    std::mt19937_64 rng;
};

void expectAgreement(const DeformationMatchingFilter& params, const PointHolder& a,
                     const PointHolder& b, const std::string& label) {
    DeformationMatchingFilter f = params;
    CrossHolder fast, slow;
    f.match(a, b, fast);
    literal::match(params, *a, *b, slow);
    ASSERT_TRUE(sameResult(fast, slow))
        << label << "\nfast:    " << describe(fast) << "\nliteral: " << describe(slow);
}

TEST(DeformationMatching, AgreesWithTheLiteralMatchingOnRandomAndAdversarialTracks) {
    Generator g(20261222);
    DeformationMatchingFilter params;
    for (int round = 0; round < 6000; ++round) {
        int n = g.integer(2, 30);
        int m = g.integer(2, 30);
        int kind = g.integer(0, 6);
        auto pc = g.coordinates(n, kind);
        auto sc = g.secondary(pc, m, g.integer(0, 2) ? kind : g.integer(0, 6));
        g.parameters(params);
        PointHolder a = track(pc), b = track(sc);
        expectAgreement(params, a, b, "round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

// Every kernel the processor has is compared with the literal matching; the
// default one is the best, so the tests around run that one as well.
class EveryKernel : public ::testing::TestWithParam<deformation::Kernel> {
  protected:
    void SetUp() override {
        if (!deformation::kernelAvailable(GetParam()))
            GTEST_SKIP() << "processor lacks " << deformation::kernelName(GetParam());
        old = deformation::setKernel(GetParam());
    }
    void TearDown() override { deformation::setKernel(old); }
    deformation::Kernel old = deformation::Kernel::Plain;
};

TEST_P(EveryKernel, AgreesWithTheLiteralMatchingOnShortTracks) {
    Generator g(31337);
    DeformationMatchingFilter params;
    for (int round = 0; round < 1500 && !HasFatalFailure(); ++round) {
        int kind = g.integer(0, 6);
        auto pc = g.coordinates(g.integer(2, 30), kind);
        auto sc = g.secondary(pc, g.integer(2, 30), kind);
        g.parameters(params);
        expectAgreement(params, track(pc), track(sc), "round " + std::to_string(round));
    }
}

// Strips of twelve and of four rows, rows left to the row loops, and tracks
// shorter than a strip is tall.
TEST_P(EveryKernel, AgreesWithTheLiteralMatchingAcrossStripBoundaries) {
    Generator g(4242);
    DeformationMatchingFilter params;
    const std::vector<std::pair<int, int>> sizes = {{2, 40},  {3, 13},  {40, 2},   {5, 5},
                                                    {17, 16}, {16, 17}, {64, 29},  {29, 64},
                                                    {12, 12}, {13, 25}, {100, 47}, {47, 100}};
    for (int round = 0; round < 240 && !HasFatalFailure(); ++round) {
        auto [n, m] = sizes[round % sizes.size()];
        int kind = g.integer(0, 6);
        auto pc = g.coordinates(n, kind);
        auto sc = g.secondary(pc, m, g.integer(0, 6));
        g.parameters(params);
        expectAgreement(params, track(pc), track(sc),
                        "round " + std::to_string(round) + ", " + std::to_string(n) + " x " +
                            std::to_string(m));
    }
}

TEST_P(EveryKernel, AgreesWithTheLiteralMatchingOnLongerTracks) {
    Generator g(77);
    DeformationMatchingFilter params;
    for (int round = 0; round < 14 && !HasFatalFailure(); ++round) {
        int kind = round % 7;
        auto pc = g.coordinates(g.integer(100, 250), kind);
        auto sc = g.secondary(pc, g.integer(100, 250), kind);
        g.parameters(params);
        expectAgreement(params, track(pc), track(sc), "round " + std::to_string(round));
    }
}

// A cancelled match leaves its output alone, whichever kernel runs.
TEST_P(EveryKernel, ACancelledMatchLeavesOutUntouched) {
    Generator g(5);
    auto pc = g.coordinates(200, 0);
    PointHolder a = track(pc), b = track(g.secondary(pc, 200, 0));
    CrossHolder out(new CrossBuffer);
    CrossBuffer* before = out.get();
    cancellation::Flag stop{true};
    {
        cancellation::Scope scope(&stop);
        DeformationMatchingFilter f;
        f.match(a, b, out);
    }
    EXPECT_EQ(out.get(), before);
    EXPECT_TRUE(out->empty());
    // Without the flag the same match gives a result.
    DeformationMatchingFilter f;
    f.match(a, b, out);
    EXPECT_NE(out.get(), before);
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel,
                         ::testing::Values(deformation::Kernel::Plain, deformation::Kernel::Rows,
                                           deformation::Kernel::Wavefront),
                         [](const auto& info) {
                             return std::string(deformation::kernelName(info.param));
                         });

TEST(DeformationMatching, AgreesWithTheLiteralMatchingOnLongerTracks) {
    Generator g(7);
    DeformationMatchingFilter params;
    for (int round = 0; round < 40; ++round) {
        int kind = round % 7;
        auto pc = g.coordinates(g.integer(100, 250), kind);
        auto sc = g.secondary(pc, g.integer(100, 250), kind);
        g.parameters(params);
        expectAgreement(params, track(pc), track(sc), "round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

TEST(DeformationMatching, AgreesWithTheLiteralMatchingOnNonFiniteCoordinates) {
    // Only a damaged file brings these; the result is meaningless but must be
    // the same, and nothing may crash.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Generator g(99);
    DeformationMatchingFilter params;
    for (int round = 0; round < 300; ++round) {
        auto pc = g.coordinates(g.integer(2, 12), 0);
        auto sc = g.coordinates(g.integer(2, 12), 4);
        auto& victim = g.integer(0, 1) ? pc : sc;
        double bad = std::vector<double>{inf, -inf, nan, 1e308}[g.integer(0, 3)];
        auto& point = victim[g.integer(0, static_cast<int>(victim.size()) - 1)];
        (g.integer(0, 1) ? point.first : point.second) = bad;
        g.parameters(params);
        expectAgreement(params, track(pc), track(sc), "round " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

// ------------------------------------------------------------ memory limit

class MemoryLimit : public ::testing::Test {
  protected:
    void SetUp() override {
        oldLimit = deformation::memoryLimit();
        oldSink = setMessageSink([this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        });
    }
    void TearDown() override {
        deformation::setMemoryLimit(oldLimit);
        setMessageSink(oldSink);
    }

    uint64_t oldLimit = 0;
    MessageSink oldSink;
    std::vector<std::string> messages;
};

PointHolder line(size_t n) {
    PointHolder t(new GPSPointBuffer);
    for (size_t k = 0; k < n; ++k)
        t->push_back(at(static_cast<double>(k), 0.0, static_cast<int32_t>(k)));
    return t;
}

TEST_F(MemoryLimit, TooLargeATableLeavesOutUnchangedAndIsReportedOnce) {
    // Half a byte per cell: 10 bytes for each of the 20 rows.
    deformation::setMemoryLimit(10 * 20 - 1);
    PointHolder a = line(20), b = line(20);
    ConfDeformationMatchingFilter f;
    CrossHolder out;
    f.match(a, b, out);
    EXPECT_TRUE(out.empty());
    RefCounterHolder<CrossBuffer> kept(new CrossBuffer);
    out = kept;
    f.match(a, b, out);  // the same sizes again: refused, not repeated
    EXPECT_EQ(out.get(), kept.get());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, messages[0].find('|')), "Deformační přiřazování");
    EXPECT_NE(messages[0].find("20 × 20 bodů"), std::string::npos) << messages[0];

    // A clone starts afresh and reports again.
    RefCounterHolder<MatchingFilter<GPSPoint>> clone(f.cloneMatchingFilter());
    clone->match(a, b, out);
    EXPECT_EQ(messages.size(), 2u);

    deformation::setMemoryLimit(10 * 20);  // exactly enough
    f.match(a, b, out);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 20u);
    EXPECT_EQ(messages.size(), 2u);
}

TEST_F(MemoryLimit, SizeDoesNotWrapAround) {
    // 131072 × 65537 cells take 65536 · 65537 bytes, which wrap to 65536 in 32
    // bits; with the default limit the true size (4 GiB) is refused without
    // allocating.
    deformation::setMemoryLimit(deformation::kDefaultMemoryLimit);
    EXPECT_EQ(deformation::kDefaultMemoryLimit, uint64_t{2} << 30);
    PointHolder a = line(131072), b = line(65537);
    ConfDeformationMatchingFilter f;
    CrossHolder out;
    f.match(a, b, out);
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("131072 × 65537 bodů"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("4097 MB"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("2048 MB"), std::string::npos) << messages[0];
}

}  // namespace
