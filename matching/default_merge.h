#pragma once

#include <cstdint>

#include "core/buffer.h"
#include "core/match_pair.h"
#include "core/text.h"
#include "core/work_budget.h"
#include "filters/configurable_filter.h"
#include "filters/merging_filter.h"

// The default merge: every primary point that the matching tied to secondary
// points moves to a robust weighted mean of its own position and the positions
// the secondary tracks give for it, east (D) and north (S) separately, each
// with its own tolerance around the median; other primary points stay as they
// are. Points of the inputs are paired by their `index` alone.
class DefaultMergeFilter : public MergingFilter<GPSPoint> {
  public:
    void merge(RefCounterHolder<Buffer<GPSPoint>> primary,
               RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs,
               RefCounterHolder<Buffer<GPSPoint>>& out) override;

    float deviationD = 0.0f;
    float dampingD = 7.0f;
    int32_t minTracksD = 6;
    float deviationS = 0.0f;
    float dampingS = 7.0f;
    int32_t minTracksS = 6;

  private:
    BudgetRefusals refused_;  // merge sizes refused by the work budget
};

// The default merge as the user picks and edits it.
class ConfDefaultMergeFilter : public DefaultMergeFilter,
                               public ConfigurableFilter<ConfDefaultMergeFilter> {
  public:
    // Control ids of the parameter dialog (resource 144).
    enum Control {
        IdDeviationD = 1042,
        IdDeviationS = 1043,
        IdDampingD = 1044,
        IdDampingS = 1045,
        IdMinTracksD = 1052,
        IdMinTracksS = 1053,
    };
    static constexpr int kDialogResource = 144;

    ConfDefaultMergeFilter() = default;
    // Same parameters, empty configuration part (no dialog, parent or caches).
    ConfDefaultMergeFilter(const ConfDefaultMergeFilter&) = default;

    const char* className() const override { return "ConfDefaultMergeFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}

    Kind filterKind() const override { return KindMerging; }
    MergingFilter<GPSPoint>* cloneMergingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Standardní slučování"); }
    int dialogResource() const override { return kDialogResource; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfDefaultMergeFilter>& parameterList();
};
