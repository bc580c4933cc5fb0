#include "matching/positional_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

namespace {

using PointHolder = RefCounterHolder<Buffer<GPSPoint>>;

// A recording of the path `at(s)` for s = from, from + step, ... up to `to`,
// with independent noise of `noise` metres on each axis.
PointHolder recordPath(const std::function<void(double, double&, double&)>& at, double from,
                       double to, double step, double noise, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::normal_distribution<> jitter(0.0, noise);
    PointHolder t(new GPSPointBuffer);
    int index = 0;
    for (double s = from; step > 0 ? s <= to + 1e-9 : s >= to - 1e-9; s += step) {
        double n, e;
        at(s, n, e);
        GPSPoint p;
        p.setUtm(n + (noise > 0 ? jitter(rng) : 0.0), e + (noise > 0 ? jitter(rng) : 0.0), 0.0);
        p.index = index++;
        t->push_back(p);
    }
    return t;
}

// Along the north axis.
void straight(double s, double& n, double& e) {
    n = s;
    e = 0.0;
}

// Along the north axis, but 100 m to the east between 400 and 600 m.
void detour(double s, double& n, double& e) {
    n = s;
    e = (s > 380 && s < 620) ? 100.0 : 0.0;
    if (s > 380 && s < 400)
        e = 5.0 * (s - 380);
    if (s > 600 && s < 620)
        e = 5.0 * (620 - s);
}

// North 500 m, then back south 4 m further east (the other side of a road).
void outAndBack(double s, double& n, double& e) {
    if (s <= 500) {
        n = s;
        e = 0.0;
    } else {
        n = 1000 - s;
        e = 4.0;
    }
}

struct Case {
    std::string name;
    PointHolder primary, secondary;
    bool reversed;
    // Primary points with northing in [lo, hi] must stay unmatched; all
    // others within [matchLo, matchHi] must be matched.
    double unmatchedLo, unmatchedHi;
    double matchLo, matchHi;
};

std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"late start and early end", recordPath(straight, 0, 1000, 4, 1.0, 1),
                 recordPath(straight, 300, 800, 4, 1.0, 2), false, 0, 290, 305, 795});
    c.push_back({"detour on another street", recordPath(straight, 0, 1000, 4, 1.0, 3),
                 recordPath(detour, 0, 1000, 4, 1.0, 4), false, 420, 580, 0, 370});
    c.push_back({"opposite direction", recordPath(straight, 0, 1000, 4, 1.0, 5),
                 recordPath(straight, 1000, 0, -5, 1.0, 6), true, -1, -1, 5, 995});
    c.push_back({"sparse secondary (30 s)", recordPath(straight, 0, 1000, 4, 1.0, 7),
                 recordPath(straight, 0, 1000, 150, 1.0, 8), false, -1, -1, 0, 900});
    {
        // The primary stands 200 fixes at 500 m.
        PointHolder p = recordPath(straight, 0, 500, 4, 1.0, 9);
        PointHolder stop =
            recordPath([](double, double& n, double& e) { n = 500, e = 0; }, 0, 199, 1, 1.0, 10);
        PointHolder rest = recordPath(straight, 504, 1000, 4, 1.0, 11);
        for (const GPSPoint& q : *stop)
            p->push_back(q);
        for (const GPSPoint& q : *rest)
            p->push_back(q);
        for (size_t k = 0; k < p->size(); ++k)
            (*p)[k].index = static_cast<int32_t>(k);
        c.push_back({"stop of the primary", p, recordPath(straight, 0, 1000, 3, 1.0, 12), false, -1,
                     -1, 0, 1000});
    }
    return c;
}

TEST(PositionalMatching, Cases) {
    positional::Parameters parameters;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        positional::Result r = positional::matchTracks(*c.primary, *c.secondary, parameters);
        EXPECT_EQ(r.reversed, c.reversed);
        ASSERT_EQ(r.places.size(), c.primary->size());
        for (size_t j = 0; j < r.places.size(); ++j) {
            const GPSPoint& p = (*c.primary)[j];
            const positional::Place& place = r.places[j];
            SCOPED_TRACE(j);
            if (p.north >= c.unmatchedLo && p.north <= c.unmatchedHi) {
                EXPECT_LT(place.segment, 0);
            }
            if (p.north >= c.matchLo && p.north <= c.matchHi) {
                EXPECT_GE(place.segment, 0);
            }
            if (place.segment < 0)
                continue;
            // A tie is never longer than the gate and ends on the road.
            const GPSPoint& a = (*c.secondary)[static_cast<size_t>(place.segment)];
            const GPSPoint& b = (*c.secondary)[static_cast<size_t>(place.segment) + 1];
            double n = a.north + place.t * (b.north - a.north);
            double e = a.east + place.t * (b.east - a.east);
            EXPECT_LE(std::hypot(n - p.north, e - p.east), parameters.gate);
            EXPECT_LT(std::fabs(e), 8.0);
            if (c.unmatchedLo < 0) {  // and, on a plain road, across it
                EXPECT_LT(std::fabs(n - p.north), 8.0);
            }
        }
    }
}

