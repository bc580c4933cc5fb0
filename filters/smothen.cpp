/*
 * Merges runs of nearby points in one pass: sum and c accumulate the open run, mean is compared
 * with the next point, and a point too far away closes the run and starts another.
 */
#include "filters/smothen.h"

PointBufferHolder SmothenFilter::process(PointBufferHolder input) {
    if (!input)
        return PointBufferHolder();
    RefCounterHolder<GPSPointBuffer> out(new GPSPointBuffer);
    out->name = bufferName(input.get());
    if (input->empty())
        return out;
    const double r = maxDistance;
    auto it = input->begin();
    GPSPoint mean = *it;  // the run's mean; other fields from its first point
    GPSPoint sum = *it;
    int c = 1;
    for (++it; it != input->end(); ++it) {
        const GPSPoint& p = *it;
        // The mean moves as points join: with maxDistance 10, points at 0, 8 and 13 on a line all
        // merge, since 13 is 9 from the mean 4. At maxDistance 0 not even duplicates merge.
        if (planarDistance(mean, p) < r) {
            ++c;
            sum.north += p.north;
            sum.east += p.east;
            sum.altitude += p.altitude;
            mean = sum;
            double reciprocal = 1.0 / c;
            mean.north = sum.north * reciprocal;
            mean.east = sum.east * reciprocal;
            mean.altitude = sum.altitude * reciprocal;
        } else {
            out->push_back(mean);
            mean = p;
            sum = p;
            c = 1;
        }
    }
    // No later point closes the last run, so it is written here.
    out->push_back(mean);
    out->recompute(GPSPointBuffer::RecomputeIndices);
    return out;
}

// ---------------------------------------------------------------- configurable

const ParameterList<ConfSmothenFilter>& ConfSmothenFilter::parameterList() {
    static const ParameterList<ConfSmothenFilter> list{
        {{MaxDistanceControl, ParameterDeclaration::Type::Float, 0, 100000},
         &SmothenFilter::maxDistance,
         0},
    };
    return list;
}

ProcessingFilter<GPSPoint>* ConfSmothenFilter::cloneProcessingFilter() const {
    return new ConfSmothenFilter(*this);
}
