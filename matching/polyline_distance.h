#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/buffer.h"

// Distances from points to one polyline (a track's points in order), with a
// grid of its segments, so that a query looks at the segments nearby only.
class PolylineDistance {
  public:
    explicit PolylineDistance(const Buffer<GPSPoint>& line);
    // The distance to the nearest place on the line, at most `cap` metres
    // (`cap` when nothing is nearer, or for an empty line).
    double distance(double north, double east, double cap = 1000.0) const;

  private:
    static constexpr double kCell = 20.0;
    static int64_t cell(double v);
    static uint64_t key(int64_t a, int64_t b);
    std::vector<double> north_, east_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid_;
    std::vector<uint32_t> long_;  // segments spanning many cells, tested always
};
