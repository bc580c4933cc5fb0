#include "matching/default_merge.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "core/messages.h"
#include "core/work_budget.h"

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
    // Everything below is sized by these points; above the budget the merge
    // is refused before any of it is made.
    const size_t work = mergeWorkPoints(primary.get(), pairs.get());
    if (work > workBudget().blockPoints) {
        if (refused_.first(work))
            showMessage(PW_TEXT("Chyba"), mergeOutOfMemoryText(work));
        return;
    }

    // The distinct indices of the primary track in ascending order, each with
    // its first point: the output's points, one per slot.
    std::vector<std::pair<int32_t, uint32_t>> slots;
    slots.reserve(primary->size());
    for (size_t k = 0; k < primary->size(); ++k)
        slots.emplace_back((*primary)[k].index, static_cast<uint32_t>(k));
    std::stable_sort(slots.begin(), slots.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    slots.erase(std::unique(slots.begin(), slots.end(),
                            [](const auto& x, const auto& y) { return x.first == y.first; }),
                slots.end());
    auto slotOf = [&slots](int32_t index) -> int64_t {
        auto it = std::lower_bound(
            slots.begin(), slots.end(), index,
            [](const std::pair<int32_t, uint32_t>& slot, int32_t i) { return slot.first < i; });
        return it != slots.end() && it->first == index ? it - slots.begin() : -1;
    };

    // What each secondary track says about each primary point: one mean
    // position per occurrence of the point in a correspondence, in the order
    // met. A slot named in a correspondence is merged even when no secondary
    // point was found for it.
    struct Said {
        uint32_t slot;
        Position position;
    };
    std::vector<Said> said;
    std::vector<uint8_t> named(slots.size(), 0);
    std::vector<uint32_t> counts(slots.size() + 1, 0);
    if (pairs) {
        for (const MatchPair<GPSPoint>& pair : *pairs) {
            if (!pair.crossInfos || !pair.points || pair.crossInfos->empty() ||
                pair.points->empty())
                continue;
            const FirstByIndex secondary(*pair.points);
            for (const CrossInfo<GPSPoint>& info : *pair.crossInfos) {
                for (const GPSPoint& p : info.primaryPoints) {
                    const int64_t slot = slotOf(p.index);
                    if (slot < 0)
                        continue;  // no primary point of that index: nothing to merge
                    named[static_cast<size_t>(slot)] = 1;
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
                    if (count > 0) {
                        said.push_back(
                            {static_cast<uint32_t>(slot), {north / count, east / count}});
                        ++counts[static_cast<size_t>(slot) + 1];
                    }
                }
            }
        }
    }
    // Grouped by slot, each group in the order met (a counting sort).
    for (size_t k = 1; k < counts.size(); ++k)
        counts[k] += counts[k - 1];
    std::vector<Position> grouped(said.size());
    {
        std::vector<uint32_t> next(counts.begin(), counts.end() - 1);
        for (const Said& entry : said)
            grouped[next[entry.slot]++] = entry.position;
    }
    said = {};

    auto* result = new GPSPointBuffer;
    out = result;
    std::vector<double> norths, easts, distances;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        const GPSPoint& p = (*primary)[slots[slot].second];
        if (!named[slot]) {
            result->push_back(p);  // the rest of the primary track as it is
            continue;
        }
        // A robust mean of the point's own position and what was said of it.
        norths.assign(1, p.north);
        easts.assign(1, p.east);
        for (uint32_t k = counts[slot]; k < counts[slot + 1]; ++k) {
            norths.push_back(grouped[k].north);
            easts.push_back(grouped[k].east);
        }
        double north = robustMean(norths, deviationS, dampingS, minTracksS, distances);
        double east = robustMean(easts, deviationD, dampingD, minTracksD, distances);
        GPSPoint point;
        point.setUtm(north, east, 0.0);
        result->push_back(point);
    }
    result->recompute(GPSPointBuffer::RecomputeIndices);
    result->recompute(GPSPointBuffer::RecomputeDistances);
}

// ---------------------------------------------------------------- configurable

const ParameterList<ConfDefaultMergeFilter>& ConfDefaultMergeFilter::parameterList() {
    static const ParameterList<ConfDefaultMergeFilter> list{
        {{IdDampingD, ParameterDeclaration::Type::Float, 0, 99999},
         &DefaultMergeFilter::dampingD,
         1},
        {{IdDampingS, ParameterDeclaration::Type::Float, 0, 99999},
         &DefaultMergeFilter::dampingS,
         4},
        {{IdDeviationD, ParameterDeclaration::Type::Float, 0, 99999},
         &DefaultMergeFilter::deviationD,
         0},
        {{IdDeviationS, ParameterDeclaration::Type::Float, 0, 9999},
         &DefaultMergeFilter::deviationS,
         3},
        {{IdMinTracksD, ParameterDeclaration::Type::Int, 0, 10000},
         &DefaultMergeFilter::minTracksD,
         2},
        {{IdMinTracksS, ParameterDeclaration::Type::Int, 0, 10000},
         &DefaultMergeFilter::minTracksS,
         5},
    };
    return list;
}

MergingFilter<GPSPoint>* ConfDefaultMergeFilter::cloneMergingFilter() const {
    return new ConfDefaultMergeFilter(*this);
}
