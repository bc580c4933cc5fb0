#pragma once

#include <string>

#include "core/load_gps_segment.h"

// Track files as the model takes them: segment files, and GPX/TCX recordings
// (told by their content) whose points, all tracks and segments of the file
// joined in order, make one track.

// The grid (EPSG code, core/grid.h) of the first point of a track file; 0 when
// the file has no point, its first point carries no grid, or it cannot be read.
// Reads no more of the file than that point.
int trackFileGrid(const std::string& path);

// Reads a GPX/TCX file into `points`; not handled when the file is not XML
// (unless its name ends in .gpx/.tcx: then it fails as not XML). A
// recording cut off mid-write is read with a warning, given once per file and
// program run.
TrackFileRead readRecordingTrack(const std::string& path, Buffer<GPSPoint>& points);

// Makes every track loader read GPX/TCX files too (readRecordingTrack).
void installTrackFileReader();
