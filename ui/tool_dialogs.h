#pragma once

// The six tool dialogs of the desktop program, for the code that opens them.
#include "ui/configure_track.h"
#include "ui/filter_select_dialog.h"
#include "ui/list_of_filters_dialog.h"
#include "ui/list_of_tracks.h"
#include "ui/matching_config.h"
#include "ui/track_select_dialog.h"
