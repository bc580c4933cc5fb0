/*
 * Thins a track in one pass into a new buffer, comparing each point with the output's last
 * element, and exposes the threshold as a float parameter.
 */
#include "filters/remove_near.h"

PointBufferHolder RemoveNearFilter::process(PointBufferHolder input) {
    if (!input)
        return PointBufferHolder();
    RefCounterHolder<GPSPointBuffer> out(new GPSPointBuffer);
    out->name = bufferName(input.get());
    const double d = minDistance;
    // The empty output admits the first point. With minDistance 10, points at 0, 6, 12 and 20 on a
    // line leave 0 and 12.
    for (const GPSPoint& p : *input) {
        // Measured from the last kept point, so a slow drift still yields points.
        if (out->empty() || planarDistance(out->elements.back(), p) > d)
            out->push_back(p);
    }
    return out;
}

// ---------------------------------------------------------------- configurable

const ParameterList<ConfRemoveNearFilter>& ConfRemoveNearFilter::parameterList() {
    static const ParameterList<ConfRemoveNearFilter> list{
        {{MinDistanceControl, ParameterDeclaration::Type::Float, 0, 10000},
         &RemoveNearFilter::minDistance,
         0},
    };
    return list;
}

ProcessingFilter<GPSPoint>* ConfRemoveNearFilter::cloneProcessingFilter() const {
    return new ConfRemoveNearFilter(*this);
}
