#pragma once

#include "core/save_gps_segment.h"
#include "core/text.h"
#include "filters/config_interface.h"

// ConfSaveGPSSegmentFilter: core's segment writer (core/save_gps_segment.h)
// made configurable for the chains; here because it needs ConfigInterface.

// The segment writer as a chain filter: passes its input through and writes
// it to `fileName` (or, with `usePathOnly`, under the track's own name into
// the folder of `fileName`).
class ConfSaveGPSSegmentFilter : public SaveGPSSegmentFilter, public ConfigInterface {
  public:
    explicit ConfSaveGPSSegmentFilter(std::string fileName = std::string(), bool usePathOnly = true)
        : SaveGPSSegmentFilter(std::move(fileName), usePathOnly) {}

    Archivable* create() override;
    void destroyObject(Archivable* obj) override;
    void serialize(ExtendedArchive& archive, int version) override;
    const char* className() const override { return "ConfSaveGPSSegmentFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}
    Kind filterKind() const override { return KindProcessing; }
    ProcessingFilter<GPSPoint>* cloneProcessingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Uložení"); }
    void exchangeData(ParameterDialog& dialog, bool toDialog) override;
    int dialogResource() const override { return 146; }

    enum Control {
        FileNameControl = 1045,
        BrowseControl = 1046,
        UsePathOnlyControl = 1047,
        RecomputeControl = 1048
    };
};
