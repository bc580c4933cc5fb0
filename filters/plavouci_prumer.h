#pragma once

// PlavouciPrumerFilter ("plovoucí průměr"): the moving average of a track.

#include "core/text.h"
#include "filters/configurable_filter.h"

// Replaces every point's coordinates by the mean of the points up to
// `halfWindow` positions before and after it (fewer near the ends of the
// track). Keeps the number and order of the points and every other field.
class PlavouciPrumerFilter : public ProcessingFilter<GPSPoint> {
  public:
    explicit PlavouciPrumerFilter(int32_t halfWindow = 10) : halfWindow(halfWindow) {}

    PointBufferHolder process(PointBufferHolder input) override;

    int32_t halfWindow;
};

// Windows up to this half width are summed afresh for every point, in the
// order own point, forward, backward; wider ones use running window sums,
// whose cost does not grow with the window.
constexpr int32_t kDirectMovingAverageLimit = 16;

class ConfPlavouciPrumerFilter : public PlavouciPrumerFilter,
                                 public ConfigurableFilter<ConfPlavouciPrumerFilter> {
  public:
    using PlavouciPrumerFilter::PlavouciPrumerFilter;

    const char* className() const override { return "ConfPlavouciPrumerFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}
    Kind filterKind() const override { return KindProcessing; }
    ProcessingFilter<GPSPoint>* cloneProcessingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Plovoucí průmer"); }
    int dialogResource() const override { return 134; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfPlavouciPrumerFilter>& parameterList();

    enum Control { HalfWindowControl = 1010 };
};
