#pragma once

#include "core/save_gps_segment.h"
#include "core/text.h"
#include "filters/configurable_filter.h"

// ConfSaveGPSSegmentFilter: core's segment writer (core/save_gps_segment.h)
// made configurable for the chains; here because it needs ConfigInterface.

// The segment writer as a chain filter: passes its input through and writes
// it to `fileName` (or, with `usePathOnly`, under the track's own name into
// the folder of `fileName`).
class ConfSaveGPSSegmentFilter : public SaveGPSSegmentFilter,
                                 public ConfigurableFilter<ConfSaveGPSSegmentFilter> {
  public:
    explicit ConfSaveGPSSegmentFilter(std::string fileName = std::string(), bool usePathOnly = true)
        : SaveGPSSegmentFilter(std::move(fileName), usePathOnly) {}

    const char* className() const override { return "ConfSaveGPSSegmentFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}
    Kind filterKind() const override { return KindProcessing; }
    ProcessingFilter<GPSPoint>* cloneProcessingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Uložení"); }
    int dialogResource() const override { return 146; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfSaveGPSSegmentFilter>& parameterList();

    enum Control {
        FileNameControl = 1045,
        BrowseControl = 1046,
        UsePathOnlyControl = 1047,
        RecomputeControl = 1048
    };
};
