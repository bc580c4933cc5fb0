/*
 * Checks the GPX writer in three ways: its files are read back with our own reader, compared byte
 * for byte, and handed to xmllint and gpsbabel. Most data starts as latitude and longitude, is
 * projected to grid points, written, and turned back into degrees, so the tolerances cover the
 * projection as well as the printed decimals. Each test works in its own temporary folder, made in
 * SetUp and deleted in TearDown. Tests that depend on real recordings or outside programs skip
 * themselves when there are none.
 */
#include "formats/gpx_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/grid.h"
#include "formats/recording_reader.h"

namespace fs = std::filesystem;

namespace {

class GpxWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pw_gpxw_XXXXXX").string();
        // mkdtemp overwrites the X's in place with the name it picked, so it needs a writable copy
        // that ends in a null byte.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir = name.data();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Binary mode keeps the bytes as they are on disk, which the exact comparisons rely on. A file
    // that can't be opened gives an empty string.
    static std::string contents(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    struct Fix {
        double latitude, longitude, elevation, time;
    };
    // Points in the standard grid of the first fix (or none), as the reader gives them.
    static std::deque<GPSPoint> project(const std::vector<Fix>& fixes, bool withGrid = true) {
        std::deque<GPSPoint> points;
        // One grid, chosen from the first fix, serves the whole track, even where later fixes
        // cross into another zone. The list must therefore hold at least one fix.
        int epsg = grid::standardGrid(fixes[0].latitude, fixes[0].longitude);
        for (const Fix& f : fixes) {
            GPSPoint p;
            double e, n;
            // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used
            // in a function that returns one. Note that forward gives east first while setUtm
            // below takes north first.
            EXPECT_TRUE(grid::forward(epsg, f.latitude, f.longitude, e, n));
            p.setUtm(n, e, f.elevation);
            p.setTime(f.time);
            if (withGrid)
                p.setGrid(epsg);
            points.push_back(p);
        }
        return points;
    }
    // Random fixes along a path from (lat, lon), with elevations in millimetres
    // and times in milliseconds, some without time.
    static std::vector<Fix> randomPath(double lat, double lon, int count, unsigned seed) {
        // The caller's seed fixes the sequence, so a failing path comes back on the next run.
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> step(-2e-4, 2e-4);
        // Drawing whole millimetres and dividing by 1000 gives the double nearest to a
        // three-decimal number. The writer prints three decimals, so such an elevation survives
        // the text unchanged and can be compared with ==.
        std::uniform_int_distribution<int> mm(-500000, 3000000), ms(0, 999);
        std::vector<Fix> fixes;
        for (int i = 0; i < count; ++i) {
            lat += step(random);
            lon += step(random);
            double t = (1644395453.0 + i) + ms(random) / 1000.0;
            // Time 0 means no time: the points 3, 10, 17 and so on get none, which mixes timed and
            // untimed points in one track.
            fixes.push_back({lat, lon, mm(random) / 1000.0, i % 7 == 3 ? 0.0 : t});
        }
        return fixes;
    }

    fs::path dir;
};

// Written and read back: lat/lon within 1e-8 degrees, the same elevation and
// time; in a zone, across a zone boundary, south of the equator, at 85 N.
TEST_F(GpxWriter, RoundTripsThroughTheReader) {
    struct Start {
        const char* where;
        double lat, lon;
    };
    // The paths drift by at most 0.0002 degrees a step, so 5.999 can pass 6 E and 179.999 can pass
    // 180 after five full steps or more.
    const Start starts[] = {{"Saclay", 48.7, 2.2},      {"zone boundary at 6 E", 48.7, 5.999},
                            {"south", -33.9, 18.4},     {"85 N", 85.0, 10.0},
                            {"equator", 0.0001, -78.5}, {"date line", -16.0, 179.999}};
    unsigned seed = 1;
    for (const Start& s : starts) {
        SCOPED_TRACE(s.where);
        std::vector<Fix> fixes = randomPath(s.lat, s.lon, 300, seed++);
        std::deque<GPSPoint> points = project(fixes);
        GpxTrackOptions options;
        options.creator = "Pathweave 0.1.0";
        options.trackName = s.where;
        std::string error;
        std::string out = path("round.gpx");
        ASSERT_TRUE(writeGpxTrack(out, points, options, error)) << error;
        RecordingReadResult r = readRecording(out);
        ASSERT_EQ(r.status, RecordingReadResult::Status::Ok) << r.message;
        ASSERT_EQ(r.recording.tracks.size(), 1u);
        EXPECT_EQ(r.recording.tracks[0].name, s.where);
        EXPECT_EQ(r.recording.grid, points[0].grid());
        ASSERT_EQ(r.recording.points.size(), fixes.size());
        for (size_t i = 0; i < fixes.size(); ++i) {
            const GPSPoint& p = r.recording.points[i];
            double lat, lon;
            ASSERT_TRUE(grid::reverse(p.grid(), p.east, p.north, lat, lon));
            // 1e-8 degrees of latitude is about a millimetre on the ground; the file carries nine
            // decimals, ten times finer.
            ASSERT_NEAR(lat, fixes[i].latitude, 1e-8) << i;
            // randomPath doesn't wrap at the date line, so a fix at 180.001 may be read back as
            // -179.999. The plain difference is then -360, and remainder brings it to 0.
            ASSERT_NEAR(std::remainder(lon - fixes[i].longitude, 360.0), 0.0, 1e-8) << i;
            ASSERT_EQ(p.altitude, fixes[i].elevation) << i;
            ASSERT_EQ(p.time(), fixes[i].time) << i;
        }
    }
}

TEST_F(GpxWriter, WritesTheDocumentAsMapToolsExpectIt) {
    // The second fix has time 0 and must come out without a time element. The coordinates go
    // through the grid and back before printing, so the expected text also demands that they still
    // round to the same nine decimals.
    std::deque<GPSPoint> points =
        project({{48.703867, 2.228932, 52, 1644395453}, {48.703858, 2.228808, 52.25, 0}});
    GpxTrackOptions options;
    options.creator = "Pathweave 0.1.0";
    options.trackName = "Ride <to> \"work\" & back";
    // The half second must appear as .500, while the whole-second time of the first point is
    // printed without a fraction.
    options.metadataTime = 1644400000.5;
    std::string error;
    ASSERT_TRUE(writeGpxTrack(path("a.gpx"), points, options, error)) << error;
    EXPECT_EQ(contents(path("a.gpx")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<gpx version=\"1.1\" creator=\"Pathweave 0.1.0\" "
              "xmlns=\"http://www.topografix.com/GPX/1/1\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
              "http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
              "  <metadata>\n    <time>2022-02-09T09:46:40.500Z</time>\n  </metadata>\n"
              "  <trk>\n    <name>Ride &lt;to&gt; &quot;work&quot; &amp; back</name>\n"
              "    <trkseg>\n"
              "      <trkpt lat=\"48.703867000\" lon=\"2.228932000\"><ele>52.000</ele>"
              "<time>2022-02-09T08:30:53Z</time></trkpt>\n"
              "      <trkpt lat=\"48.703858000\" lon=\"2.228808000\"><ele>52.250</ele></trkpt>\n"
              "    </trkseg>\n  </trk>\n</gpx>\n");
}

TEST_F(GpxWriter, NamesBecomeValidXmlText) {
    struct Row {
        std::string in, out;
    };
    // Characters XML 1.0 forbids, such as \x07, are dropped, while tab and newline stay. Each byte
    // that isn't part of valid UTF-8 becomes one U+FFFD (EF BF BD): the surrogate ED A0 80 gives
    // three, the cut C3 one, and the letter after a stray E8 is kept. The expected Latin-2 text is
    // split in two literals because "\xBDa" would be read as one longer hex escape.
    const Row rows[] = {
        {"Vélo du matin", "Vélo du matin"},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
        {"bell\x07tab\tnl\n", "belltab\tnl\n"},
        {"Latin-2 \xE8\x61ra",
         "Latin-2 \xEF\xBF\xBD"
         "ara"},
        {"cut \xC3", "cut \xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"emoji \xF0\x9F\x9A\xB4", "emoji \xF0\x9F\x9A\xB4"},
        {"", ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(xmlEscaped(r.in), r.out) << r.in;
}

TEST_F(GpxWriter, WithoutAGridOrATargetNothingIsWritten) {
    // The points have coordinates but no grid number, and the options name no fallback yet, so the
    // writer can't get back to degrees and must refuse before it creates the file.
    std::deque<GPSPoint> points = project({{48.7, 2.2, 1, 0}, {48.71, 2.21, 2, 0}}, false);
    GpxTrackOptions options;
    std::string error;
    EXPECT_FALSE(writeGpxTrack(path("none.gpx"), points, options, error));
    EXPECT_EQ(error, "the track's map grid is unknown");
    EXPECT_FALSE(fs::exists(path("none.gpx")));

    // A named grid for points that carry none.
    options.fallbackGrid = 32631;
    ASSERT_TRUE(writeGpxTrack(path("zone.gpx"), points, options, error)) << error;
    RecordingReadResult r = readRecording(path("zone.gpx"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.recording.grid, 32631);
    // The northing agrees only because 32631 is also the grid project() used: longitude 2.2 lies
    // in UTM zone 31, north of the equator.
    EXPECT_NEAR(r.recording.points[0].north, points[0].north, 1e-3);

    // A folder that does not exist: an error, and an earlier file stays whole.
    EXPECT_FALSE(writeGpxTrack(path("missing/x.gpx"), points, options, error));
    EXPECT_FALSE(error.empty());
    // Root isn't held back by permission bits, so the write below would succeed and prove nothing.
    if (::geteuid() != 0) {
        std::string before = contents(path("zone.gpx"));
        ::chmod(dir.c_str(), 0500);
        // Mode 0500 forbids new or renamed entries in the folder, yet zone.gpx itself stays
        // writable. The failure expected here thus rules out a writer that simply overwrites the
        // old file in place. EXPECT lets the test go on to restore the mode, without which
        // TearDown couldn't delete the folder.
        EXPECT_FALSE(writeGpxTrack(path("zone.gpx"), points, options, error));
        ::chmod(dir.c_str(), 0700);
        EXPECT_EQ(contents(path("zone.gpx")), before);
    }
    // The ending is matched without regard to case, and the dot is required: a bare "gpx" is no
    // GPX name.
    EXPECT_TRUE(isGpxOutputName("a.gpx"));
    EXPECT_TRUE(isGpxOutputName("/x/A.GpX"));
    EXPECT_FALSE(isGpxOutputName("a.seg"));
    EXPECT_FALSE(isGpxOutputName("gpx"));
}

// Real recordings read, written and read again: the same latitude/longitude
// within 1e-8 degrees, the same time, the elevation to the millimetre; and a
// second write of what was read back gives the same bytes as the first.
TEST_F(GpxWriter, RealRecordingsRoundTrip) {
    const fs::path originals = fs::path(PATHWEAVE_SHARED_DATA) / "originals";
    // Only a missing folder skips the test; if the folder is there but one of the files isn't
    // readable, the test fails.
    if (!fs::exists(originals))
        GTEST_SKIP() << "no real recordings at " << originals;
    for (const char* file : {"routage/Guichet_asc_orux.gpx", "routage/activity_8479892555.gpx",
                             "routage/Corbeville_asc_suunto.gpx", "gpxpy/cerknicko-jezero.gpx",
                             "average-tracks/test10a.gpx"}) {
        SCOPED_TRACE(file);
        RecordingReadResult first = readRecording((originals / file).string());
        ASSERT_TRUE(first.ok()) << first.message;
        std::deque<GPSPoint> points;
        // The writer takes a deque, so the points are handed over from the recording. After this,
        // only the grid of first is used.
        first.recording.points.moveFront(first.recording.points.size(), points);
        GpxTrackOptions options;
        options.creator = "Pathweave 0.1.0";
        options.trackName = "round trip";
        // A fixed time, the same for both writes, so that the metadata can't make the two files
        // differ.
        options.metadataTime = 1644400000;
        std::string error;
        ASSERT_TRUE(writeGpxTrack(path("once.gpx"), points, options, error)) << error;
        RecordingReadResult again = readRecording(path("once.gpx"));
        ASSERT_TRUE(again.ok()) << again.message;
        ASSERT_EQ(again.recording.points.size(), points.size());
        EXPECT_EQ(again.recording.grid, first.recording.grid);
        for (size_t i = 0; i < points.size(); ++i) {
            const GPSPoint &p = points[i], &q = again.recording.points[i];
            double lat1, lon1, lat2, lon2;
            ASSERT_TRUE(grid::reverse(p.grid(), p.east, p.north, lat1, lon1));
            ASSERT_TRUE(grid::reverse(q.grid(), q.east, q.north, lat2, lon2));
            ASSERT_NEAR(lat2, lat1, 1e-8) << i;
            ASSERT_NEAR(lon2, lon1, 1e-8) << i;
            // Real elevations may have more than three decimals, so half a millimetre of rounding
            // is allowed here, unlike in the test with random paths.
            ASSERT_NEAR(q.altitude, p.altitude, 0.0005) << i;
            ASSERT_EQ(q.time(), p.time()) << i;
        }
        std::deque<GPSPoint> back;
        again.recording.points.moveFront(again.recording.points.size(), back);
        ASSERT_TRUE(writeGpxTrack(path("twice.gpx"), back, options, error)) << error;
        // Stricter than the tolerances above: once rounded to the file's decimals, the values must
        // print to the same digits again, so repeated saving doesn't make a track drift.
        EXPECT_EQ(contents(path("twice.gpx")), contents(path("once.gpx")));
    }
}

// Asks the shell whether the command can be found. The name is pasted into the command line as it
// is, so it must be a plain word.
bool haveTool(const char* tool) {
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Other programs read what we write: xmllint finds it well-formed, gpsbabel
// converts it to CSV with the same points.
TEST_F(GpxWriter, OtherToolsReadOurGpx) {
    std::vector<Fix> fixes = randomPath(48.7, 2.2, 200, 77);
    std::deque<GPSPoint> points = project(fixes);
    GpxTrackOptions options;
    options.creator = "Pathweave 0.1.0";
    options.trackName = "Vélo & co";
    std::string error;
    std::string out = path("interop.gpx");
    ASSERT_TRUE(writeGpxTrack(out, points, options, error)) << error;

    // Tells a test that checked something from one that had no tool at all; with one of the two
    // installed the test still counts.
    bool ran = false;
    if (haveTool("xmllint")) {
        ran = true;
        EXPECT_EQ(std::system(("xmllint --noout '" + out + "'").c_str()), 0);
    } else {
        std::printf("xmllint not installed: well-formedness not checked\n");
    }
    if (haveTool("gpsbabel")) {
        ran = true;
        std::string csv = path("interop.csv");
        // -t makes gpsbabel convert tracks; without it, it handles waypoints, and this file has
        // none.
        ASSERT_EQ(
            std::system(("gpsbabel -t -i gpx -f '" + out + "' -o unicsv -F '" + csv + "'").c_str()),
            0);
        std::ifstream in(csv);
        std::string line;
        std::getline(in, line);
        // The rows below are split by position, so the order of the first four columns is checked
        // first.
        EXPECT_EQ(line.rfind("No,Latitude,Longitude,Altitude", 0), 0u) << line;
        size_t i = 0;
        while (std::getline(in, line)) {
            // Stops at a surplus row before it would index past the fixes; too few rows are caught
            // by the count after the loop.
            ASSERT_LT(i, fixes.size());
            std::stringstream fields(line);
            std::string no, lat, lon, alt;
            std::getline(fields, no, ',');
            std::getline(fields, lat, ',');
            std::getline(fields, lon, ',');
            std::getline(fields, alt, ',');
            EXPECT_NEAR(std::stod(lat), fixes[i].latitude, 1e-6) << i;
            EXPECT_NEAR(std::stod(lon), fixes[i].longitude, 1e-6) << i;
            // Rounding to one decimal is off by up to 0.05, and the extra 0.001 leaves room for
            // floating-point error.
            EXPECT_NEAR(std::stod(alt), fixes[i].elevation, 0.051) << i;  // one decimal
            ++i;
        }
        EXPECT_EQ(i, fixes.size());
    } else {
        std::printf("gpsbabel not installed: not compared\n");
    }
    if (!ran)
        GTEST_SKIP() << "neither xmllint nor gpsbabel is installed";
}

}  // namespace
