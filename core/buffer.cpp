/*
 * Rewrites the derived fields of the points from their order in the buffer.
 */
#include "core/buffer.h"

void GPSPointBuffer::recompute(int what) {
    if (what == RecomputeDistances) {
        if (elements.empty()) return;
        auto it = elements.begin();
        it->distance = 0.0;
        double s = 0.0;
        const GPSPoint* previous = &*it;
        for (++it; it != elements.end(); ++it) {
            s += planarDistance(*previous, *it);
            it->distance = s;
            previous = &*it;
        }
        // The sum is complete only after the first pass, so a second pass stores it.
        for (auto& p : elements) p.totalDistance = s;
    } else if (what == RecomputeIndices) {
        int32_t i = 0;
        for (auto& p : elements) p.index = i++;
    }
}
