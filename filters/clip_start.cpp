#include "filters/clip_start.h"

#include <algorithm>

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
    int64_t s = first;
    for (; s < limit; ++s) {
        if (s == n)
            return static_cast<size_t>(n);
        GPSPoint mean = p[static_cast<size_t>(s)];
        double north = mean.north;
        double east = mean.east;
        double altitude = mean.altitude;
        int64_t j = 1;
        for (int64_t t = s + 1;; ++t) {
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
    for (auto it = input->begin() + static_cast<std::ptrdiff_t>(f); it != input->end(); ++it)
        out->push_back(*it);
    return out;
}

// ---------------------------------------------------------------- configurable

Archivable* ConfClipStartFilter::create() {
    return new ConfClipStartFilter(*this);
}

void ConfClipStartFilter::destroyObject(Archivable* obj) {
    delete obj;
}

void ConfClipStartFilter::serialize(ExtendedArchive& archive, int /*version*/) {
    archive.serializeInt(maxDistance);
    archive.serializeInt(minRunLength);
    archive.serializeInt(skipCount);
    archive.serializeInt(initialLength);
}

ProcessingFilter<GPSPoint>* ConfClipStartFilter::cloneProcessingFilter() const {
    return new ConfClipStartFilter(*this);
}

void ConfClipStartFilter::exchangeData(ParameterDialog& dialog, bool toDialog) {
    if (toDialog) {
        dialog.setInt(SkipCountControl, skipCount);
        dialog.setInt(MinRunLengthControl, minRunLength);
        dialog.setFloat(MaxDistanceControl, maxDistance);
        dialog.setInt(InitialLengthControl, initialLength);
        dialog.refreshControls();
        return;
    }
    if (!dialog.readControls())
        return;
    skipCount = dialog.intValue(SkipCountControl);
    minRunLength = dialog.intValue(MinRunLengthControl);
    maxDistance = dialog.floatValue(MaxDistanceControl);
    initialLength = dialog.intValue(InitialLengthControl);
}
