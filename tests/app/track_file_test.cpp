// GPX and TCX recordings as tracks of a project, and one grid per project.
#include "app/track_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/application_model.h"
#include "app_fakes.h"
#include "core/grid.h"
#include "core/messages.h"
#include "core/segment_file.h"

namespace {

using apptest::ScriptedUserInterface;
using apptest::TempDir;

struct Fix {
    double latitude, longitude;
};

// Builds one GPX track with one trkseg for each inner vector. Each fix takes a line of its own and
// three lines come before the first trkseg, which the line numbers in the expected messages depend
// on.
std::string gpxOf(const std::vector<std::vector<Fix>>& segments) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "version=\"1.1\">\n<trk><name>t</name>\n";
    // The counter runs on across segments, so the altitude of a fix equals its position in the
    // whole file.
    int ele = 0;
    for (const auto& segment : segments) {
        text += "<trkseg>\n";
        for (const Fix& f : segment) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%d</ele></trkpt>\n", f.latitude,
                          f.longitude, ele++);
            text += line;
        }
        text += "</trkseg>\n";
    }
    return text + "</trk>\n</gpx>\n";
}

// A ride along 48.7 N from `lon` eastwards, `count` fixes about 7 m apart.
std::vector<Fix> ride(double lon, int count) {
    std::vector<Fix> fixes;
    for (int i = 0; i < count; ++i)
        fixes.push_back({48.7 + i * 1e-5, lon + i * 1e-4});
    return fixes;
}

// Fixture that loads recordings through the model and collects what the message sink receives, as
// "caption: text". Track ids count from 1 in the order of the addTrack calls.
class TrackFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink is shared by the whole program and this one points into the fixture, so
        // TearDown must put the previous one back before the fixture is destroyed.
        previous = setMessageSink([this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + ": " + text);
        });
    }
    void TearDown() override { setMessageSink(previous); }

    std::string write(const std::string& name, const std::string& text) {
        // Binary mode writes the text byte for byte, without translating line ends.
        std::ofstream(dir.file(name), std::ios::binary) << text;
        return dir.file(name);
    }
    TrackRecord& addTrack(const std::string& path) {
        TrackRecord t;
        t.id = model.nextTrackId++;
        t.path = path;
        model.tracks.push_back(t);
        return model.tracks.back();
    }
    // Gives the track's points as the matching chain receives them. The result of findTrack is
    // dereferenced unchecked, so the id must belong to a track in the model.
    PointBufferHolder output(int32_t id) {
        return model.computeTrackOutput(*model.findTrack(id), ChainIndex::Matching);
    }

    TempDir dir;
    ScriptedUserInterface ui;
    ApplicationModel model{&ui};
    MessageSink previous;
    std::vector<std::string> messages;
};

// A GPX track is every point of the file in order, all segments joined.
TEST_F(TrackFileTest, AGpxTrackIsEveryPointOfTheFileInOrder) {
    // Five and three fixes give eight points; point 5 of the output is the first fix of the second
    // segment.
    std::vector<Fix> first = ride(2.2, 5), second = ride(2.3, 3);
    addTrack(write("ride.gpx", gpxOf({first, second})));
    PointBufferHolder out = output(1);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        const GPSPoint& p = (*out)[i];
        const Fix& f = i < 5 ? first[i] : second[i - 5];
        double e, n;
        ASSERT_TRUE(grid::forward(32631, f.latitude, f.longitude, e, n));
        EXPECT_NEAR(p.east, e, 1e-6) << i;
        EXPECT_NEAR(p.north, n, 1e-6) << i;
        // gpxOf numbers the altitudes through the file, so this proves the order of the points
        // independently of their positions.
        EXPECT_EQ(p.altitude, double(i)) << i;
        EXPECT_EQ(p.grid(), 32631) << i;
        // The index does not start again at the second segment.
        EXPECT_EQ(p.index, static_cast<int32_t>(i));
    }
    EXPECT_GT((*out)[7].totalDistance, 0);
    EXPECT_EQ(bufferName(out.get()), "ride.gpx");
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(trackFileGrid(dir.file("ride.gpx")), 32631);
}

