#include "core/buffer.h"

void GPSPointBuffer::recompute(int what) {
    if (what == RecomputeDistances) {
        if (elements.empty())
            return;
        elements.front().distance = 0.0;
        double s = 0.0;
        for (size_t i = 1; i < elements.size(); ++i) {
            s += planarDistance(elements[i - 1], elements[i]);
            elements[i].distance = s;
        }
        for (auto& p : elements)
            p.totalDistance = s;
    } else if (what == RecomputeIndices) {
        int32_t i = 0;
        for (auto& p : elements)
            p.index = i++;
    }
}
