#include "filters/remove_near.h"

PointBufferHolder RemoveNearFilter::process(PointBufferHolder input) {
    if (!input)
        return PointBufferHolder();
    RefCounterHolder<GPSPointBuffer> out(new GPSPointBuffer);
    out->name = bufferName(input.get());
    const double d = minDistance;
    for (const GPSPoint& p : *input) {
        // Measured from the last kept point, so a slow drift still yields points.
        if (out->empty() || planarDistance(out->elements.back(), p) > d)
            out->push_back(p);
    }
    return out;
}

// ---------------------------------------------------------------- configurable

Archivable* ConfRemoveNearFilter::create() {
    return new ConfRemoveNearFilter(*this);
}

void ConfRemoveNearFilter::destroyObject(Archivable* obj) {
    delete obj;
}

void ConfRemoveNearFilter::serialize(ExtendedArchive& archive, int /*version*/) {
    archive.serializeInt(minDistance);
}

ProcessingFilter<GPSPoint>* ConfRemoveNearFilter::cloneProcessingFilter() const {
    return new ConfRemoveNearFilter(*this);
}

void ConfRemoveNearFilter::exchangeData(ParameterDialog& dialog, bool toDialog) {
    if (toDialog) {
        dialog.setFloat(MinDistanceControl, minDistance);
        dialog.refreshControls();
        return;
    }
    if (dialog.readControls())
        minDistance = dialog.floatValue(MinDistanceControl);
}
