#pragma once

#include "core/text.h"
#include "filters/config_interface.h"

// Thins a track: drops every point that is not farther than `minDistance`
// from the last point kept. Kept points are copied unchanged.
class RemoveNearFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit RemoveNearFilter(float minDistance = 10.0f) : minDistance(minDistance) {}

    PointBufferHolder process(PointBufferHolder input) override;

    float minDistance;
};

class ConfRemoveNearFilter : public RemoveNearFilter, public ConfigInterface {
  public:
    using RemoveNearFilter::RemoveNearFilter;

    Archivable* create() override;
    void destroyObject(Archivable* obj) override;
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "ConfRemoveNearFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}
    Kind filterKind() const override { return KindProcessing; }
    ProcessingFilter<GPSPoint>* cloneProcessingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Odstranění blizkých bodů"); }
    void exchangeData(ParameterDialog& dialog, bool toDialog) override;
    int dialogResource() const override { return 135; }

    enum Control { MinDistanceControl = 1011 };
};
