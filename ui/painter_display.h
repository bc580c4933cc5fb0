#pragma once

// Kept while code written before the rename still includes it: the painter
// display is in ui/cdc_display_interface.h.
#include "ui/cdc_display_interface.h"