// Both legs of an out-and-back pass every point; each primary point must be
// tied to the leg it is on, never to the other one.
TEST(PositionalMatching, OutAndBackKeepsEachLeg) {
    PointHolder primary = recordPath(outAndBack, 0, 1000, 4, 0.7, 21);
    PointHolder secondary = recordPath(outAndBack, 0, 1000, 5, 0.7, 22);
    positional::Result r = positional::matchTracks(*primary, *secondary, positional::Parameters{});
    EXPECT_FALSE(r.reversed);
    size_t half = secondary->size() / 2;
    for (size_t j = 0; j < primary->size(); ++j) {
        if (r.places[j].segment < 0)
            continue;
        bool primaryOut = j * 4 < 490;
        bool primaryBack = j * 4 > 510;
        size_t k = static_cast<size_t>(r.places[j].segment);
        if (primaryOut) {
            EXPECT_LT(k, half) << j;
        }
        if (primaryBack) {
            EXPECT_GE(k + 1, half) << j;
        }
    }
    EXPECT_GT(r.matched, primary->size() * 9 / 10);
}

// Fix times of one ride decide between two places that positions alone
// cannot tell apart: a primary standing 200 s on a spot that the secondary
// (5 m/s, out and back) passes twice, at 50 s and at 150 s. (No ride does
// this; it separates what the times decide from what the positions do.)
TEST(PositionalMatching, TimesOfOneRideDecide) {
    PointHolder primary =
        recordPath([](double, double& n, double& e) { n = 250, e = 2; }, 0, 199, 1, 0.3, 31);
    PointHolder secondary = recordPath(outAndBack, 0, 1000, 5, 0.3, 32);
    for (size_t k = 0; k < primary->size(); ++k)
        (*primary)[k].reserved[1] = 1.6e9 + static_cast<double>(k);
    for (size_t k = 0; k < secondary->size(); ++k)
        (*secondary)[k].reserved[1] = 1.6e9 + static_cast<double>(k);
    ASSERT_TRUE(positional::timesOverlap(*primary, *secondary));
    const size_t half = secondary->size() / 2;
    for (bool useTimes : {true, false}) {
        SCOPED_TRACE(useTimes);
        positional::Parameters parameters;
        parameters.useTimes = useTimes;
        positional::Result r = positional::matchTracks(*primary, *secondary, parameters);
        size_t outLeg = 0, backLeg = 0, right = 0;
        for (size_t j = 0; j < primary->size(); ++j) {
            if (r.places[j].segment < 0)
                continue;
            bool out = static_cast<size_t>(r.places[j].segment) < half;
            (out ? outLeg : backLeg) += 1;
            right += out == (j < 100);
        }
        if (useTimes) {
            // Fixes of other moments are left out; the rest lie on the leg
            // passed at their time, both legs in turn.
            EXPECT_EQ(right, outLeg + backLeg);
            EXPECT_GT(outLeg, 15u);
            EXPECT_GT(backLeg, 15u);
        } else {
            // One place for the whole stop.
            EXPECT_TRUE(outLeg == 0 || backLeg == 0);
        }
    }
}

TEST(PositionalMatching, FilterGivesOneCorrespondencePerMatchedPoint) {
    PointHolder primary = recordPath(straight, 0, 1000, 4, 1.0, 41);
    PointHolder secondary = recordPath(straight, 300, 1000, 5, 1.0, 42);
    ConfPositionalMatchingFilter filter;
    RefCounterHolder<Buffer<CrossInfo<GPSPoint>>> out;
    filter.match(primary, secondary, out);
    ASSERT_TRUE(out);
    EXPECT_GT(out->size(), 160u);
    EXPECT_LT(out->size(), 180u);
    for (const CrossInfo<GPSPoint>& info : *out) {
        ASSERT_EQ(info.primaryPoints.size(), 1u);
        ASSERT_EQ(info.secondaryPoints.size(), 2u);
        EXPECT_EQ(info.secondaryPoints[0].index + 1, info.secondaryPoints[1].index);
    }
    // Too short an input leaves the output alone.
    PointHolder one(new GPSPointBuffer);
    one->push_back((*primary)[0]);
    RefCounterHolder<Buffer<CrossInfo<GPSPoint>>> untouched;
    filter.match(one, secondary, untouched);
    EXPECT_FALSE(untouched);
}

}  // namespace
