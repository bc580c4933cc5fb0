#pragma once

#include <cstdint>
#include <vector>

#include "core/buffer.h"
#include "core/match_pair.h"
#include "core/text.h"
#include "core/work_budget.h"
#include "filters/configurable_filter.h"
#include "filters/merging_filter.h"

// Robust merging: every primary point becomes a robust combination (a Huber
// M-estimate around the median) of the places the recordings give for it:
// the primary point itself and, for each secondary track with a
// correspondence, the nearest place on the secondary segments tied to it,
// farther than `gate` metres left out. Altitude is combined the same way after
// each recording's altitude is shifted to a common level (one recording's
// own, by the median of their median differences), so an altimeter with an
// offset moves nothing.
//
// With `passes` of 2 or more the merged line gets a node every few metres
// (where the recordings agree that the way between two primary points is
// longer than the straight line, as a sparse primary cuts a hairpin, the
// nodes follow their path), and every recording, the primary included, is
// projected again onto the first result near the places found before
// (within 10 m of it, or the gate if smaller) and combined with equal weight:
// the result rests on the consensus, and a poor primary gives little more
// than its point order.
//
// A stretch of the primary that no recording supports while one secondary
// covers both of its ends (an outlier of the primary, or a stretch where it
// took another street) is replaced by that secondary's points in between.
// Where the primary starts late or ends early, the secondary that goes on
// farthest continues it, merged in turn with the others that cover it.
//
// Each merged point keeps the primary's grid and fix time (first two reserved
// doubles; the time interpolated for added nodes) and carries its spread, a
// robust standard deviation in metres of the contributing places across the
// track, in the third.
class RobustMergeFilter : public MergingFilter<GPSPoint> {
  public:
    void merge(RefCounterHolder<Buffer<GPSPoint>> primary,
               RefCounterHolder<Buffer<MatchPair<GPSPoint>>> pairs,
               RefCounterHolder<Buffer<GPSPoint>>& out) override;

    float gate = 25.0f;         // metres
    int32_t passes = 2;         // 1: around the primary; more: again around the result
    float huber = 1.5f;         // Huber threshold in robust standard deviations
    int32_t mergeAltitude = 1;  // 0 keeps the primary's altitude

  private:
    BudgetRefusals refused_;  // merge sizes refused by the work budget
};

namespace robust {

struct Parameters {
    double gate = 25.0;
    int passes = 2;
    double huber = 1.5;
    bool mergeAltitude = true;
    bool extendEnds = true;  // continue a late or early primary with the others
};

// What the merge found besides the track: per merged point, how many
// recordings contributed (1: the primary or a bridging secondary alone).
struct Detail {
    std::vector<int32_t> contributors;
};

// The merge itself; `detail` (may be null) is filled alongside.
RefCounterHolder<Buffer<GPSPoint>> mergeTracks(const Buffer<GPSPoint>& primary,
                                               const Buffer<MatchPair<GPSPoint>>* pairs,
                                               const Parameters& parameters, Detail* detail);

// A robust location of 2-D values: the coordinate-wise median refined by a
// Huber M-estimate with scale from the median absolute deviation (at least
// `minScale`). `spread` gets the weighted RMS deviation across `normal`
// (a unit vector; zero length: in every direction).
struct Location {
    double north = 0.0;
    double east = 0.0;
    double spread = 0.0;
};
Location robustLocation(const std::vector<double>& north, const std::vector<double>& east,
                        double huber, double minScale, double normalN, double normalE);
// The median of the values (the mean of the middle two for an even count).
double median(std::vector<double> values);

}  // namespace robust

// The robust merge as the user picks and edits it.
class ConfRobustMergeFilter : public RobustMergeFilter,
                              public ConfigurableFilter<ConfRobustMergeFilter> {
  public:
    // Control ids of the parameter dialog (resource 151).
    enum Control {
        IdGate = 1070,
        IdPasses = 1071,
        IdHuber = 1072,
        IdMergeAltitude = 1073,
    };
    static constexpr int kDialogResource = 151;

    ConfRobustMergeFilter() = default;
    ConfRobustMergeFilter(const ConfRobustMergeFilter&) = default;

    const char* className() const override { return "ConfRobustMergeFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}

    Kind filterKind() const override { return KindMerging; }
    MergingFilter<GPSPoint>* cloneMergingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Robustní slučování"); }
    int dialogResource() const override { return kDialogResource; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfRobustMergeFilter>& parameterList();
};
