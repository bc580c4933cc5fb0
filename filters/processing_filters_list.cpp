#include "filters/processing_filters_list.h"

// The chains of the program are chains of GPS points.
template class ProcessingFiltersList<GPSPoint>;
