#include "filters/save_gps_segment.h"

Archivable* ConfSaveGPSSegmentFilter::create() {
    return new ConfSaveGPSSegmentFilter(*this);
}

void ConfSaveGPSSegmentFilter::destroyObject(Archivable* obj) {
    delete obj;
}

void ConfSaveGPSSegmentFilter::serialize(ExtendedArchive& archive, int /*version*/) {
    serializeString(archive, fileName);
    archive.serializeByte(usePathOnly);
}

ProcessingFilter<GPSPoint>* ConfSaveGPSSegmentFilter::cloneProcessingFilter() const {
    return new ConfSaveGPSSegmentFilter(*this);
}

void ConfSaveGPSSegmentFilter::exchangeData(ParameterDialog& dialog, bool toDialog) {
    if (toDialog) {
        dialog.setText(FileNameControl, fileName);
        dialog.setCheck(UsePathOnlyControl, usePathOnly);
        dialog.refreshControls();
        return;
    }
    if (!dialog.readControls())
        return;
    fileName = dialog.textValue(FileNameControl);
    usePathOnly = dialog.checkValue(UsePathOnlyControl);
}
