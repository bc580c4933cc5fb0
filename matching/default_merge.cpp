#include "matching/default_merge.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

namespace {

// Finds the first point of a buffer with a given `index`, as a search from the
// front would, in constant time: a table over the range of indices when they
// are dense (the usual 0, 1, 2, ...), a hash map otherwise.
class FirstByIndex {
  public:
    explicit FirstByIndex(const Buffer<GPSPoint>& points) : points_(points) {
        if (points.empty())
            return;
        int32_t lo = points[0].index;
        int32_t hi = lo;
        for (const GPSPoint& p : points) {
            lo = std::min(lo, p.index);
            hi = std::max(hi, p.index);
        }
        int64_t range = static_cast<int64_t>(hi) - lo + 1;
        if (range <= 4 * static_cast<int64_t>(points.size()) + 64) {
            base_ = lo;
            dense_.assign(static_cast<size_t>(range), -1);
            for (size_t k = 0; k < points.size(); ++k) {
                int64_t& slot =
                    dense_[static_cast<size_t>(points[k].index - static_cast<int64_t>(lo))];
                if (slot < 0)
                    slot = static_cast<int64_t>(k);
            }
        } else {
            sparse_.reserve(points.size());
            for (size_t k = 0; k < points.size(); ++k)
                sparse_.emplace(points[k].index, k);  // keeps the first
        }
    }

    // The first point with `index`, or null.
    const GPSPoint* find(int32_t index) const {
        if (!dense_.empty()) {
            int64_t at = static_cast<int64_t>(index) - base_;
            if (at < 0 || at >= static_cast<int64_t>(dense_.size()) || dense_[at] < 0)
                return nullptr;
            return &points_[static_cast<size_t>(dense_[at])];
        }
        auto it = sparse_.find(index);
        return it == sparse_.end() ? nullptr : &points_[it->second];
    }

  private:
    const Buffer<GPSPoint>& points_;
    int64_t base_ = 0;
    std::vector<int64_t> dense_;
    std::unordered_map<int32_t, size_t> sparse_;
};

struct Position {
    double north;
    double east;
};

// Ascending order; equal values compare equal. NaNs, which only a damaged file
// brings, go last, so the order stays consistent and sorting stays safe.
bool ascending(double x, double y) {
    return x < y || (!std::isnan(x) && std::isnan(y));
}

// Weighted mean of `values` around their median: full weight within
// `tolerance` of it, falling linearly to 0 over `damping` beyond, where the
// tolerance is first widened until `minTracks` values lie within it.
double robustMean(std::vector<double>& values, double tolerance, double damping, int32_t minTracks,
                  std::vector<double>& distances) {
    std::sort(values.begin(), values.end(), ascending);
    const size_t n = values.size();
    const double median = values[n / 2];
    // A negative (or NaN) tolerance or damping, possible only from a file
    // written elsewhere, would leave the median itself without weight.
    if (!(tolerance >= 0))
        tolerance = 0.0;
    if (!(damping >= 0))
        damping = 0.0;
    if (minTracks > 0) {
        distances.resize(n);
        for (size_t i = 0; i < n; ++i)
            distances[i] = std::fabs(median - values[i]);
        std::sort(distances.begin(), distances.end(), ascending);
        size_t r = std::min(static_cast<size_t>(minTracks), n);
        if (tolerance < distances[r - 1])
            tolerance = distances[r - 1];
    }
    double weighted = 0.0;
    double weights = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double d = std::fabs(median - values[i]);
        double w;
        if (d <= tolerance)
            w = 1.0;
        else if (d <= tolerance + damping)
            w = 1 - (d - tolerance) / damping;
        else
            w = 0.0;
        weighted += w * values[i];
        weights += w;
    }
    return weighted / weights;
}

}  // namespace

