#pragma once

#include "core/text.h"
#include "filters/configurable_filter.h"

// Turns the staircase that coarse quantisation makes of a track into ramps:
// each run of equal `north` (and, independently, `east`) values becomes a
// straight ramp along the travelled distance towards the middles of the
// neighbouring runs whose values differ by less than `maxStair`. Larger jumps
// stay. Recomputes the input's distances first and the output's at the end.
class RemoveStairsFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit RemoveStairsFilter(float maxStair = 4.0f) : maxStair(maxStair) {}

    PointBufferHolder process(PointBufferHolder input) override;

    float maxStair;
};

class ConfRemoveStairsFilter : public RemoveStairsFilter,
                               public ConfigurableFilter<ConfRemoveStairsFilter> {
  public:
    using RemoveStairsFilter::RemoveStairsFilter;

    const char* className() const override { return "ConfRemoveStairsFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}
    Kind filterKind() const override { return KindProcessing; }
    ProcessingFilter<GPSPoint>* cloneProcessingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Odstranění schodů"); }
    int dialogResource() const override { return 145; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfRemoveStairsFilter>& parameterList();

    enum Control { MaxStairControl = 1043 };
};
