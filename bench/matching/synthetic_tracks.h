#pragma once

// Deterministic noisy recordings of one route, in metres: a winding route with
// street corners and hairpins, sampled about every 4 m as a cyclist's receiver
// at 1 Hz does. Like real receivers, each recording has a slowly drifting
// offset (about 2 m), little jitter between consecutive fixes, a varying pace
// and now and then a repeated fix. `Noise::jittery` instead gives every fix an
// independent error comparable to the step, a worst case in which turn angles
// are spread evenly.

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/buffer.h"

namespace synthetic {

struct Planar {
    double north;
    double east;
};

// The route as a dense polyline (one vertex per metre) of `length` metres.
inline std::vector<Planar> route(double length) {
    std::vector<Planar> r;
    double north = 0, east = 0, heading = 0.3;
    std::mt19937_64 rng(1234);
    std::uniform_real_distribution<> corner(-1.6, 1.6);
    double nextCorner = 150;
    for (double s = 0; s <= length; s += 1.0) {
        heading += 0.004 * std::sin(s / 90.0) + 0.002 * std::sin(s / 37.0);
        if (s >= nextCorner) {  // a street corner or, now and then, a hairpin
            heading += (static_cast<int>(s) % 7 == 0) ? 2.8 : corner(rng);
            nextCorner = s + 80 + 400 * std::uniform_real_distribution<>(0, 1)(rng);
        }
        north += std::cos(heading);
        east += std::sin(heading);
        r.push_back({north, east});
    }
    return r;
}

enum class Noise { receiver, jittery };

// One recording of `points` points along `path`, numbered 0, 1, 2, ...
inline RefCounterHolder<Buffer<GPSPoint>> recording(const std::vector<Planar>& path, size_t points,
                                                    uint64_t seed, Noise noise = Noise::receiver) {
    std::mt19937_64 rng(seed);
    const bool jittery = noise == Noise::jittery;
    std::normal_distribution<> jitter(0.0, jittery ? 1.5 : 0.3);
    std::normal_distribution<> drift(0.0, jittery ? 0.05 : 0.28);
    std::uniform_real_distribution<> pace(0.6, 1.4);
    std::uniform_real_distribution<> chance(0.0, 1.0);
    RefCounterHolder<Buffer<GPSPoint>> track(new GPSPointBuffer);
    const double mean = static_cast<double>(path.size() - 1) / static_cast<double>(points);
    double s = 0, dn = 0, de = 0;
    for (size_t k = 0; k < points; ++k) {
        size_t at = std::min(path.size() - 1, static_cast<size_t>(s));
        dn = 0.99 * dn + drift(rng);
        de = 0.99 * de + drift(rng);
        if (k > 0 && !jittery && chance(rng) < 0.05) {  // a stale fix repeated
            GPSPoint p = track->elements.back();
            p.index = static_cast<int32_t>(k);
            track->push_back(p);
            continue;
        }
        GPSPoint p;
        p.setUtm(5400000.0 + path[at].north + dn + jitter(rng),
                 440000.0 + path[at].east + de + jitter(rng), 100.0);
        p.index = static_cast<int32_t>(k);
        track->push_back(p);
        s += mean * pace(rng);
        if (s > static_cast<double>(path.size() - 1))
            s = static_cast<double>(path.size() - 1);
    }
    return track;
}

// Two recordings of the same route with `points` points each.
inline void pair(size_t points, RefCounterHolder<Buffer<GPSPoint>>& a,
                 RefCounterHolder<Buffer<GPSPoint>>& b, Noise noise = Noise::receiver) {
    std::vector<Planar> path = route(4.0 * static_cast<double>(points));
    a = recording(path, points, 1, noise);
    b = recording(path, points, 2, noise);
}

}  // namespace synthetic
