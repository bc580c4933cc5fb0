#include "filters/clip_start.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/messages.h"
#include "core/work_budget.h"

std::string clipStartRefusedText(const std::string& trackName) {
    return text::format(
        "Oříznutí začátku trasy \"%1\" by trvalo příliš dlouho; trasa nebude zobrazena.",
        {trackName});
}

namespace {

// The first start from which every run takes in all points up to `end`:
// from there on, every point lies closer than `d` to every mean of the points
// before it, because all of them fit in a box whose diagonal is below `d`
// (with room for the rounding of the sums and the distance). `end` when there
// is no such start. Suffixes only grow towards the front, so one backward
// pass finds it.
int64_t firstAllInclusiveStart(const Buffer<GPSPoint>& p, int64_t from, int64_t end, double d) {
    if (!std::isfinite(d))
        return end;  // an infinite distance: no rounding margin can be had; walk it
    double minN = 0, maxN = 0, minE = 0, maxE = 0, largest = 0;
    int64_t start = end;
    for (int64_t s = end - 1; s >= from; --s) {
        const GPSPoint& q = p[static_cast<size_t>(s)];
        if (!std::isfinite(q.north) || !std::isfinite(q.east))
            break;  // a distance to this point is not a number: never closer than d
        if (s == end - 1) {
            minN = maxN = q.north;
            minE = maxE = q.east;
        } else {
            minN = std::min(minN, q.north);
            maxN = std::max(maxN, q.north);
            minE = std::min(minE, q.east);
            maxE = std::max(maxE, q.east);
        }
        largest = std::max({largest, std::fabs(q.north), std::fabs(q.east)});
        // A running mean of c points is off its exact value by at most
        // c * eps * largest per coordinate; the distance itself by a few eps.
        const double count = static_cast<double>(end - s);
        const double rounding = 4.0 * (count + 4.0) * 2.3e-16 * largest;
        const double diagonal = std::hypot(maxN - minN, maxE - minE);
        if (!((diagonal + 2.0 * rounding) * (1.0 + 1e-12) < d))
            break;
        start = s;
    }
    return start;
}

}  // namespace

size_t ClipStartFilter::firstKept(const Buffer<GPSPoint>& p) const {
    const int64_t n = static_cast<int64_t>(p.size());
    const int64_t k = std::max<int32_t>(skipCount, 0);  // a negative count skips nothing
    if (k >= n)
        return static_cast<size_t>(n);
    // The point reached after skipping is passed over as well.
    const int64_t first = k + 1;
    const double d = maxDistance;
    if (!(d > 0.0))
        return static_cast<size_t>(first);
    const int64_t limit = initialLength;
    const int64_t m = minRunLength;
    // Runs never take in a point at or beyond the initial section or the end.
    const int64_t end = std::min(n, std::max(limit, first));
    // From here on each run takes in every point up to `end`: it fails at the
    // track's end, or reaches the initial section's end, where a long enough
    // run succeeds and a shorter one leaves only shorter ones. Either way the
    // search ends at `end`, and the runs need not be walked one by one (which
    // took quadratic time).
    const int64_t allInclusive = firstAllInclusiveStart(p, first, end, d);
    // What is left to walk can still take long (points that keep close to the
    // mean without fitting in the box); the work budget bounds it.
    const uint64_t maxSteps = static_cast<uint64_t>(workBudget().trackPoints) * kClipStepsPerPoint;
    uint64_t steps = 0;
    int64_t s = first;
    for (; s < limit; ++s) {
        if (s == n)
            return static_cast<size_t>(n);
        if (s >= allInclusive)
            return static_cast<size_t>(end);
        GPSPoint mean = p[static_cast<size_t>(s)];
        double north = mean.north;
        double east = mean.east;
        double altitude = mean.altitude;
        int64_t j = 1;
        for (int64_t t = s + 1;; ++t) {
            if (++steps > maxSteps)
                return kClipRefused;
            if (t == n)
                break;  // the run reached the end of the track: this start fails
            const GPSPoint& q = p[static_cast<size_t>(t)];
            if (planarDistance(mean, q) < d && t < limit) {
                ++j;
                north += q.north;
                east += q.east;
                altitude += q.altitude;
                double r = 1.0 / static_cast<double>(j);
                mean.north = north * r;
                mean.east = east * r;
                mean.altitude = altitude * r;
                continue;
            }
            if (j >= m)
                return static_cast<size_t>(t);
            break;
        }
    }
    return static_cast<size_t>(s);
}

PointBufferHolder ClipStartFilter::process(PointBufferHolder input) {
    if (!input)
        return PointBufferHolder();
    RefCounterHolder<GPSPointBuffer> out(new GPSPointBuffer);
    out->name = bufferName(input.get());
    size_t f = firstKept(*input);
    if (f == kClipRefused) {
        showMessage(PW_TEXT("Chyba"), clipStartRefusedText(out->name));
        return PointBufferHolder();
    }
    for (auto it = input->begin() + static_cast<std::ptrdiff_t>(f); it != input->end(); ++it)
        out->push_back(*it);
    return out;
}

// ---------------------------------------------------------------- configurable

const ParameterList<ConfClipStartFilter>& ConfClipStartFilter::parameterList() {
    static const ParameterList<ConfClipStartFilter> list{
        {{SkipCountControl, ParameterDeclaration::Type::Unsigned, 0, 300000},
         &ClipStartFilter::skipCount,
         2},
        {{MinRunLengthControl, ParameterDeclaration::Type::Unsigned, 1, 30000},
         &ClipStartFilter::minRunLength,
         1},
        {{MaxDistanceControl, ParameterDeclaration::Type::Float, 0, 2000000},
         &ClipStartFilter::maxDistance,
         0},
        {{InitialLengthControl, ParameterDeclaration::Type::Int, 0, 99999},
         &ClipStartFilter::initialLength,
         3},
    };
    return list;
}

ProcessingFilter<GPSPoint>* ConfClipStartFilter::cloneProcessingFilter() const {
    return new ConfClipStartFilter(*this);
}
