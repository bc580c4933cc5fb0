#pragma once

#include <cstdint>
#include <string>

#include "core/text.h"
#include "filters/configurable_filter.h"

// Cuts away the stationary start of a recording: skips `skipCount` points and
// the one after them, then looks within the first `initialLength` points for
// the first run of at least `minRunLength` points that all stay closer than
// `maxDistance` to the run's running mean. The output starts with the point
// after that run; the rest of the track is copied unchanged.
class ClipStartFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit ClipStartFilter(float maxDistance = 10.0f, int32_t minRunLength = 5,
                             int32_t skipCount = 4, int32_t initialLength = 50)
        : maxDistance(maxDistance),
          minRunLength(minRunLength),
          skipCount(skipCount),
          initialLength(initialLength) {}

    PointBufferHolder process(PointBufferHolder input) override;

    // Index of the first point kept from `points`; kClipRefused when the
    // search would take more steps than the work budget allows.
    size_t firstKept(const Buffer<GPSPoint>& points) const;

    float maxDistance;
    int32_t minRunLength;
    int32_t skipCount;
    int32_t initialLength;
};

// The search for the first kept point takes at most this many steps per point
// of the work budget's track points (core/work_budget.h) before it is refused.
constexpr uint64_t kClipStepsPerPoint = 16;
constexpr size_t kClipRefused = SIZE_MAX;
// The message of a refused search.
std::string clipStartRefusedText(const std::string& trackName);

class ConfClipStartFilter : public ClipStartFilter, public ConfigurableFilter<ConfClipStartFilter> {
  public:
    using ClipStartFilter::ClipStartFilter;

    // Stored without the prefix the other filters carry; project files rely on it.
    const char* className() const override { return "ClipStartFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}
    Kind filterKind() const override { return KindProcessing; }
    ProcessingFilter<GPSPoint>* cloneProcessingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Oříznutí začátku"); }
    int dialogResource() const override { return 130; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfClipStartFilter>& parameterList();

    enum Control {
        SkipCountControl = 1000,
        MinRunLengthControl = 1001,
        MaxDistanceControl = 1002,
        InitialLengthControl = 1003
    };
};
