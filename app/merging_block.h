#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/colorref.h"
#include "core/gps_point.h"
#include "core/ref_counter.h"
#include "filters/matching_filter.h"
#include "filters/merging_filter.h"

// One group of recordings of the same route: a primary track, secondary
// tracks, the filters that match and merge them, and two drawing colours.
struct MergingBlock {
    int32_t id = 0;
    std::string name;
    COLORREF matchColour = kColourWhite;                        // 0: correspondences not drawn
    COLORREF mergedColour = kColourWhite;                       // 0: merged track not drawn
    RefCounterHolder<MatchingFilter<GPSPoint>> matchingFilter;  // none: block not displayed
    RefCounterHolder<MergingFilter<GPSPoint>> mergingFilter;    // none: no merged track
    int32_t primaryTrackId = 0;  // 0 for a new block, -1 after its track was deleted
    std::vector<int32_t> secondaryTrackIds;
};
