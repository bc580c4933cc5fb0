#include "filters/remove_stairs.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// One tread of a coordinate: a run of consecutive points with the same value.
struct Tread {
    double value;  // the value shared by the tread's points
    double start;  // distance of its first point
    double end;    // largest distance among its points
};

// The treads of one coordinate and the tread of each point.
class Treads {
  public:
    explicit Treads(size_t n) : of_(new int32_t[n]) {}

    void add(size_t i, double value, double distance) {
        // Exact comparison; a NaN differs from everything and starts a tread.
        if (i == 0 || value != treads_.back().value)
            treads_.push_back({value, distance, distance});
        else if (distance > treads_.back().end)
            treads_.back().end = distance;
        of_[i] = static_cast<int32_t>(treads_.size() - 1);
    }

    // The new value of point i; every comparison and anchor uses the treads'
    // own values, never smoothed ones.
    double ramp(size_t i, double distance, double z) const {
        const size_t sigma = static_cast<size_t>(of_[i]);
        const Tread& t = treads_[sigma];
        if (!(t.end != t.start))
            return t.value;
        double left = t.value;
        double c = t.start;
        if (sigma > 0) {
            const Tread& before = treads_[sigma - 1];
            if (std::fabs(before.value - t.value) < z) {
                left = (before.value + t.value) / 2;
                c = (before.end + t.start) / 2;
            }
        }
        double right = t.value;
        double e = t.end;
        if (sigma + 1 < treads_.size()) {
            const Tread& after = treads_[sigma + 1];
            if (std::fabs(after.value - t.value) < z) {
                right = (t.value + after.value) / 2;
                e = (t.end + after.start) / 2;
            }
        }
        return left + (distance - c) / (e - c) * (right - left);
    }

  private:
    std::vector<Tread> treads_;
    std::unique_ptr<int32_t[]> of_;
};

// The planar gap from a point to the next, computed as planarDistance does.
inline double gap(double north0, double east0, double north1, double east1) {
    double de = east0 - east1;
    double dn = north0 - north1;
    return std::sqrt(de * de + dn * dn);
}

// Writes `value` unless `target` already holds exactly its bits, so that an
// input whose distances are current is not written back to memory.
inline void storeIfChanged(double& target, double value) {
    if (std::bit_cast<uint64_t>(target) != std::bit_cast<uint64_t>(value))
        target = value;
}

}  // namespace

// The distances of the input and of the output are those that
// GPSPointBuffer::recompute(RecomputeDistances) gives, bit for bit, but are
// computed within the filter's own passes: on a long track every pass over
// the points costs more than the arithmetic.
PointBufferHolder RemoveStairsFilter::process(PointBufferHolder input) {
    if (!input)
        return PointBufferHolder();
    RefCounterHolder<GPSPointBuffer> out(new GPSPointBuffer);
    out->name = bufferName(input.get());
    const size_t n = input->size();
    if (n == 0)
        return out;

    // The ramps run along the travelled distance, which earlier filters may
    // have left stale: the input's distances are redone first (a plain buffer
    // has no such recomputation and keeps its own).
    const bool named = dynamic_cast<GPSPointBuffer*>(input.get()) != nullptr;
    std::unique_ptr<double[]> distance(new double[n]);
    Treads north(n), east(n);
    double total = 0.0;
    double previousNorth = 0.0, previousEast = 0.0;
    size_t i = 0;
    for (const GPSPoint& p : *input) {
        double d = p.distance;
        if (named) {
            if (i > 0)
                total += gap(previousNorth, previousEast, p.north, p.east);
            d = total;
        }
        distance[i] = d;
        north.add(i, p.north, d);
        east.add(i, p.east, d);
        previousNorth = p.north;
        previousEast = p.east;
        ++i;
    }

    const double z = maxStair;
    std::unique_ptr<double[]> newNorth(new double[n]), newEast(new double[n]),
        newDistance(new double[n]);
    double newTotal = 0.0;
    for (i = 0; i < n; ++i) {
        newNorth[i] = north.ramp(i, distance[i], z);
        newEast[i] = east.ramp(i, distance[i], z);
        if (i > 0)
            newTotal += gap(newNorth[i - 1], newEast[i - 1], newNorth[i], newEast[i]);
        newDistance[i] = newTotal;
    }

    i = 0;
    for (GPSPoint& p : *input) {
        if (named) {
            storeIfChanged(p.distance, distance[i]);
            storeIfChanged(p.totalDistance, total);
        }
        GPSPoint q = p;
        q.north = newNorth[i];
        q.east = newEast[i];
        q.distance = newDistance[i];
        q.totalDistance = newTotal;
        out->push_back(q);
        ++i;
    }
    return out;
}

// ---------------------------------------------------------------- configurable

const ParameterList<ConfRemoveStairsFilter>& ConfRemoveStairsFilter::parameterList() {
    static const ParameterList<ConfRemoveStairsFilter> list{
        {{MaxStairControl, ParameterDeclaration::Type::Float, 0, 1000000},
         &RemoveStairsFilter::maxStair,
         0},
    };
    return list;
}

ProcessingFilter<GPSPoint>* ConfRemoveStairsFilter::cloneProcessingFilter() const {
    return new ConfRemoveStairsFilter(*this);
}
