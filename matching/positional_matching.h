#pragma once

#include <cstdint>
#include <vector>

#include "core/buffer.h"
#include "core/cross_info.h"
#include "core/text.h"
#include "filters/configurable_filter.h"
#include "filters/matching_filter.h"

// Positional matching: ties every primary point to the place on the secondary
// track that shows the same spot of the route. For each primary point the
// candidates are the nearest places on the secondary polyline within `gate`
// metres (one per pass of the secondary track near the point, so that an
// out-and-back or a loop offers both legs); a best path through the
// candidates (Viterbi) pays for the distance to each candidate, for going
// against the secondary's direction, for progress along the secondary track
// that differs from the primary's, and, where both tracks carry fix times of
// one ride, for differing times. A primary point may also stay unmatched, at
// the price of a point at the gate: a late start, an early end or a stretch on
// another street is left out instead of being forced onto the other track.
// The secondary track is tried in both directions when `detectReversed` is
// set; the cheaper path wins. Only segments within the gate are ever looked at
// (a grid of gate-sized cells), so the work grows with the length of the
// tracks, not with the product of their lengths.
//
// Each matched primary point becomes one correspondence: the primary point and
// the two ends of the secondary segment it lies against (one point when the
// place is a single point), so a merge can project the point onto the segment.
class PositionalMatchingFilter : public MatchingFilter<GPSPoint> {
  public:
    void match(RefCounterHolder<Buffer<GPSPoint>> primary,
               RefCounterHolder<Buffer<GPSPoint>> secondary,
               RefCounterHolder<Buffer<CrossInfo<GPSPoint>>>& out) override;

    float gate = 25.0f;          // metres: farther places are never tied
    float sigma = 4.0f;          // metres: the usual distance of two fixes of one spot
    float progressScale = 4.0f;  // metres of differing progress costing as much as sigma
    int32_t useTimes = 1;        // fix times as evidence when both tracks have them
    int32_t detectReversed = 1;  // also try the secondary track backwards
};

namespace positional {

struct Parameters {
    double gate = 25.0;
    double sigma = 4.0;
    double progressScale = 4.0;
    bool useTimes = true;
    bool detectReversed = true;
};

// The place on the secondary track tied to one primary point: the segment
// from point `segment` to `segment + 1` (in the secondary's own order) and the
// position `t` (0 to 1) along it; `segment` is -1 for an unmatched point.
struct Place {
    int32_t segment = -1;
    double t = 0.0;
};

struct Result {
    std::vector<Place> places;  // one per primary point
    bool reversed = false;      // the secondary track runs the other way
    double cost = 0.0;          // of the chosen path
    size_t matched = 0;         // primary points with a place
};

// Whether the fix times (second reserved double, seconds) of both tracks are
// set and their spans overlap by at least half of the shorter one.
bool timesOverlap(const Buffer<GPSPoint>& a, const Buffer<GPSPoint>& b);

// The match itself, on tracks of any length (an empty result for fewer than
// two points on either side).
Result matchTracks(const Buffer<GPSPoint>& primary, const Buffer<GPSPoint>& secondary,
                   const Parameters& parameters);

}  // namespace positional

// The positional matching as the user picks and edits it.
class ConfPositionalMatchingFilter : public PositionalMatchingFilter,
                                     public ConfigurableFilter<ConfPositionalMatchingFilter> {
  public:
    // Control ids of the parameter dialog (resource 150).
    enum Control {
        IdGate = 1060,
        IdSigma = 1061,
        IdProgressScale = 1062,
        IdUseTimes = 1063,
        IdDetectReversed = 1064,
    };
    static constexpr int kDialogResource = 150;

    ConfPositionalMatchingFilter() = default;
    ConfPositionalMatchingFilter(const ConfPositionalMatchingFilter&) = default;

    const char* className() const override { return "ConfPositionalMatchingFilter"; }
    bool acceptsVersion(int v) const override { return v == 1; }
    int version() const override { return 1; }
    void abandon() override {}

    Kind filterKind() const override { return KindMatching; }
    MatchingFilter<GPSPoint>* cloneMatchingFilter() const override;
    const char* displayName() const override { return PW_TEXT("Polohové přiřazování"); }
    int dialogResource() const override { return kDialogResource; }
    // Control ids, types, valid ranges, members and archive order.
    static const ParameterList<ConfPositionalMatchingFilter>& parameterList();
};
