#pragma once

#include <cstddef>

#include "core/text.h"
#include "filters/configurable_filter.h"

// Densifies a track: inserts interpolated points into every gap longer than
// `step`, so that consecutive output points are at most `step` apart in the
// plane. Every input point is kept; the output is renumbered. An input without
// points gives no buffer at all (an empty holder).
class SubdivideFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit SubdivideFilter(float step = 10.0f) : step(step) {}

    PointBufferHolder process(PointBufferHolder input) override;

    float step;
};

// The most points subdividing `input` with `step` can give, found before any is
// made; an output above the work budget's track points (core/work_budget.h) is
// refused like a failed allocation.
size_t subdividedPointBound(const Buffer<GPSPoint>& input, float step);

// The message shown when subdivision runs out of memory.
std::string subdivideOutOfMemoryText(const std::string& trackName, float step);

class ConfSubdivideFilter : public SubdivideFilter, public ConfigurableFilter<ConfSubdivideFilter> {
  public:
    using SubdivideFilter::SubdivideFilter;

    const char* className() const override { return "ConfSubdivideFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}
    Kind filterKind() const override { return KindProcessing; }
    ProcessingFilter<GPSPoint>* cloneProcessingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Zjemňování"); }
    int dialogResource() const override { return 137; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfSubdivideFilter>& parameterList();

    enum Control { StepControl = 1009 };
};
