#pragma once

#include <string>

// Track files as the model takes them.

// The grid (EPSG code, core/grid.h) of the first point of a track file; 0 when
// the file has no point, its first point carries no grid, or it cannot be read.
// Reads no more of the file than that point.
int trackFileGrid(const std::string& path);
