#pragma once

#include <string>

#include "core/buffer.h"

// Computed tracks written out, as "Uložit výsledek", the track list and the
// command line's exports do: GPX 1.1 for map tools, or a segment file.

// "Pathweave VERSION", the creator of the GPX files the program writes.
std::string gpxCreator();

// Writes `points` to `path`: GPX 1.1 when the name ends in ".gpx" (any case),
// one track named `name` whose points without a grid are taken to be in
// `grid`; a segment file otherwise. Atomic; false with the reason when nothing
// was written (the target then stays as it was).
bool writeTrackFile(const std::string& path, const Buffer<GPSPoint>& points,
                    const std::string& name, int grid, std::string& reason);

// A track's name in an export: its file's name without the extension.
std::string trackExportName(const std::string& trackPath);
