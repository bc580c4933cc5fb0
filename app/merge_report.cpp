/*
 * Measures how closely the recordings of a merging block follow its merged track and turns the
 * figures into a table or CSV. The block report asks the model for the merged track, compares the
 * Merging chain output of each track with it, and then adds the length and spread of the merged
 * track itself. The two printing functions only read the finished report.
 */
#include "app/merge_report.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "app/application_model.h"
#include "core/atomic_file.h"
#include "core/segment_file.h"
#include "core/text.h"
#include "matching/polyline_distance.h"

namespace {

// Sorts its own copy, so the caller's order survives and the same vector can be passed again. The
// rank is interpolated between neighbours: for 1, 2, 3, 4 and q 0.5, the position is 1.5 and the
// result 2.5; q 0.95 gives position 2.85 and 3.85.
double percentile(std::vector<double> values, double q) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    double at = q * static_cast<double>(values.size() - 1);
    size_t k = static_cast<size_t>(at);
    double f = at - static_cast<double>(k);
    return k + 1 < values.size() ? values[k] + f * (values[k + 1] - values[k]) : values[k];
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    // Holds 1023 characters and the terminator; vsnprintf cuts longer text.
    char text[1024];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// Text fields of the CSV quoted where they need it.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    // Inner quotes are doubled, so a"b becomes "a""b".
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

RecordingReport recordingReport(const std::string& name, const Buffer<GPSPoint>& recorded,
                                const Buffer<GPSPoint>& compared, const Buffer<GPSPoint>& merged) {
    RecordingReport row;
    row.name = name;
    row.points = recorded.size();
    // With nothing to compare, the row keeps its name and point count, and the share and distances
    // stay 0.
    if (compared.empty() || merged.empty())
        return row;
    PolylineDistance line(merged);
    std::vector<double> distances(compared.size());
    for (size_t k = 0; k < compared.size(); ++k)
        distances[k] = line.distance(compared[k].north, compared[k].east);
    double total = 0.0, matched = 0.0;
    for (size_t k = 1; k < compared.size(); ++k) {
        double step = planarDistance(compared[k - 1], compared[k]);
        // A single infinite or NaN step would spoil both sums, so it counts in neither.
        if (!std::isfinite(step))
            continue;
        total += step;
        // A step counts as matched only when both its ends are within the gate. Steps of 10 and 30
        // m with distances 5, 20 and 40 give 10 of 40 m, a share of 0.25.
        if (distances[k - 1] <= kReportGate && distances[k] <= kReportGate)
            matched += step;
    }
    // Without any length, as with a single point, the first point alone decides between 1 and 0.
    row.matchedShare = total > 0 ? matched / total : (distances[0] <= kReportGate ? 1.0 : 0.0);
    row.median = percentile(distances, 0.5);
    row.p95 = percentile(distances, 0.95);
    return row;
}

void mergedReport(const Buffer<GPSPoint>& merged, MergeReport& report) {
    report.mergedPoints = merged.size();
    report.mergedLength = 0.0;
    std::vector<double> spread;
    for (size_t k = 0; k < merged.size(); ++k) {
        if (k > 0) {
            double step = planarDistance(merged[k - 1], merged[k]);
            if (std::isfinite(step))
                report.mergedLength += step;
        }
        // Taken for the first point too, which has no step before it.
        spread.push_back(merged[k].reserved[2]);
    }
    report.spreadMedian = percentile(spread, 0.5);
    report.spreadP95 = percentile(spread, 0.95);
}

MergeReport blockReport(ApplicationModel& model, int32_t blockId) {
    MergeReport report;
    MergingBlock* block = model.findBlock(blockId);
    if (block == nullptr)
        return report;
    PointBufferHolder merged = model.computeMergedTrack(blockId);
    // Here ok stays false, which tells the caller that there is no merged track.
    if (!merged || merged->empty())
        return report;
    report.ok = true;
    std::vector<int32_t> ids{block->primaryTrackId};
    ids.insert(ids.end(), block->secondaryTrackIds.begin(), block->secondaryTrackIds.end());
    for (int32_t id : ids) {
        TrackRecord* track = model.findTrack(id);
        // An id without a track adds no row, so there can be fewer rows than ids.
        if (track == nullptr)
            continue;
        TrackRecord copy = *track;
        PointBufferHolder loaded = model.loadTrackPoints(copy);  // GPX/TCX too
        const Buffer<GPSPoint>& recorded = *loaded;
        PointBufferHolder compared = model.computeTrackOutput(copy, ChainIndex::Merging);
        // Stands in when the chain gives no output; the recording is then still listed, with zero
        // figures.
        GPSPointBuffer none;
        report.recordings.push_back(recordingReport(pathFileName(copy.path), recorded,
                                                    compared ? *compared : none, *merged));
    }
    mergedReport(*merged, report);
    return report;
}

namespace {

// `text` padded with spaces to `width` characters, counted as UTF-8 code points so that
// Czech headings and file names line up like plain ones.
std::string padded(const std::string& text, size_t width, bool right) {
    // UTF-8 continuation bytes have the top bits 10 and are not counted: "Bodů" is five bytes but
    // four characters, so width 8 adds four spaces. Text already wider than the column is returned
    // whole.
    size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    const std::string fill(characters < width ? width - characters : 0, ' ');
    return right ? fill + text : text + fill;
}

}  // namespace

std::string reportTable(const MergeReport& report) {
    std::string out = padded(text::translate("Záznam"), 52, false) + " " +
                      padded(text::translate("Bodů"), 8, true) + " " +
                      padded(text::translate("Přiřazeno"), 10, true) + " " +
                      padded(text::translate("Medián (m)"), 11, true) + " " +
                      padded("95 % (m)", 11, true) + "\n";
    for (const RecordingReport& r : report.recordings)
        out += padded(r.name, 52, false) + format(" %8zu %9.1f%% %11.2f %11.2f\n", r.points,
                                                  100.0 * r.matchedShare, r.median, r.p95);
    out += text::format("Sloučená trasa: délka %1 m, %2 bodů, rozptyl medián %3 m, 95 % %4 m",
                        {format("%.0f", report.mergedLength), std::to_string(report.mergedPoints),
                         format("%.2f", report.spreadMedian), format("%.2f", report.spreadP95)}) +
           "\n";
    return out;
}

std::string reportCsv(const MergeReport& report) {
    std::string out =
        "kind,name,points,length_m,matched_share,median_m,p95_m,spread_median_m,spread_p95_m\n";
    // Both row kinds fill the same nine columns and leave empty those that do not apply: length
    // and spread for a recording, name, share and distances for the merged track.
    for (const RecordingReport& r : report.recordings)
        out += format("recording,%s,%zu,,%.4f,%.3f,%.3f,,\n", csvField(r.name).c_str(), r.points,
                      r.matchedShare, r.median, r.p95);
    out += format("merged,,%zu,%.1f,,,,%.3f,%.3f\n", report.mergedPoints, report.mergedLength,
                  report.spreadMedian, report.spreadP95);
    return out;
}
