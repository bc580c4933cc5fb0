#pragma once

// Realistic recordings of one route with known truth, in metres, for the
// quality benchmark and tests. The route has straights, curves, a hairpin, an
// out-and-back spur and a stop; each recording follows it at its own pace and
// sampling interval with a slowly wandering error (a correlated random walk,
// Ornstein-Uhlenbeck, of a few metres and tens of seconds), a constant bias,
// some jitter, and optionally outliers, a late start, an early end, a
// stationary start, a detour on a parallel street, an altimeter offset or the
// opposite direction. Times (seconds, second reserved double) are those of
// the ride: recordings of one ride share its clock.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/buffer.h"

namespace synthetic {

struct RoutePoint {
    double north, east, altitude;
};

// The route as a polyline with one vertex per metre, about `length` metres.
// Returns also where the stop is (`stopAt`, metres along) and a long straight
// for detours (`straightFrom`..`straightTo`).
struct Route {
    std::vector<RoutePoint> points;
    double stopAt = 0, straightFrom = 0, straightTo = 0;
    double length() const { return static_cast<double>(points.size() - 1); }
};

inline Route makeRoute(double length, uint64_t seed = 7) {
    Route r;
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<> uni(0.0, 1.0);
    double n = 0, e = 0, heading = 0.4;
    auto step = [&](double turn) {
        heading += turn;
        n += std::cos(heading);
        e += std::sin(heading);
        double s = static_cast<double>(r.points.size());
        double alt = 120 + 25 * std::sin(s / 650.0) + 8 * std::sin(s / 170.0);
        r.points.push_back({n, e, alt});
    };
    r.points.push_back({0, 0, 120});
    // A long straight first (detours run beside it), then a mix.
    r.straightFrom = 80;
    for (int k = 0; k < 600 && r.length() < length; ++k)
        step(0.0);
    r.straightTo = r.length() - 80;
    int piece = 0;
    while (r.length() < length) {
        switch (piece++ % 6) {
            case 0:  // a curve of radius 60 to 200 m
            {
                double radius = 60 + 140 * uni(rng);
                double angle = (uni(rng) < 0.5 ? -1 : 1) * (0.5 + 1.2 * uni(rng));
                int steps = static_cast<int>(std::fabs(angle) * radius);
                for (int k = 0; k < steps; ++k)
                    step(angle / steps);
                break;
            }
            case 1:  // a straight
                for (int k = 0; k < 150 + 250 * uni(rng); ++k)
                    step(0.0);
                break;
            case 2:  // a hairpin of radius 12 m
                for (int k = 0; k < 38; ++k)
                    step(3.1 / 38);
                for (int k = 0; k < 120; ++k)
                    step(0.0);
                break;
            case 3:  // a stop on a straight
                for (int k = 0; k < 60; ++k)
                    step(0.0);
                if (r.stopAt == 0)
                    r.stopAt = r.length();
                for (int k = 0; k < 60; ++k)
                    step(0.0);
                break;
            case 4:  // an out-and-back spur of 150 m: out, turn, back beside it
            {
                for (int k = 0; k < 150; ++k)
                    step(0.0);
                for (int k = 0; k < 6; ++k)
                    step(3.14159 / 6);
                for (int k = 0; k < 150; ++k)
                    step(0.0);
                for (int k = 0; k < 6; ++k)
                    step(-3.14159 / 12);  // out of the spur at a right angle
                break;
            }
            default:  // winding streets
                for (int k = 0; k < 200; ++k)
                    step(0.01 * std::sin(k / 15.0));
                break;
        }
    }
    return r;
}

// Where the route (or a detour of it) is at `s` metres along.
inline RoutePoint along(const Route& route, double s) {
    s = std::clamp(s, 0.0, route.length());
    size_t k = static_cast<size_t>(s);
    if (k + 1 >= route.points.size())
        return route.points.back();
    double f = s - static_cast<double>(k);
    const RoutePoint& a = route.points[k];
    const RoutePoint& b = route.points[k + 1];
    return {a.north + f * (b.north - a.north), a.east + f * (b.east - a.east),
            a.altitude + f * (b.altitude - a.altitude)};
}

struct Receiver {
    double interval = 1.0;  // seconds between fixes
    double walk = 3.0;      // metres: standard deviation of the wandering error
    double timeConstant = 40.0;
    double bias = 1.0;  // metres, in a random direction
    double jitter = 0.4;
    double outliers = 0.0;     // share of fixes thrown 20 to 80 m off
    double startAt = 0.0;      // share of the route where the recording starts
    double endAt = 1.0;        // and ends
    double standStill = 0.0;   // seconds at the start before moving
    double detourFrom = -1.0;  // share of the route: a detour on a parallel street
    double detourTo = -1.0;
    double detourOffset = 150.0;  // metres beside the route
    double altitudeOffset = 0.0;
    double altitudeNoise = 2.0;
    bool reversed = false;
    double speed = 5.5;  // m/s on average
    uint64_t ride = 1;   // recordings of one ride share pace and clock
    uint64_t seed = 1;
};

// One recording; indices 0, 1, 2, ... in the order recorded.
inline RefCounterHolder<Buffer<GPSPoint>> record(const Route& route, const Receiver& rx) {
    std::mt19937_64 rng(rx.seed * 7919 + 13);
    std::mt19937_64 pace(rx.ride * 104729 + 5);
    std::normal_distribution<> normal(0.0, 1.0);
    std::uniform_real_distribution<> uni(0.0, 1.0);
    const double L = route.length();
    const double biasAngle = 6.283 * uni(rng);
    const double bn = rx.bias * std::cos(biasAngle), be = rx.bias * std::sin(biasAngle);
    // The ride: distance along the route at each second (shared by one ride).
    std::vector<double> at{0.0};
    double speedNow = rx.speed;
    bool stopped = false;
    double stopLeft = 0.0;
    while (at.back() < L) {
        speedNow += 0.3 * normal(pace) - 0.1 * (speedNow - rx.speed);
        speedNow = std::clamp(speedNow, 1.5, 2 * rx.speed);
        double s = at.back();
        if (!stopped && route.stopAt > 0 && s >= route.stopAt) {
            stopped = true;
            stopLeft = 45.0;  // seconds at the stop
        }
        if (stopLeft > 0) {
            stopLeft -= 1.0;
            at.push_back(s);
            continue;
        }
        at.push_back(std::min(L, s + speedNow));
    }
    const double t0 = 1.6e9 + 86400.0 * static_cast<double>(rx.ride);
    auto* out = new GPSPointBuffer;
    RefCounterHolder<Buffer<GPSPoint>> holder(out);
    double en = 0, ee = 0, ea = 0;
    const double a = std::exp(-rx.interval / rx.timeConstant);
    const double kick = rx.walk * std::sqrt(1 - a * a);
    const double aa = std::exp(-rx.interval / 120.0);
    const double kickA = rx.altitudeNoise * std::sqrt(1 - aa * aa);
    en = rx.walk * normal(rng);
    ee = rx.walk * normal(rng);
    const double total = rx.standStill + static_cast<double>(at.size() - 1);
    for (double t = 0; t <= total; t += rx.interval) {
        double ride = std::max(0.0, t - rx.standStill);
        size_t k = std::min(at.size() - 1, static_cast<size_t>(ride));
        double s = at[k];
        if (s < rx.startAt * L || s > rx.endAt * L)
            continue;
        RoutePoint p = along(route, s);
        // A detour: off to the side at a right angle, along beside, back.
        double from = rx.detourFrom * L, to = rx.detourTo * L;
        if (rx.detourFrom >= 0 && s > from && s < to) {
            RoutePoint q = along(route, std::min(s + 1, L));
            double dn = q.north - p.north, de = q.east - p.east, len = std::hypot(dn, de);
            double side = std::min({rx.detourOffset, (s - from) * 3, (to - s) * 3});
            if (len > 0) {
                p.north += side * -de / len;
                p.east += side * dn / len;
            }
        }
        en = a * en + kick * normal(rng);
        ee = a * ee + kick * normal(rng);
        ea = aa * ea + kickA * normal(rng);
        GPSPoint g;
        double north = p.north + bn + en + rx.jitter * normal(rng);
        double east = p.east + be + ee + rx.jitter * normal(rng);
        if (rx.outliers > 0 && uni(rng) < rx.outliers) {
            double d = 20 + 60 * uni(rng), w = 6.283 * uni(rng);
            north += d * std::cos(w);
            east += d * std::sin(w);
        }
        g.setUtm(north, east, p.altitude + rx.altitudeOffset + ea);
        g.reserved[1] = t0 + t;
        out->push_back(g);
    }
    if (rx.reversed)
        std::reverse(out->elements.begin(), out->elements.end());
    out->recompute(GPSPointBuffer::RecomputeIndices);
    out->recompute(GPSPointBuffer::RecomputeDistances);
    return holder;
}

// The scenario of the benchmark: six receivers of different quality and
// habits over one route.
inline std::vector<Receiver> scenario() {
    std::vector<Receiver> v(6);
    v[0].interval = 1, v[0].walk = 2.5, v[0].bias = 1.0, v[0].ride = 1, v[0].seed = 1;
    v[1].interval = 5, v[1].walk = 4.0, v[1].bias = 2.5, v[1].ride = 1, v[1].seed = 2;
    v[1].startAt = 0.15;  // a phone started late on the same ride
    v[2].interval = 2, v[2].walk = 3.0, v[2].bias = 1.5, v[2].ride = 2, v[2].seed = 3;
    v[2].detourFrom = 0.05, v[2].detourTo = 0.12, v[2].outliers = 0.01;
    v[2].altitudeOffset = -175;
    v[3].interval = 1, v[3].walk = 3.5, v[3].bias = 2.0, v[3].ride = 3, v[3].seed = 4;
    v[3].reversed = true, v[3].endAt = 0.85;
    v[4].interval = 30, v[4].walk = 3.0, v[4].bias = 1.0, v[4].ride = 4, v[4].seed = 5;
    v[4].standStill = 120;
    v[5].interval = 10, v[5].walk = 5.0, v[5].bias = 3.0, v[5].ride = 5, v[5].seed = 6;
    v[5].speed = 4.0;
    return v;
}

}  // namespace synthetic
