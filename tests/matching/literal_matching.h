/*
 * Aligns two tracks by dynamic programming over a table with one row per secondary point and one
 * column per primary point. Each cell past the first adds a bend cost and a stretch cost to the
 * total of the cell it was reached from, and records which step that was. A walk back along the
 * recorded steps, from the last pair of points to the first, then turns the cheapest path into
 * correspondences. The bend cost needs a neighbour on both sides of a point, so the tracks are
 * first wrapped with extrapolated ends.
 */
#pragma once

// A plain, cell-by-cell deformation matching: every angle and unit vector is
// computed afresh for every cell and the whole table of costs and steps is
// kept. It is slow and memory-hungry on purpose and serves only as the
// reference that the library's matching must agree with exactly.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/buffer.h"
#include "core/cross_info.h"
#include "matching/deformation_matching.h"

namespace literal {

struct Vec {
    double east;
    double north;
};

inline Vec diff(const GPSPoint& p, const GPSPoint& q) {
    return {p.east - q.east, p.north - q.north};
}

// A repeated point gives a zero difference, which stays zero here; dividing by its length would
// put NaN into the costs.
inline Vec unit(Vec v) {
    double length = std::sqrt(v.east * v.east + v.north * v.north);
    if (length == 0)
        return {0.0, 0.0};
    return {v.east / length, v.north / length};
}

inline double dot(Vec u, Vec v) {
    return u.east * v.east + u.north * v.north;
}

// Positive when v lies clockwise of u: u due north and v due east give 1.
inline double cross(Vec u, Vec v) {
    return u.north * v.east - u.east * v.north;
}

// The dot product goes in as atan2's first argument, so straight travel (d = -1, c = 0) gives
// -1.5708 + 3.14 = 1.5692 and a full reversal (d = 1, c = 0) gives 4.7108. Two zeros, as from a
// repeated point, give 0 rather than 3.14.
inline double pseudoAngle(double d, double c) {
    if (d == 0 && c == 0)
        return 0;
    return std::atan2(d, c) + 3.14;
}

// With 3.14 for pi, angles can fall slightly below 0 or above 6.28; both land in quadrant 0.
inline int quadrant(double a) {
    if (1.57 <= a && a < 3.14)
        return 1;
    if (3.14 <= a && a < 4.71)
        return 2;
    if (4.71 <= a && a < 6.28)
        return 3;
    return 0;
}

// The length difference relative to a Cs-weighted mix of both lengths. When one track stands
// still, 10 against 0 costs Ks * 10 / (Cs * 10) = Ks / Cs, whatever the length. Two zero lengths
// cost 0, thanks to the substitute divisor.
inline double stretchCost(const DeformationMatchingFilter& f, const GPSPoint& p0,
                          const GPSPoint& p1, const GPSPoint& q0, const GPSPoint& q1) {
    double L0 = planarDistance(p0, p1);
    double L1 = planarDistance(q0, q1);
    double den = (1.0 - f.Cs) * std::min(L0, L1) + f.Cs * std::max(L0, L1);
    if (den == 0)
        den = 0.00001;
    return f.Ks * std::fabs(L0 - L1) / den;
}

// A track with its two virtual end points: at(-1) ... at(n).
class Extended {
  public:
    // Each virtual point mirrors the end point's neighbour, so northings 0, 10 get -10 in front.
    // Needs at least two points; match() checks this before constructing.
    explicit Extended(const Buffer<GPSPoint>& track) {
        size_t n = track.size();
        GPSPoint first = track[0];
        first.north = track[0].north - (track[1].north - track[0].north);
        first.east = track[0].east - (track[1].east - track[0].east);
        first.altitude = track[0].altitude - (track[1].altitude - track[0].altitude);
        GPSPoint last = track[n - 1];
        last.north = track[n - 1].north + (track[n - 1].north - track[n - 2].north);
        last.east = track[n - 1].east + (track[n - 1].east - track[n - 2].east);
        last.altitude = track[n - 1].altitude + (track[n - 1].altitude - track[n - 2].altitude);
        points.push_back(first);
        for (const GPSPoint& p : track)
            points.push_back(p);
        points.push_back(last);
    }
    const GPSPoint& at(long k) const { return points[static_cast<size_t>(k + 1)]; }
    long size() const { return static_cast<long>(points.size()) - 2; }

