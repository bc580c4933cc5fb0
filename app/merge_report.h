#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/buffer.h"

class ApplicationModel;

// How well a block's merge went: per recording, its points as recorded, the
// share of its length within `kReportGate` of the merged track and its median
// and 95th-percentile distance to the merged track; then the merged track's
// length, points and spread (third reserved double, metres).
struct RecordingReport {
    std::string name;  // the file name
    size_t points = 0;
    double matchedShare = 0.0;  // 0 to 1
    double median = 0.0;
    double p95 = 0.0;
};

struct MergeReport {
    bool ok = false;  // false: the block gives no merged track
    std::vector<RecordingReport> recordings;
    double mergedLength = 0.0;
    size_t mergedPoints = 0;
    double spreadMedian = 0.0;
    double spreadP95 = 0.0;
};

constexpr double kReportGate = 25.0;

// The report of one recording against a merged track: `recorded` as in the
// file, `compared` as the merge used it (after the chain).
RecordingReport recordingReport(const std::string& name, const Buffer<GPSPoint>& recorded,
                                const Buffer<GPSPoint>& compared, const Buffer<GPSPoint>& merged);
// Fills the merged track's part of `report`.
void mergedReport(const Buffer<GPSPoint>& merged, MergeReport& report);

// The block's merged track computed afresh, and its report; the primary first.
MergeReport blockReport(ApplicationModel& model, int32_t blockId);

// The report as a table for people and as CSV (comma-separated, decimal
// point, a header row) for spreadsheets and scripts.
std::string reportTable(const MergeReport& report);
std::string reportCsv(const MergeReport& report);
