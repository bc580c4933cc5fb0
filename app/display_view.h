#pragma once

// Kept while code written before the rename still includes it: the view
// transform and the axis modes are in app/view_transform.h.
#include "app/view_transform.h"
