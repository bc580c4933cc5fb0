#include "app/merge_report.h"

#include <gtest/gtest.h>

namespace {

GPSPointBuffer line(double east, double from, double to, double step) {
    GPSPointBuffer b;
    for (double n = from; n <= to; n += step) {
        GPSPoint p;
        p.setUtm(n, east, 0.0);
        b.push_back(p);
    }
    return b;
}

// A recording 3 m beside the merged track that leaves it for about 100 m,
// 60 m away: of its 1104 m, the 900 m near the track count as matched; median
// 3 m; the far stretch makes the 95th percentile.
TEST(MergeReport, RowsAndCsv) {
    GPSPointBuffer merged = line(0, 0, 1000, 5);
    for (GPSPoint& p : merged)
        p.reserved[2] = p.north < 500 ? 1.0 : 3.0;
    GPSPointBuffer recording = line(3, 0, 1000, 5);
    for (GPSPoint& p : recording)
        if (p.north > 450 && p.north < 550)
            p.east = 60;
    GPSPointBuffer recorded = line(3, 0, 1000, 1);
    MergeReport report;
    report.ok = true;
    report.recordings.push_back(recordingReport("a,b.seg", recorded, recording, merged));
    mergedReport(merged, report);
    const RecordingReport& r = report.recordings[0];
    EXPECT_EQ(r.points, recorded.size());
    EXPECT_NEAR(r.matchedShare, 0.815, 0.001);
    EXPECT_NEAR(r.median, 3.0, 1e-9);
    EXPECT_NEAR(r.p95, 60.0, 1e-9);
    EXPECT_NEAR(report.mergedLength, 1000.0, 1e-9);
    EXPECT_EQ(report.mergedPoints, merged.size());
    EXPECT_EQ(report.spreadMedian, 3.0);
    EXPECT_EQ(report.spreadP95, 3.0);
    EXPECT_EQ(
        reportCsv(report),
        "kind,name,points,length_m,matched_share,median_m,p95_m,spread_median_m,spread_p95_m\n"
        "recording,\"a,b.seg\",1001,,0.8149,3.000,60.000,,\n"
        "merged,,201,1000.0,,,,3.000,3.000\n");
    EXPECT_NE(reportTable(report).find("a,b.seg"), std::string::npos);
}

}  // namespace