// Two recordings of a ride across the 6 E zone boundary lie on each other:
// the second is transferred into the grid of the first track that has one;
// a track without a grid is taken as it stands.
TEST_F(TrackFileTest, TracksAreTransferredIntoTheGridOfTheFirstTrackThatHasOne) {
    GPSPointBuffer plain = apptest::route(4);
    ASSERT_TRUE(writeSegmentFile(dir.file("plain.seg"), plain));
    // The western ride ends at 5.99 + 29 * 1e-4 = 5.9929 E and the eastern one starts at 6.0005 E,
    // so each lies wholly within one zone.
    std::vector<Fix> west = ride(5.99, 30), east = ride(6.0005, 30);
    addTrack(dir.file("plain.seg"));
    addTrack(write("west.gpx", gpxOf({west})));
    addTrack(write("east.gpx", gpxOf({east})));
    // The grid of the file itself stays 32632, whatever grid the project uses.
    EXPECT_EQ(trackFileGrid(dir.file("east.gpx")), 32632);
    // Track 1 has no grid and is passed over, so track 2 decides.
    EXPECT_EQ(model.projectGrid(), 32631);

    PointBufferHolder moved = output(3);
    ASSERT_EQ(moved->size(), east.size());
    for (size_t i = 0; i < east.size(); ++i) {
        double e, n;
        ASSERT_TRUE(grid::forward(32631, east[i].latitude, east[i].longitude, e, n));
        // Transferred points are allowed a millimetre, while points read straight into their own
        // grid are held to 1e-6.
        EXPECT_LT(std::hypot((*moved)[i].east - e, (*moved)[i].north - n), 1e-3) << i;
        EXPECT_EQ((*moved)[i].grid(), 32631);
    }
    // Track 1 must come out exactly as stored, with its grid still 0: there is nothing to convert
    // it from.
    PointBufferHolder same = output(1);
    ASSERT_EQ(same->size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ((*same)[i].east, plain[i].east);
        EXPECT_EQ((*same)[i].grid(), 0);
    }

    // With the western track gone the eastern one keeps its own grid.
    model.deleteTracks({2});
    EXPECT_EQ(model.projectGrid(), 32632);
    // The output has to be computed again, because removing another track changed the grid and
    // with it the coordinates of this one.
    PointBufferHolder own = output(3);
    double e, n;
    ASSERT_TRUE(grid::forward(32632, east[0].latitude, east[0].longitude, e, n));
    EXPECT_NEAR((*own)[0].east, e, 1e-6);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TrackFileTest, BadRecordingsFailWithWhereAndWhyTruncatedOnesWarnOnce) {
    struct Row {
        // The message is the part after the path. It starts with line and column where the reader
        // can point at a place: in lat.gpx the three opening tags take 18 characters, so the
        // faulty trkpt stands at 1:19.
        const char* name;
        std::string text;
        std::string message;
    };
    const std::string good = gpxOf({ride(2.2, 3)});
    const Row rows[] = {
        {"text.gpx", "M DMM\n", "not an XML file"},
        {"lat.gpx", "<gpx><trk><trkseg><trkpt lat=\"95\" lon=\"2\"/></trkseg></trk></gpx>",
         "1:19: latitude 95 is outside ±90"},
        {"kml.tcx", "<kml/>", "1:1: not a GPX or TCX file: the root element is \"kml\""},
    };
    for (const Row& row : rows) {
        std::string path = write(row.name, row.text);
        TrackRecord& track = addTrack(path);
        // The bad tracks of earlier rows stay in the model, so the list is emptied to count only
        // what this load reports.
        messages.clear();
        PointBufferHolder out = output(track.id);
        // A failed load gives an empty buffer, not a null holder.
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->empty()) << row.name;
        ASSERT_EQ(messages.size(), 1u) << row.name;
        // A position is joined to the path by a bare colon, a message without one by a colon and a
        // space. Only the message without a position starts with "n".
        std::string sep = row.message[0] == 'n' ? ": " : ":";
        EXPECT_EQ(messages[0],
                  "Error: File \"" + path + "\" load failed: " + path + sep + row.message);
    }

    // The cut falls just before the last closing trkpt tag, so the third fix is unfinished and two
    // remain. Its line is the seventh and holds 52 characters up to the cut, hence position 7:53
    // in the warning.
    std::string cut = write("cut.gpx", good.substr(0, good.rfind("</trkpt>")));
    TrackRecord& track = addTrack(cut);
    messages.clear();
    EXPECT_EQ(output(track.id)->size(), 2u);
    // Asking a second time gives the same points but must not repeat the warning, as the count
    // below shows.
    EXPECT_EQ(output(track.id)->size(), 2u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Warning: " + cut + ":7:53: the file ends early", 0), 0u)
        << messages[0];
}

// A project stores a recording's path as it stores a segment file's.
TEST_F(TrackFileTest, ProjectsKeepRecordingPaths) {
    addTrack(write("ride.gpx", gpxOf({ride(2.2, 3)})));
    // This recording has no points, so the project's grid can come only from ride.gpx.
    addTrack(write("watch.tcx", "<TrainingCenterDatabase/>"));
    std::string project = dir.file("p.gpr");
    ASSERT_TRUE(model.saveProject(project));
    ScriptedUserInterface ui2;
    // A separate model makes sure that the paths come from the project file and not from the model
    // that saved it.
    ApplicationModel loaded(&ui2);
    ASSERT_TRUE(loaded.loadProject(project));
    ASSERT_EQ(loaded.tracks.size(), 2u);
    EXPECT_EQ(loaded.tracks.front().path, dir.file("ride.gpx"));
    EXPECT_EQ(loaded.tracks.back().path, dir.file("watch.tcx"));
    EXPECT_EQ(loaded.projectGrid(), 32631);
}

}  // namespace
