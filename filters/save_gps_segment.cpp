/*
 * Binds the file name and the path-only switch to their dialog controls, at archive positions 0
 * and 1, and clones the configured filter by copy construction.
 */
#include "filters/save_gps_segment.h"

const ParameterList<ConfSaveGPSSegmentFilter>& ConfSaveGPSSegmentFilter::parameterList() {
    static const ParameterList<ConfSaveGPSSegmentFilter> list{
        {{FileNameControl, ParameterDeclaration::Type::Text, 0, 0},
         &SaveGPSSegmentFilter::fileName,
         0},
        {{UsePathOnlyControl, ParameterDeclaration::Type::Check, 0, 0},
         &SaveGPSSegmentFilter::usePathOnly,
         1},
    };
    return list;
}

ProcessingFilter<GPSPoint>* ConfSaveGPSSegmentFilter::cloneProcessingFilter() const {
    return new ConfSaveGPSSegmentFilter(*this);
}
