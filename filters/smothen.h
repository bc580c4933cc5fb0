#pragma once

// SmothenFilter: smoothing by merging runs of points that stay close together.

#include "core/text.h"
#include "filters/configurable_filter.h"

// Merges each run of consecutive points that stay closer than `maxDistance` to
// the run's running mean into one point at that mean; the merged point keeps
// every other field of the run's first point. The output is renumbered.
class SmothenFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit SmothenFilter(float maxDistance = 10.0f) : maxDistance(maxDistance) {}

    PointBufferHolder process(PointBufferHolder input) override;

    float maxDistance;
};

class ConfSmothenFilter : public SmothenFilter, public ConfigurableFilter<ConfSmothenFilter> {
  public:
    using SmothenFilter::SmothenFilter;

    const char* className() const override { return "ConfSmothenFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}
    Kind filterKind() const override { return KindProcessing; }
    ProcessingFilter<GPSPoint>* cloneProcessingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Vyhlazení"); }
    int dialogResource() const override { return 136; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfSmothenFilter>& parameterList();

    enum Control { MaxDistanceControl = 1002 };
};
