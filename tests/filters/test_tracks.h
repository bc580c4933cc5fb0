/*
 * Builds small tracks from plain coordinates, ready for a filter to run on, and turns a buffer
 * back into a vector of one field, so that a test can compare a whole track with a literal list.
 */
#pragma once

#include <string>
#include <vector>

#include "core/buffer.h"

namespace testtracks {

struct Xyz {
    double east;
    double north;
    double altitude = 0.0;
};

// A named track of UTM points with distances and indices as a reader gives them.
inline RefCounterHolder<GPSPointBuffer> track(const std::vector<Xyz>& points,
                                              const std::string& name = "track.seg") {
    RefCounterHolder<GPSPointBuffer> b(new GPSPointBuffer);
    b->name = name;
    for (const Xyz& p : points) {
        GPSPoint g;
        // setUtm takes north before east, the reverse of Xyz, so {5, 7} becomes north 7, east 5.
        g.setUtm(p.north, p.east, p.altitude);
        b->push_back(g);
    }
    // Both passes run over the finished buffer, once the last point is in.
    b->recompute(GPSPointBuffer::RecomputeDistances);
    b->recompute(GPSPointBuffer::RecomputeIndices);
    return b;
}

// A track along the east axis.
inline RefCounterHolder<GPSPointBuffer> alongEast(const std::vector<double>& east) {
    std::vector<Xyz> points;
    for (double e : east)
        points.push_back({e, 0.0});
    return track(points);
}

inline std::vector<double> eastOf(const Buffer<GPSPoint>& b) {
    std::vector<double> out;
    for (const GPSPoint& p : b)
        out.push_back(p.east);
    return out;
}

inline std::vector<int32_t> indicesOf(const Buffer<GPSPoint>& b) {
    std::vector<int32_t> out;
    for (const GPSPoint& p : b)
        out.push_back(p.index);
    return out;
}

}  // namespace testtracks
