#include "filters/remove_stairs.h"

#include <cmath>
#include <vector>

namespace {

// The treads of one coordinate: runs of points with the same value.
struct Steps {
    std::vector<double> value;  // v: the value shared by the tread's points
    std::vector<double> start;  // a: distance of the tread's first point
    std::vector<double> end;    // b: largest distance among its points
    std::vector<int32_t> of;    // the tread of each point
};

template <class Get>
void buildSteps(const Buffer<GPSPoint>& in, Get get, Steps& steps) {
    const size_t n = in.size();
    steps.of.resize(n);
    size_t i = 0;
    for (const GPSPoint& p : in) {
        double v = get(p);
        // Exact comparison; a NaN differs from everything and starts a tread.
        if (i == 0 || v != steps.value.back()) {
            steps.value.push_back(v);
            steps.start.push_back(p.distance);
            steps.end.push_back(p.distance);
        } else if (p.distance > steps.end.back()) {
            steps.end.back() = p.distance;
        }
        steps.of[i++] = static_cast<int32_t>(steps.value.size() - 1);
    }
}

// The new value of a point at `distance` on tread `sigma`; every comparison
// and anchor uses the treads' own values, never smoothed ones.
double ramp(const Steps& st, size_t sigma, double distance, double z) {
    const std::vector<double>& v = st.value;
    const std::vector<double>& a = st.start;
    const std::vector<double>& b = st.end;
    if (!(b[sigma] != a[sigma]))
        return v[sigma];
    double left = v[sigma];
    double c = a[sigma];
    if (sigma > 0 && std::fabs(v[sigma - 1] - v[sigma]) < z) {
        left = (v[sigma - 1] + v[sigma]) / 2;
        c = (b[sigma - 1] + a[sigma]) / 2;
    }
    double right = v[sigma];
    double e = b[sigma];
    if (sigma + 1 < v.size() && std::fabs(v[sigma + 1] - v[sigma]) < z) {
        right = (v[sigma] + v[sigma + 1]) / 2;
        e = (b[sigma] + a[sigma + 1]) / 2;
    }
    return left + (distance - c) / (e - c) * (right - left);
}

}  // namespace

PointBufferHolder RemoveStairsFilter::process(PointBufferHolder input) {
    if (!input)
        return PointBufferHolder();
    // The ramps run along the travelled distance, which earlier filters may
    // have left stale.
    input->recompute(GPSPointBuffer::RecomputeDistances);
    RefCounterHolder<GPSPointBuffer> out(new GPSPointBuffer);
    out->name = bufferName(input.get());

    Steps north, east;
    buildSteps(
        *input, [](const GPSPoint& p) { return p.north; }, north);
    buildSteps(
        *input, [](const GPSPoint& p) { return p.east; }, east);

    const double z = maxStair;
    size_t i = 0;
    for (const GPSPoint& p : *input) {
        GPSPoint q = p;
        q.north = ramp(north, static_cast<size_t>(north.of[i]), p.distance, z);
        q.east = ramp(east, static_cast<size_t>(east.of[i]), p.distance, z);
        out->push_back(q);
        ++i;
    }
    out->recompute(GPSPointBuffer::RecomputeDistances);
    return out;
}

// ---------------------------------------------------------------- configurable

Archivable* ConfRemoveStairsFilter::create() {
    return new ConfRemoveStairsFilter(*this);
}

void ConfRemoveStairsFilter::destroyObject(Archivable* obj) {
    delete obj;
}

void ConfRemoveStairsFilter::serialize(ExtendedArchive& archive, int /*version*/) {
    archive.serializeInt(maxStair);
}

ProcessingFilter<GPSPoint>* ConfRemoveStairsFilter::cloneProcessingFilter() const {
    return new ConfRemoveStairsFilter(*this);
}

void ConfRemoveStairsFilter::exchangeData(ParameterDialog& dialog, bool toDialog) {
    if (toDialog) {
        dialog.setFloat(MaxStairControl, maxStair);
        dialog.refreshControls();
        return;
    }
    if (dialog.readControls())
        maxStair = dialog.floatValue(MaxStairControl);
}