void DefaultMergeFilter::merge(RefCounterHolder<Buffer<GPSPoint>> primary,
                               RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs,
                               RefCounterHolder<Buffer<GPSPoint>>& out) {
    out.reset();
    if (!primary || primary->empty())
        return;

    // What each secondary track says about each primary point: one mean
    // position per occurrence of the point in a correspondence.
    std::map<int32_t, std::vector<Position>> collected;
    if (pairs) {
        for (const MatchPair<GPSPoint>& pair : *pairs) {
            if (!pair.crossInfos || !pair.points || pair.crossInfos->empty() ||
                pair.points->empty())
                continue;
            const FirstByIndex secondary(*pair.points);
            for (const CrossInfo<GPSPoint>& info : *pair.crossInfos) {
                for (const GPSPoint& p : info.primaryPoints) {
                    std::vector<Position>& entry = collected[p.index];
                    double north = 0.0;
                    double east = 0.0;
                    int count = 0;
                    for (const GPSPoint& q : info.secondaryPoints) {
                        if (const GPSPoint* found = secondary.find(q.index)) {
                            north += found->north;
                            east += found->east;
                            ++count;
                        }
                    }
                    if (count > 0)
                        entry.push_back({north / count, east / count});
                }
            }
        }
    }

    // A robust mean per collected primary point.
    const FirstByIndex primaryPoints(*primary);
    std::map<int32_t, GPSPoint> merged;
    std::vector<double> norths, easts, distances;
    for (const auto& [index, positions] : collected) {
        const GPSPoint* p = primaryPoints.find(index);
        if (p == nullptr)
            continue;
        norths.assign(1, p->north);
        easts.assign(1, p->east);
        for (const Position& q : positions) {
            norths.push_back(q.north);
            easts.push_back(q.east);
        }
        double north = robustMean(norths, deviationS, dampingS, minTracksS, distances);
        double east = robustMean(easts, deviationD, dampingD, minTracksD, distances);
        GPSPoint point;
        point.setUtm(north, east, 0.0);
        merged.emplace_hint(merged.end(), index, point);
    }

    // The rest of the primary track as it is.
    for (const GPSPoint& p : *primary)
        merged.emplace(p.index, p);

    auto* result = new GPSPointBuffer;
    out = result;
    for (const auto& entry : merged)
        result->push_back(entry.second);
    result->recompute(GPSPointBuffer::RecomputeIndices);
    result->recompute(GPSPointBuffer::RecomputeDistances);
}

// ---------------------------------------------------------------- configurable

Archivable* ConfDefaultMergeFilter::create() {
    return new ConfDefaultMergeFilter(*this);
}

MergingFilter<GPSPoint>* ConfDefaultMergeFilter::cloneMergingFilter() const {
    return new ConfDefaultMergeFilter(*this);
}

void ConfDefaultMergeFilter::serialize(ExtendedArchive& archive, int /*version*/) {
    archive.serializeInt(deviationD);
    archive.serializeInt(dampingD);
    archive.serializeInt(minTracksD);
    archive.serializeInt(deviationS);
    archive.serializeInt(dampingS);
    archive.serializeInt(minTracksS);
}

void ConfDefaultMergeFilter::exchangeData(ParameterDialog& dialog, bool toDialog) {
    if (toDialog) {
        dialog.setFloat(IdDampingD, dampingD);
        dialog.setFloat(IdDampingS, dampingS);
        dialog.setFloat(IdDeviationD, deviationD);
        dialog.setFloat(IdDeviationS, deviationS);
        dialog.setInt(IdMinTracksD, minTracksD);
        dialog.setInt(IdMinTracksS, minTracksS);
        dialog.refreshControls();
        return;
    }
    if (!dialog.readControls())
        return;
    dampingD = dialog.floatValue(IdDampingD);
    dampingS = dialog.floatValue(IdDampingS);
    deviationD = dialog.floatValue(IdDeviationD);
    deviationS = dialog.floatValue(IdDeviationS);
    minTracksD = dialog.intValue(IdMinTracksD);
    minTracksS = dialog.intValue(IdMinTracksS);
}
