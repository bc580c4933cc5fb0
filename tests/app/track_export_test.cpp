// Computed tracks saved as GPX from the window: "Uložit výsledek" and the
// track list's "Uložit jako GPX".
#include "app/track_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/application_model.h"
#include "app_fakes.h"
#include "core/grid.h"
#include "core/segment_file.h"
#include "formats/recording_reader.h"

namespace {

using apptest::ScriptedUserInterface;
using apptest::TempDir;

// Fixture for saves made through a model with scripted dialogs. A test queues file names in
// ui.saveAnswers before it calls a save, then checks the written file in the temporary directory
// and the errors collected in ui.messages.
class TrackExportTest : public ::testing::Test {
  protected:
    // A recording along 48.7 N of `count` fixes about 7 m apart, shifted north by `shift` degrees.
    std::string writeGpx(const std::string& name, int count, double shift) {
        std::string text =
            "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\"><trk><trkseg>\n";
        for (int i = 0; i < count; ++i) {
            char line[200];
            // Each fix differs from its neighbour in position, altitude and time, so a lost or
            // swapped point shows up. Fix 29 has altitude 129 and time 08:00:29Z. Seven decimals
            // keep the 1e-5 and 1e-4 degree steps and the small shift intact.
            std::snprintf(line, sizeof line,
                          "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%d</ele>"
                          "<time>2022-02-09T08:%02d:%02dZ</time></trkpt>\n",
                          48.7 + shift + i * 1e-5, 2.2 + i * 1e-4, 100 + i, i / 60, i % 60);
            text += line;
        }
        text += "</trkseg></trk></gpx>\n";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is returned.
        std::ofstream(dir.file(name)) << text;
        return dir.file(name);
    }
    // Ids are handed out in the order of the calls. The tests use the literal ids 1 and 2, so the
    // order in which they add tracks matters.
    TrackRecord& addTrack(const std::string& path) {
        TrackRecord t;
        t.id = model.nextTrackId++;
        t.path = path;
        model.tracks.push_back(t);
        return model.tracks.back();
    }
    // The block refers to tracks 1 and 2, so a test adds both before it computes or saves the
    // result. The filters are clones, which leaves the model's prototypes untouched.
    MergingBlock& addBlock(const std::string& name) {
        MergingBlock b;
        b.id = model.nextBlockId++;
        b.name = name;
        b.primaryTrackId = 1;
        b.secondaryTrackIds = {2};
        b.matchingFilter = model.filterPrototypes.prototypes()[7]->cloneMatchingFilter();
        b.mergingFilter = model.filterPrototypes.prototypes()[8]->cloneMergingFilter();
        model.blocks.push_back(b);
        return model.blocks.back();
    }

    TempDir dir;
    ScriptedUserInterface ui;
    // The model holds a pointer to ui, so ui is declared first and destroyed last.
    ApplicationModel model{&ui};
};

TEST_F(TrackExportTest, MergedTrackAsGpxInItsPrimarysGrid) {
    addTrack(writeGpx("a.gpx", 60, 0));
    // 0.00002 degrees of latitude is a little over 2 m, so the two recordings run close beside
    // each other.
    addTrack(writeGpx("b.gpx", 60, 0.00002));
    MergingBlock& block = addBlock("Stoupání");
    // The upper-case extension checks that GPX is recognised whatever the case of the letters.
    std::string out = dir.file("merged.GPX");
    ui.saveAnswers.push_back(out);
    model.saveBlockResult(block.id);
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    RecordingReadResult read = readRecording(out);
    ASSERT_EQ(read.status, RecordingReadResult::Status::Ok) << read.message;
    ASSERT_EQ(read.recording.tracks.size(), 1u);
    EXPECT_EQ(read.recording.tracks[0].name, "Stoupání");
    EXPECT_EQ(read.recording.grid, 32631);
    PointBufferHolder merged = model.computeMergedTrack(block.id);
    ASSERT_EQ(read.recording.points.size(), merged->size());
    for (size_t i = 0; i < merged->size(); ++i) {
        // The points went through latitude and longitude written as text and back into the grid,
        // so they are compared by distance, within a millimetre, and not for equality.
        EXPECT_LT(std::hypot(read.recording.points[i].east - (*merged)[i].east,
                             read.recording.points[i].north - (*merged)[i].north),
                  1e-3)
            << i;
    }
    // The same result as a segment file, as before.
    ui.saveAnswers.push_back(dir.file("merged.seg"));
    model.saveBlockResult(block.id);
    GPSPointBuffer saved;
    ASSERT_TRUE(readSegmentFile(dir.file("merged.seg"), saved).ok);
    EXPECT_EQ(saved.size(), merged->size());
}

TEST_F(TrackExportTest, ATracksMergingOutputAsGpx) {
    addTrack(writeGpx("ride 1.gpx", 30, 0));
    std::string out = dir.file("ride.gpx");
    // One answer serves one save. The second save of track 1 below finds none left, which stands
    // for a cancelled dialog.
    ui.saveAnswers.push_back(out);
    model.saveTrackAsGpx(1);
    ASSERT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    RecordingReadResult read = readRecording(out);
    ASSERT_TRUE(read.ok()) << read.message;
    // The name comes from the source file "ride 1.gpx", not from the output file "ride.gpx".
    EXPECT_EQ(read.recording.tracks[0].name, "ride 1");
    ASSERT_EQ(read.recording.points.size(), 30u);
    EXPECT_EQ(read.recording.points[29].altitude, 129);
    EXPECT_EQ(read.recording.points[29].time(), 1644393600 + 29);  // 08:00:29Z
    double lat, lon;
    // Going back to degrees checks the position against the numbers writeGpx started from: fix 29
    // lies 29 steps of 1e-5 north and 29 steps of 1e-4 east of the start.
    ASSERT_TRUE(grid::reverse(32631, read.recording.points[29].east,
                              read.recording.points[29].north, lat, lon));
    EXPECT_NEAR(lat, 48.7 + 29e-5, 1e-8);
    EXPECT_NEAR(lon, 2.2 + 29e-4, 1e-8);

    // Cancelled: nothing written; an unknown track: nothing asked.
    model.saveTrackAsGpx(1);
    model.saveTrackAsGpx(42);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(TrackExportTest, AGridThatIsNotKnownIsAnErrorAndNothingIsWritten) {
    // The points of this route carry grid 0, that is none, so they cannot be turned into latitude
    // and longitude.
    GPSPointBuffer plain = apptest::route(20);
    ASSERT_TRUE(writeSegmentFile(dir.file("plain.seg"), plain));
    addTrack(dir.file("plain.seg"));
    std::string out = dir.file("plain.gpx");
    ui.saveAnswers.push_back(out);
    model.saveTrackAsGpx(1);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].text,
              "File \"" + out + "\" save failed: the track's map grid is unknown");
    // A refused save must not leave even an empty file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Both kinds of slash end the directory part. A dot counts as the start of an extension only
// inside the file name and not at its beginning, so "x.y/plain" and ".hidden" keep their whole
// last part.
TEST(TrackExportNames, FileNameWithoutExtension) {
    EXPECT_EQ(trackExportName("/data/ride 1.gpx"), "ride 1");
    EXPECT_EQ(trackExportName("C:\\logs\\day1_A_0.seg"), "day1_A_0");
    EXPECT_EQ(trackExportName("x.y/plain"), "plain");
    EXPECT_EQ(trackExportName("/data/.hidden"), ".hidden");
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves open
    // what follows the space.
    EXPECT_EQ(gpxCreator().rfind("Pathweave ", 0), 0u);
}

}  // namespace
