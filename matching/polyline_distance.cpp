/*
 * Finds how far a point lies from a polyline. The constructor files segment indices under the 20 m
 * cells their bounding boxes touch; distance() then searches rings of cells around the point, its
 * best result so far limiting how far out it goes.
 */
#include "matching/polyline_distance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

int64_t PolylineDistance::cell(double v) {
    return static_cast<int64_t>(std::floor(v / kCell));
}

// The cast to 32 bits keeps a negative `b` from sign-extending over the half that holds `a`.
uint64_t PolylineDistance::key(int64_t a, int64_t b) {
    return (static_cast<uint64_t>(a) << 32) ^ static_cast<uint32_t>(b);
}

PolylineDistance::PolylineDistance(const Buffer<GPSPoint>& line) {
    // Skipping a non-finite point joins its neighbours by one straight segment.
    for (const GPSPoint& p : line)
        if (std::isfinite(p.north) && std::isfinite(p.east)) {
            north_.push_back(p.north);
            east_.push_back(p.east);
        }
    if (north_.size() == 1) {  // a single point is a segment of length 0
        north_.push_back(north_[0]);
        east_.push_back(east_[0]);
    }
    for (size_t k = 0; k + 1 < north_.size(); ++k) {
        int64_t a0 = cell(std::min(north_[k], north_[k + 1]));
        int64_t a1 = cell(std::max(north_[k], north_[k + 1]));
        int64_t b0 = cell(std::min(east_[k], east_[k + 1]));
        int64_t b1 = cell(std::max(east_[k], east_[k + 1]));
        // A box of 20 by 20 cells (400) still goes into the grid, 21 by 20 (420) does not.
        if ((a1 - a0 + 1) * (b1 - b0 + 1) > 400) {
            long_.push_back(static_cast<uint32_t>(k));
            continue;
        }
        for (int64_t a = a0; a <= a1; ++a)
            for (int64_t b = b0; b <= b1; ++b)
                grid_[key(a, b)].push_back(static_cast<uint32_t>(k));
    }
}

double PolylineDistance::distance(double north, double east, double cap) const {
    double best = cap;
    auto test = [&](size_t k) {
        double an = north_[k], ae = east_[k];
        double dn = north_[k + 1] - an, de = east_[k + 1] - ae;
        double l2 = dn * dn + de * de;
        double t = l2 > 0 ? std::clamp(((north - an) * dn + (east - ae) * de) / l2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(north - an - t * dn, east - ae - t * de));
    };
    // Going first, these can lower `best` and so save rings.
    for (uint32_t k : long_)
        test(k);
    // Converting NaN or infinity to a cell number would be undefined.
    if (!std::isfinite(north) || !std::isfinite(east))
        return best;
    // Ring r is at least (r - 1) * 20 m away: with `best` at 45, ring 3 (40 m) is searched, ring 4
    // (60 m) is not.
    const int64_t cn = cell(north), ce = cell(east);
    // Rings of cells outwards until the best distance lies inside the ring.
    for (int64_t ring = 0; static_cast<double>(ring - 1) * kCell < best; ++ring) {
        for (int64_t a = cn - ring; a <= cn + ring; ++a)
            for (int64_t b = ce - ring; b <= ce + ring; ++b) {
                if (std::max(std::llabs(a - cn), std::llabs(b - ce)) != ring)
                    continue;
                auto it = grid_.find(key(a, b));
                if (it != grid_.end())
                    for (uint32_t k : it->second)
                        test(k);
            }
    }
    return best;
}
