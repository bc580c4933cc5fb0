#pragma once

// Kept while code written before the split still includes it: the chain and
// its cache entries, each in the file named after it.
#include "filters/displaying_of_processing_filters_list.h"
#include "filters/invalidable_cbuffer_holder.h"
#include "filters/invalidable_gps_point_buffer_holder.h"
#include "filters/processing_filters_list.h"
