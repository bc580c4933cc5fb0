#pragma once

// Kept while code written before the move still includes it: DisplayInterface
// now lives in filters/display_interface.h, the window side in
// app/window_display_interface.h.
#include "app/window_display_interface.h"
