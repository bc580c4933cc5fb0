#pragma once

#include "core/text.h"
#include "filters/configurable_filter.h"

// Thins a track: drops every point that is not farther than `minDistance`
// from the last point kept. Kept points are copied unchanged.
class RemoveNearFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit RemoveNearFilter(float minDistance = 10.0f) : minDistance(minDistance) {}

    PointBufferHolder process(PointBufferHolder input) override;

    float minDistance;
};

class ConfRemoveNearFilter : public RemoveNearFilter,
                             public ConfigurableFilter<ConfRemoveNearFilter> {
  public:
    using RemoveNearFilter::RemoveNearFilter;

    const char* className() const override { return "ConfRemoveNearFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}
    Kind filterKind() const override { return KindProcessing; }
    ProcessingFilter<GPSPoint>* cloneProcessingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Odstranění blizkých bodů"); }
    int dialogResource() const override { return 135; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfRemoveNearFilter>& parameterList();

    enum Control { MinDistanceControl = 1011 };
};
