#include "filters/filter_chain.h"

// The chains of the program are chains of GPS points.
template class ProcessingFiltersList<GPSPoint>;
template class DisplayingOfProcessingFiltersList<GPSPoint>;