  private:
    std::vector<GPSPoint> points;
};

inline double bendCost(const DeformationMatchingFilter& f, const Extended& A, long j,
                       const Extended& B, long i) {
    // Both legs point away from the middle point, so identical bends give equal thetaA, thetaB and
    // thetaX.
    Vec inA = unit(diff(A.at(j - 1), A.at(j)));
    Vec outA = unit(diff(A.at(j + 1), A.at(j)));
    Vec inB = unit(diff(B.at(i - 1), B.at(i)));
    Vec outB = unit(diff(B.at(i + 1), B.at(i)));
    double thetaA = pseudoAngle(dot(inA, outA), cross(inA, outA));
    double thetaB = pseudoAngle(dot(inB, outB), cross(inB, outB));
    double thetaX = pseudoAngle(0.5 * (dot(outA, inB) + dot(outB, inA)),
                                0.5 * (cross(inB, outA) + cross(inA, outB)));
    int qA = quadrant(thetaA);
    int qB = quadrant(thetaB);
    int qX = quadrant(thetaX);
    int z = 0;
    // The two angles lie on either side of the 0/6.28 seam, so the difference is taken across it:
    // 0.2 and 6.1 differ by 0.2 + 6.28 - 6.1 = 0.38, not 5.9.
    if ((qX == 0 || qX == 3) && ((qA == 0 && qB == 3) || (qA == 3 && qB == 0)))
        z = 1;
    double delta;
    if (z == 0)
        delta = std::max(thetaA, thetaB) - std::min(thetaA, thetaB);
    else
        delta = std::min(thetaA, thetaB) + 6.28 - std::max(thetaA, thetaB);
    // 0 for parallel outgoing legs, 1 for perpendicular and 2 for opposite ones; values below MPT
    // are ignored.
    double H = std::fabs(dot(outA, outB) - 1);
    if (H < f.MPT)
        H = 0;
    return f.ACP * delta + f.ZCP * z + f.TP * H;
}

inline void match(const DeformationMatchingFilter& f, const Buffer<GPSPoint>& primary,
                  const Buffer<GPSPoint>& secondary,
                  RefCounterHolder<Buffer<CrossInfo<GPSPoint>>>& out) {
    // Leaves out untouched.
    if (primary.size() < 2 || secondary.size() < 2)
        return;
    Extended A(primary);
    Extended B(secondary);
    long N = A.size();
    long M = B.size();
    std::vector<double> C(static_cast<size_t>(N * M));
    std::vector<int> step(static_cast<size_t>(N * M));
    auto at = [N](long i, long j) { return static_cast<size_t>(i * N + j); };

    C[at(0, 0)] = 0;
    // The borders have a single predecessor each, so their steps are fixed; this also keeps the
    // walk back inside the table.
    for (long j = 1; j < N; ++j) {
        C[at(0, j)] = C[at(0, j - 1)] + bendCost(f, A, j, B, 0) +
                      stretchCost(f, A.at(j - 1), A.at(j), B.at(0), B.at(0));
        step[at(0, j)] = 0;
    }
    for (long i = 1; i < M; ++i) {
        C[at(i, 0)] = C[at(i - 1, 0)] + bendCost(f, A, 0, B, i) +
                      stretchCost(f, A.at(0), A.at(0), B.at(i - 1), B.at(i));
        step[at(i, 0)] = 1;
    }
    for (long i = 1; i < M; ++i) {
        for (long j = 1; j < N; ++j) {
            double w = bendCost(f, A, j, B, i);
            double c0 =
                C[at(i, j - 1)] + w + stretchCost(f, A.at(j - 1), A.at(j), B.at(i), B.at(i));
            C[at(i, j)] = c0;
            step[at(i, j)] = 0;
            double c1 =
                C[at(i - 1, j)] + w + stretchCost(f, A.at(j), A.at(j), B.at(i - 1), B.at(i));
            // Strict comparisons settle ties in favour of the earlier candidate: step 0, then 1,
            // then 2. Changing the order or the comparison can change the path.
            if (c1 < C[at(i, j)]) {
                C[at(i, j)] = c1;
                step[at(i, j)] = 1;
            }
            double c2 = C[at(i - 1, j - 1)] + w +
                        stretchCost(f, A.at(j - 1), A.at(j), B.at(i - 1), B.at(i));
            if (c2 < C[at(i, j)]) {
                C[at(i, j)] = c2;
                step[at(i, j)] = 2;
            }
        }
    }

    auto* result = new Buffer<CrossInfo<GPSPoint>>;
    out = result;
    long i = M - 1;
    long j = N - 1;
    bool primaryMoved = true;
    bool secondaryMoved = true;
    for (;;) {
        bool acceptable;
        if (i == 0 && j == 0) {
            acceptable = true;
        } else {
            long pi = i, pj = j;
            if (step[at(i, j)] == 0)
                pj = j - 1;
            else if (step[at(i, j)] == 1)
                pi = i - 1;
            else {
                pi = i - 1;
                pj = j - 1;
            }
            // The cost added by the step into this cell; a jump above maxChange keeps the cell out
            // of the result.
            acceptable = std::fabs(C[at(i, j)] - C[at(pi, pj)]) <= f.maxChange;
        }
        // Both flags are set at the start, after a diagonal step, or once a run along one track
        // turns into a run along the other. The very first pair is stored even if unacceptable, so
        // front() below always has an entry.
        if (primaryMoved && secondaryMoved) {
            if (acceptable || result->empty()) {
                CrossInfo<GPSPoint> info;
                info.primaryPoints.push_back(A.at(j));
                info.secondaryPoints.push_back(B.at(i));
                result->push_front(info);
            }
            primaryMoved = false;
            // Single steps leave their flag set, so a run along one track keeps extending the
            // front entry.
            secondaryMoved = false;
        } else if (primaryMoved && !secondaryMoved) {
            // Entries end up in track order through push_front, but points within an entry run
            // backwards: a run over primary points 3, 2, 1 is stored in that order.
            if (acceptable)
                result->elements.front().primaryPoints.push_back(A.at(j));
        } else if (secondaryMoved && !primaryMoved) {
            if (acceptable)
                result->elements.front().secondaryPoints.push_back(B.at(i));
        }
        if (i == 0 && j == 0)
            break;
        int s = step[at(i, j)];
        if (s == 0) {
            j = j - 1;
            primaryMoved = true;
        } else if (s == 1) {
            i = i - 1;
            secondaryMoved = true;
        } else {
            i = i - 1;
            j = j - 1;
            primaryMoved = true;
            secondaryMoved = true;
        }
    }
}

}  // namespace literal
