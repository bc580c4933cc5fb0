/*
 * Feeds GPX and TCX documents to the recording reader and checks the status, message, tracks,
 * segment sizes and points it returns. Documents are put together by gpx, tcx and trkpt and read
 * from memory through readText, while the last two tests read files from disk. Points come back as
 * grid coordinates in one flat list for the whole recording, and each track holds only a name and
 * the sizes of its segments, so both have to agree. To compare with the degrees in the input,
 * pointsOf reverses the projection. The tests share no state and can run in any order.
 */
#include "formats/recording_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "core/grid.h"
#include "formats/xml_values.h"

namespace fs = std::filesystem;

namespace {

// A point turned back into degrees, with its time in seconds since 1970 UTC. Elevation and time
// are 0 where the file gave none, so a missing value looks the same as a real 0.
struct LatLon {
    double latitude, longitude, elevation, time;
};

// Undoes the projection: grid::reverse takes each point's east and north and fills in latitude and
// longitude, while altitude and time are taken over unchanged. Every point must carry the
// recording's grid, because that one grid is used to reverse them all.
std::vector<LatLon> pointsOf(const Recording& r) {
    std::vector<LatLon> out;
    for (size_t i = 0; i < r.points.size(); ++i) {
        const GPSPoint& p = r.points[i];
        LatLon q{0, 0, p.altitude, p.time()};
        // These have to be EXPECT checks: an ASSERT returns without a value and compiles only in a
        // function returning void. A bad point is reported and the loop goes on.
        EXPECT_EQ(p.grid(), r.grid);
        EXPECT_EQ(p.kind, GPSPoint::KindUtm);
        EXPECT_TRUE(grid::reverse(r.grid, p.east, p.north, q.latitude, q.longitude));
        out.push_back(q);
    }
    return out;
}

// The name only labels messages, and the expected messages below start with it. TCX text is read
// under this name too, so the format has to come from the content.
RecordingReadResult readText(const std::string& text, const RecordingReadOptions& options = {}) {
    return readRecordingFromMemory(text.data(), text.size(), "mem.gpx", options);
}

std::string gpx(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "version=\"1.1\" creator=\"test\">\n" +
           body + "\n</gpx>\n";
}

std::string tcx(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<TrainingCenterDatabase "
           "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n" +
           body + "\n</TrainingCenterDatabase>\n";
}

// The inner text is inserted unescaped so that it can hold child elements. Even when it is empty,
// a separate closing tag is written.
std::string trkpt(double lat, double lon, const std::string& inner = "") {
    std::ostringstream out;
    // The default of 6 significant digits would write 45.00001 as 45. With 12, the steps of 1e-5
    // degrees in the projection test survive.
    out.precision(12);
    out << "<trkpt lat=\"" << lat << "\" lon=\"" << lon << "\">" << inner << "</trkpt>";
    return out.str();
}

// Surrounds the tracks with data that must not leak into them: the name and time of the metadata,
// a waypoint, an ele inside extensions and a route. None of it may change a name, an elevation or
// the number of points.
TEST(RecordingReader, TracksSegmentsNamesElevationsAndTimes) {
    RecordingReadResult r = readText(
        gpx("<metadata><name>not a track</name><time>2000-01-01T00:00:00Z</time></metadata>"
            "<wpt lat=\"10\" lon=\"10\"><name>a waypoint</name></wpt>"
            "<trk><name>29/11/2019 Ride</name><trkseg>" +
            trkpt(48.7, 2.2, "<ele>52.5</ele><time>2022-02-09T08:30:53Z</time>") +
            trkpt(48.701, 2.201, "<time>2022-02-09T08:30:54.250Z</time>") + "</trkseg><trkseg>" +
            trkpt(48.702, 2.202, "<ele>-3</ele><extensions><ele>999</ele></extensions>") +
            "</trkseg><trkseg/></trk><trk><trkseg>" + trkpt(48.703, 2.203) + "</trkseg></trk>" +
            "<rte><name>ignored: the file has tracks</name><rtept lat=\"1\" lon=\"1\"/></rte>"));
    ASSERT_EQ(r.status, RecordingReadResult::Status::Ok) << r.message;
    const Recording& rec = r.recording;
    EXPECT_EQ(rec.format, Recording::Format::Gpx);
    EXPECT_EQ(rec.version, "1.1");
    // Longitude 2.2 lies in UTM zone 31, since (2.2 + 180) / 6 is about 30.4 and zones count from
    // 1. The grid code is 32600 plus the zone in the north and 32700 plus the zone in the south.
    EXPECT_EQ(rec.grid, 32631);
    ASSERT_EQ(rec.tracks.size(), 2u);
    EXPECT_EQ(rec.tracks[0].name, "29/11/2019 Ride");
    // The empty trkseg keeps an entry of 0. The sizes add up to 3, so the next track's points
    // start at index 3 of the flat list.
    EXPECT_EQ(rec.tracks[0].segmentSizes, (std::vector<size_t>{2, 1, 0}));
    EXPECT_EQ(rec.tracks[1].name, "");
    EXPECT_EQ(rec.tracks[1].segmentSizes, (std::vector<size_t>{1}));
    std::vector<LatLon> p = pointsOf(rec);
    ASSERT_EQ(p.size(), 4u);
    // The columns are latitude, longitude, elevation and time. The third point must keep -3
    // despite the 999 in its extensions, and zeros stand for values the file leaves out.
    const double expected[4][4] = {{48.7, 2.2, 52.5, 1644395453},
                                   {48.701, 2.201, 0, 1644395454.25},
                                   {48.702, 2.202, -3, 0},
                                   {48.703, 2.203, 0, 0}};
    for (size_t i = 0; i < 4; ++i) {
        // Degrees have gone through the projection and back, so they get a tolerance: 1e-10
        // degrees is about a hundredth of a millimetre.
        EXPECT_NEAR(p[i].latitude, expected[i][0], 1e-10) << i;
        EXPECT_NEAR(p[i].longitude, expected[i][1], 1e-10) << i;
        // Elevation and time are not projected and must match exactly. The quarter second in
        // 1644395454.25 has an exact binary form.
        EXPECT_EQ(p[i].elevation, expected[i][2]) << i;
        EXPECT_EQ(p[i].time, expected[i][3]) << i;
    }
}

// A route has no segments of its own, so each one becomes a track with a single segment holding
// all its points.
TEST(RecordingReader, RoutesOnlyWhenTheFileHasNoTrack) {
    RecordingReadResult r =
        readText(gpx("<rte><name>first</name><rtept lat=\"-33.9\" lon=\"18.4\"><ele>5</ele></rtept>"
                     "<rtept lat=\"-33.91\" lon=\"18.41\"/></rte><rte><rtept lat=\"-33.92\" "
                     "lon=\"18.42\"/></rte>"));
    ASSERT_TRUE(r.ok()) << r.message;
    // Longitude 18.4 is in zone 34, and the southern latitude makes the code 32700 + 34.
    EXPECT_EQ(r.recording.grid, 32734);
    ASSERT_EQ(r.recording.tracks.size(), 2u);
    EXPECT_EQ(r.recording.tracks[0].name, "first");
    EXPECT_EQ(r.recording.tracks[0].segmentSizes, (std::vector<size_t>{2}));
    EXPECT_EQ(r.recording.tracks[1].segmentSizes, (std::vector<size_t>{1}));
    EXPECT_EQ(r.recording.points.size(), 3u);

    // A track after the routes wins, and its first point sets the grid.
    r = readText(gpx("<rte><rtept lat=\"-33.9\" lon=\"18.4\"/></rte><trk><trkseg>" +
                     trkpt(48.7, 2.2) + "</trkseg></trk>"));
    ASSERT_TRUE(r.ok()) << r.message;
    // The route's point would have given 32734, so it must not have fixed the grid before the
    // track was found.
    EXPECT_EQ(r.recording.grid, 32631);
    EXPECT_EQ(r.recording.points.size(), 1u);
}

// An element counts by the namespace it resolves to, not by its prefix: g:trk is read and x:trk is
// passed over. A document without a namespace is still read as GPX.
TEST(RecordingReader, GpxOfOtherVersionsAndNamespaces) {
    struct Row {
        const char* what;
        std::string text;
        size_t points;
    };
    const std::string body =
        "<trk><trkseg>" + trkpt(52.87, 6.39, "<name>NA</name>") + "</trkseg></trk>";
    // Having no points is not an error: the row with foreign elements expects success and 0
    // points.
    const Row rows[] = {
        {"1.0",
         "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">" + body + "</gpx>", 1},
        {"no namespace", "<gpx version=\"1.1\">" + body + "</gpx>", 1},
        {"prefixed",
         "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:trk><g:trkseg>"
         "<g:trkpt lat=\"1\" lon=\"2\"><g:ele>3</g:ele></g:trkpt></g:trkseg></g:trk></g:gpx>",
         1},
        {"elements of another namespace are extensions",
         "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:x=\"urn:x\"><x:trk><x:trkseg>"
         "<x:trkpt lat=\"1\" lon=\"2\"/></x:trkseg></x:trk></gpx>",
         0},
        {"BOM and CRLF", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<gpx>\r\n" + body + "\r\n</gpx>",
         1},
        {"CDATA and entities in values",
         "<gpx><trk><name><![CDATA[a&b]]></name><trkseg><trkpt lat=\"1\" "
         "lon=\"2\"><ele>&#x35;</ele>"
         "</trkpt></trkseg></trk></gpx>",
         1},
    };
    for (const Row& row : rows) {
        RecordingReadResult r = readText(row.text);
        ASSERT_TRUE(r.ok()) << row.what << ": " << r.message;
        EXPECT_EQ(r.recording.points.size(), row.points) << row.what;
    }
    // Index 5 is the CDATA row, so a row added before it means changing the index. Values are
    // decoded before use: the CDATA section gives "a&b", and &#x35; is the character 5, read as
    // elevation 5.
    RecordingReadResult r = readText(rows[5].text);
    EXPECT_EQ(r.recording.tracks[0].name, "a&b");
    EXPECT_EQ(r.recording.points[0].altitude, 5);
}

// Each Activity or Course becomes one track and each Track element one segment. A Lap only groups
// segments and does not start a new track.
TEST(RecordingReader, TcxActivitiesLapsAndCourses) {
    const std::string point =
        "<Trackpoint><Time>2019-11-29T10:00:00Z</Time><Position><LatitudeDegrees>45.77"
        "</LatitudeDegrees><LongitudeDegrees>14.35</LongitudeDegrees></Position>"
        "<AltitudeMeters>542.5</AltitudeMeters><HeartRateBpm><Value>120</Value></HeartRateBpm>"
        "</Trackpoint>";
    // A Trackpoint without a Position is left out, but it neither fails the read nor splits the
    // segment around it.
    const std::string noPosition = "<Trackpoint><Time>2019-11-29T10:00:01Z</Time></Trackpoint>";
    RecordingReadResult r =
        readText(tcx("<Activities><Activity Sport=\"Biking\"><Id>2019-11-29T10:00:00Z</Id>"
                     "<Lap><Track>" +
                     point + noPosition + point + "</Track><Track>" + point +
                     "</Track></Lap>"
                     "<Lap><Track>" +
                     point +
                     "</Track></Lap><Creator><Name>watch</Name></Creator></Activity>"
                     "<Activity><Id>second</Id><Lap><Track>" +
                     point +
                     "</Track></Lap></Activity></Activities>"
                     "<Courses><Course><Name>course</Name><Track>" +
                     point + "</Track></Course></Courses>"));
    ASSERT_TRUE(r.ok()) << r.message;
    const Recording& rec = r.recording;
    EXPECT_EQ(rec.format, Recording::Format::Tcx);
    EXPECT_EQ(rec.grid, 32633);
    ASSERT_EQ(rec.tracks.size(), 3u);
    // An Activity is named by its Id, which the Name inside Creator must not replace. A Course is
    // named by its own Name.
    EXPECT_EQ(rec.tracks[0].name, "2019-11-29T10:00:00Z");
    // The first Track has two points with a position around one without, which gives 2. The other
    // Track of that lap and the Track of the second lap give 1 each.
    EXPECT_EQ(rec.tracks[0].segmentSizes, (std::vector<size_t>{2, 1, 1}));
    EXPECT_EQ(rec.tracks[1].name, "second");
    EXPECT_EQ(rec.tracks[2].name, "course");
    std::vector<LatLon> p = pointsOf(rec);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_NEAR(p[0].latitude, 45.77, 1e-10);
    EXPECT_NEAR(p[0].longitude, 14.35, 1e-10);
    EXPECT_EQ(p[0].elevation, 542.5);
    // 18229 days of 86400 seconds, plus 36000 seconds for ten o'clock.
    EXPECT_EQ(p[0].time, 1575021600);
}

// Each kind of bad file fails with its position and reason and gives no points.
TEST(RecordingReader, BrokenFilesFailWithLineColumnAndReason) {
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    for (int i = 1; i < 10; ++i)
        laughs +=
            "<!ENTITY " + std::string(1, char('a' + i)) + " \"" + std::string(10, '&') + "\">\n";
    laughs += "]>\n<gpx><trk><name>&j;</name></trk></gpx>";
    struct Row {
        const char* what;
        std::string text;
        const char* message;  // regular expression
    };
    const Row rows[] = {
        {"empty", "", "^mem\\.gpx: the file is empty, not XML$"},
        {"binary", std::string("\x00\x01\x02\xff\xfe", 5) + "junk", "^mem\\.gpx: not an XML file$"},
        {"text log", "M DMM\nT  N48 42.232 E002 13.736\n", "^mem\\.gpx: not an XML file$"},
        {"not well-formed", "<gpx><trk></gpx>", "^mem\\.gpx:1:13: mismatched tag$"},
        {"other XML", "<?xml version=\"1.0\"?>\n<kml><Document/></kml>",
         "^mem\\.gpx:2:1: not a GPX or TCX file: the root element is \"kml\"$"},
        {"billion laughs", laughs,
         "^mem\\.gpx:2:[0-9]+: a document type declaration is not allowed in a GPX or TCX file$"},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx SYSTEM \"file:///etc/passwd\">\n<gpx/>",
         "^mem\\.gpx:2:[0-9]+: a document type declaration is not allowed"},
        {"undefined entity", "<gpx><trk><name>&secret;</name></trk></gpx>",
         "^mem\\.gpx:1:17: undefined entity$"},
        {"latitude above 90", gpx("<trk><trkseg><trkpt lat=\"90.5\" lon=\"2\"/></trkseg></trk>"),
         "^mem\\.gpx:3:14: latitude 90\\.5 is outside ±90$"},
        {"longitude below -180",
         gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"-180.01\"/></trkseg></trk>"),
         "^mem\\.gpx:3:14: longitude -180\\.01 is outside ±180$"},
        {"exponent", gpx("<trk><trkseg><trkpt lat=\"4.8e1\" lon=\"2\"/></trkseg></trk>"),
         "^mem\\.gpx:3:14: latitude \"4\\.8e1\" is not a decimal number$"},
        {"decimal comma", gpx("<trk><trkseg><trkpt lat=\"48\" lon=\"2,2\"/></trkseg></trk>"),
         "longitude \"2,2\" is not a decimal number$"},
        {"NaN", gpx("<trk><trkseg><trkpt lat=\"NaN\" lon=\"2\"/></trkseg></trk>"),
         "latitude \"NaN\" is not a decimal number$"},
        {"missing lat", gpx("<trk><trkseg><trkpt lon=\"2\"/></trkseg></trk>"),
         "^mem\\.gpx:3:14: a point without lat$"},
        {"missing lon", gpx("<trk><trkseg>\n<trkpt lat=\"2\"></trkpt></trkseg></trk>"),
         "^mem\\.gpx:4:1: a point without lon$"},
        {"elevation", gpx("<trk><trkseg>" + trkpt(1, 2, "<ele>INF</ele>") + "</trkseg></trk>"),
         "elevation \"INF\" is not a decimal number$"},
        {"time", gpx("<trk><trkseg>" + trkpt(1, 2, "<time>09/02/2022</time>") + "</trkseg></trk>"),
         "time \"09/02/2022\" is not an ISO 8601 date and time$"},
        {"TCX position without longitude",
         tcx("<Activities><Activity><Lap><Track><Trackpoint><Position><LatitudeDegrees>1"
             "</LatitudeDegrees></Position></Trackpoint></Track></Lap></Activity></Activities>"),
         "a Position without LongitudeDegrees$"},
        {"TCX latitude",
         tcx("<Activities><Activity><Lap><Track><Trackpoint><Position>"
             "<LatitudeDegrees>north</LatitudeDegrees>"),
         "latitude \"north\" is not a decimal number$"},
        {"far from the first point's grid",
         gpx("<trk><trkseg>" + trkpt(48.7, 2.2) + trkpt(48.7, 100) + "</trkseg></trk>"),
         "is too far from the grid 31N of the file's first point$"},
        {"junk after the document", gpx("") + "<gpx/>", "junk after document element$"},
        {"no root element", "<?xml version=\"1.0\"?>\n<!-- only a comment -->\n",
         "^mem\\.gpx:3:1: not a GPX or TCX file: no root element$"},
    };
    for (const Row& row : rows) {
        RecordingReadResult r = readText(row.text);
        EXPECT_EQ(r.status, RecordingReadResult::Status::Failed) << row.what;
        // The search accepts a match anywhere, so a pattern without ^ checks the reason alone,
        // while one with ^ also fixes the name and, where given, the position.
        EXPECT_TRUE(std::regex_search(r.message, std::regex(row.message)))
            << row.what << ": " << r.message;
        // A failure keeps nothing: the row with a point far from the grid starts with a good
        // point, and that one must be gone too.
        EXPECT_TRUE(r.recording.points.empty()) << row.what;
        EXPECT_TRUE(r.recording.tracks.empty()) << row.what;
    }
}

// A recording cut off mid-write keeps every complete point; the warning says
// where the file ended. Cut at every byte of a small file.
TEST(RecordingReader, AFileCutAnywhereKeepsTheCompletePointsBeforeTheCut) {
    // Elevations run 1, 2, 3, so the point at index i must have altitude i + 1. The line breaks
    // spread the cuts over several lines, which exercises the reported positions.
    std::string full = gpx("<trk><name>cut</name><trkseg>\n" + trkpt(48.7, 2.2, "<ele>1</ele>") +
                           "\n" + trkpt(48.71, 2.21, "<ele>2</ele>") + "\n</trkseg><trkseg>\n" +
                           trkpt(48.72, 2.22, "<ele>3</ele>") + "\n</trkseg></trk>");
    RecordingReadResult whole = readText(full);
    ASSERT_EQ(whole.status, RecordingReadResult::Status::Ok);
    // The searched text is 15 characters long, so rootEnd is the shortest cut that holds the whole
    // start tag of the root. Anything shorter has to fail instead of counting as truncated.
    size_t rootEnd = full.find("creator=\"test\">") + 15;
    for (size_t cut = 1; cut < full.size(); ++cut) {
        std::string part = full.substr(0, cut);
        RecordingReadResult r = readText(part);
        if (cut < rootEnd) {
            EXPECT_EQ(r.status, RecordingReadResult::Status::Failed) << cut;
            continue;
        }
        // A cut can read as complete only once the 6 characters of the closing root tag are all
        // there.
        if (r.status == RecordingReadResult::Status::Ok) {
            // Only the white space after the root element may be missing.
            EXPECT_GE(cut, full.rfind("</gpx>") + 6) << cut;
            continue;
        }
        ASSERT_EQ(r.status, RecordingReadResult::Status::Truncated) << cut << ": " << r.message;
        size_t complete = 0;
        // A point is complete when its 8-character closing tag lies wholly before the cut. One
        // byte less and the point is dropped, even though its coordinates and elevation were
        // already there.
        for (size_t at = full.find("</trkpt>"); at != std::string::npos && at + 8 <= cut;
             at = full.find("</trkpt>", at + 1))
            ++complete;
        ASSERT_EQ(r.recording.points.size(), complete) << cut;
        for (size_t i = 0; i < complete; ++i)
            EXPECT_EQ(r.recording.points[i].altitude, double(i + 1)) << cut;
        // The segment sizes must add up to the points kept, also when the cut falls inside an open
        // segment.
        size_t sizes = 0;
        for (const RecordedTrack& t : r.recording.tracks)
            for (size_t n : t.segmentSizes)
                sizes += n;
        EXPECT_EQ(sizes, complete) << cut;
        // The expected position is the place just after the last byte, with line and column
        // counted from 1. A part that ends in a line break therefore gives column 1 of the
        // following line.
        int64_t line = 1 + std::count(part.begin(), part.end(), '\n');
        int64_t column = static_cast<int64_t>(part.size() - (part.rfind('\n') + 1)) + 1;
        EXPECT_EQ(r.message, "mem.gpx:" + std::to_string(line) + ":" + std::to_string(column) +
                                 ": the file ends early; the points before the cut are kept");
    }
}

// The route comes first but must not supply the first point, since a track follows. The second
// track has latitude 99 and an unfinished tag, and either would fail a full read, so success shows
// that reading stopped at the first track point.
TEST(RecordingReader, FirstPointOnlyStopsThere) {
    std::string text = gpx("<rte><rtept lat=\"-33.9\" lon=\"18.4\"/></rte><trk><trkseg>" +
                           trkpt(48.7, 2.2) + "</trkseg></trk><trk><trkseg><trkpt lat=\"99\"");
    RecordingReadOptions options;
    options.firstPointOnly = true;
    RecordingReadResult r = readText(text, options);
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.recording.grid, 32631);
    EXPECT_EQ(r.recording.points.size(), 1u);
}

// The blocks projected on other cores give what one thread gives, in order.
TEST(RecordingReader, ParallelProjectionEqualsSingleThreaded) {
    std::string body = "<trk><trkseg>";
    // Three full blocks and 17 more points, so the work covers several blocks and a partly filled
    // last one.
    const int count = 3 * static_cast<int>(PointBlocks::kBlockSize) + 17;
    for (int i = 0; i < count; ++i)
        body += trkpt(45.0 + i * 1e-5, 14.9 + i * 1e-5, "<ele>" + std::to_string(i) + "</ele>");
    body += "</trkseg></trk>";
    std::string text = gpx(body);
    RecordingReadOptions single;
    single.singleThreaded = true;
    RecordingReadResult a = readText(text), b = readText(text, single);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a.recording.points.size(), static_cast<size_t>(count));
    ASSERT_EQ(b.recording.points.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const GPSPoint &p = a.recording.points[i], &q = b.recording.points[i];
        // Both runs must reach identical coordinates, so there is no tolerance. The altitude
        // equals the point's index, which would expose blocks put together in the wrong order.
        ASSERT_EQ(p.north, q.north) << i;
        ASSERT_EQ(p.east, q.east) << i;
        ASSERT_EQ(p.altitude, i) << i;
        ASSERT_EQ(p.grid(), 32633) << i;  // the points cross into zone 34 but keep 33
    }
    // Handing the points on releases them block by block.
    std::deque<GPSPoint> out;
    // Taking 10 points first makes the next move, one block long, start inside the first block and
    // end 10 points into the second.
    a.recording.points.moveFront(10, out);
    a.recording.points.moveFront(PointBlocks::kBlockSize, out);
    EXPECT_EQ(out.size(), 10 + PointBlocks::kBlockSize);
    EXPECT_EQ(a.recording.points.size(), count - out.size());
    // There were four blocks. The first is used up and released, while the second has given only
    // 10 points and must stay, which leaves three.
    EXPECT_EQ(a.recording.points.blocks().size(), 3u);
    // Index 0 is now the first remaining point, and its altitude still tells its original index.
    EXPECT_EQ(a.recording.points[0].altitude, double(out.size()));
    // Asks for more points than remain: the call must hand over what is left, appended after the
    // points already in out.
    a.recording.points.moveFront(count, out);
    EXPECT_TRUE(a.recording.points.empty());
    EXPECT_EQ(out.back().altitude, count - 1);
}

// ------------------------------------------------------------ real files

struct CsvPoint {
    // Kept as text so that an empty field can be told from a 0.
    std::string lat, lon, ele, time;
};

// Groups the rows by their first column and keeps their file order within each trace. If the CSV
// cannot be opened the map is empty, which the caller notices as a trace without points.
std::map<std::string, std::vector<CsvPoint>> readCsv(const fs::path& path) {
    std::map<std::string, std::vector<CsvPoint>> traces;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ','))
            f.push_back(field);
        // Reading up to each comma yields no field after a trailing one: "a,1,2,," splits into
        // four. Padding to five makes the last index valid and the time empty.
        f.resize(5);
        traces[f[0]].push_back({f[1], f[2], f[3], f[4]});
    }
    return traces;
}

// The real recordings read point for point as their CSV exports list them.
TEST(RecordingReader, RealFilesMatchTheirCsvExports) {
    const fs::path data = PATHWEAVE_SHARED_DATA;
    // The recordings are optional data, so a missing directory skips the test and does not fail
    // it.
    if (!fs::exists(data / "originals"))
        GTEST_SKIP() << "no real recordings at " << data;
    struct Row {
        const char* file;
        const char* csv;
        std::vector<std::string> traces;  // in file order
        size_t tracks;
    };
    // The traces are joined in the order listed, which must be the order of their points in the
    // recording. The tracks figure counts all tracks of the file: the cerknicko row expects 8 from
    // 7 traces, while the point totals must still be equal.
    const std::vector<Row> rows = {
        {"routage/Guichet_asc_suunto.gpx", "guichet_climb.csv", {"guichet_asc_suunto_20220209"}, 1},
        {"routage/Guichet_asc_strava.gpx", "guichet_climb.csv", {"guichet_asc_strava_20220209"}, 1},
        {"routage/Guichet_asc_orux.gpx", "guichet_climb.csv", {"guichet_asc_orux_20220209"}, 1},
        {"routage/Guichet_asc_strava_slow.gpx",
         "guichet_climb.csv",
         {"guichet_asc_strava_20220106"},
         1},
        {"routage/Guichet_dsc_strava.gpx", "guichet_climb.csv", {"guichet_dsc_strava_20220105"}, 1},
        {"routage/Corbeville_asc_suunto.gpx",
         "corbeville_variant.csv",
         {"corbeville_asc_suunto_20220118"},
         1},
        {"routage/Corbeville_dsc_suunto.gpx",
         "corbeville_variant.csv",
         {"corbeville_dsc_suunto_20220112"},
         1},
        {"routage/activity_8479892555.gpx",
         "single_massy_cycling.csv",
         {"massy_cycling_20220318"},
         1},
        {"gpxpy/cerknicko-jezero.gpx",
         "single_cerknicko_jezero.csv",
         {"cerknicko_log_2", "cerknicko_log_3", "cerknicko_log_4", "cerknicko_log_5",
          "cerknicko_log_6", "cerknicko_log_7", "cerknicko_log_8"},
         8},
        {"average-tracks/test2a.gpx", "average_tracks_nl.csv", {"nl_test2a"}, 1},
        {"average-tracks/test3a.gpx", "average_tracks_nl.csv", {"nl_test3a"}, 1},
        {"average-tracks/test4a.gpx", "average_tracks_nl.csv", {"nl_test4a"}, 1},
        {"average-tracks/test5a.gpx", "average_tracks_nl.csv", {"nl_test5a"}, 1},
        {"average-tracks/test10a.gpx", "average_tracks_nl.csv", {"nl_test10a"}, 1},
        {"average-tracks/test11a.gpx", "average_tracks_nl.csv", {"nl_test11a"}, 1},
    };
    // Several rows use the same CSV, so each one is parsed once and kept under its name.
    std::map<std::string, std::map<std::string, std::vector<CsvPoint>>> csvs;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        if (!csvs.count(row.csv))
            csvs[row.csv] = readCsv(data / row.csv);
        std::vector<CsvPoint> expected;
        for (const std::string& trace : row.traces) {
            // Looking up an unknown trace creates an empty list, so a misspelt name fails at the
            // next check and does not pass unnoticed.
            const auto& points = csvs[row.csv][trace];
            ASSERT_FALSE(points.empty()) << trace;
            expected.insert(expected.end(), points.begin(), points.end());
        }
        RecordingReadResult r = readRecording((data / "originals" / row.file).string());
        ASSERT_EQ(r.status, RecordingReadResult::Status::Ok) << r.message;
        EXPECT_EQ(r.recording.tracks.size(), row.tracks);
        std::vector<LatLon> got = pointsOf(r.recording);
        // Must stop the test on a mismatch, because the loop uses the same index in both lists.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Elevation and time start at 0, the value the reader gives when the file has none.
            double lat, lon, ele = 0, time = 0;
            ASSERT_TRUE(parseDecimal(expected[i].lat, lat) && parseDecimal(expected[i].lon, lon));
            if (!expected[i].ele.empty()) {
                ASSERT_TRUE(parseDecimal(expected[i].ele, ele));
            }
            if (!expected[i].time.empty()) {
                ASSERT_TRUE(parseDateTime(expected[i].time, time));
            }
            ASSERT_NEAR(got[i].latitude, lat, 1e-9) << i;
            ASSERT_NEAR(got[i].longitude, lon, 1e-9) << i;
            // Exact comparison requires the reader to get the same double from the recording's
            // digits as parseDecimal gets from the CSV's.
            ASSERT_EQ(got[i].elevation, ele) << i;
            ASSERT_EQ(got[i].time, time) << i;
        }
    }
}

// The names mislead on purpose: ride.txt holds XML and ride.gpx does not. The content check must
// follow the bytes, while hasRecordingExtension judges the name alone.
TEST(RecordingReader, ContentDecidesNotTheName) {
    std::string pattern = (fs::temp_directory_path() / "pw_formats_XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer that ends in a zero
    // byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    fs::path dir = name.data();
    auto write = [&dir](const std::string& file, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(dir / file, std::ios::binary) << text;
        return (dir / file).string();
    };
    // White space before the first tag must not hide that this is XML.
    EXPECT_EQ(sniffFileContent(write("ride.txt", "  \n<gpx/>")), FileContent::Xml);
    EXPECT_EQ(sniffFileContent(write("ride.gpx", "M DMM\n")), FileContent::NotXml);
    EXPECT_EQ(sniffFileContent(write("empty.gpx", "")), FileContent::NotXml);
    EXPECT_EQ(sniffFileContent((dir / "missing.gpx").string()), FileContent::Unreadable);
    RecordingReadResult r = readRecording((dir / "ride.gpx").string());
    EXPECT_EQ(r.message, (dir / "ride.gpx").string() + ": not an XML file");
    r = readRecording((dir / "missing.gpx").string());
    EXPECT_EQ(r.message, (dir / "missing.gpx").string() + ": cannot open the file");
    // Case is ignored and only the last extension counts: "a.gpx.txt" is refused, and a dot in a
    // directory name does no harm. A bare "gpx" has no extension.
    for (const char* n : {"a.gpx", "B.GPX", "c.Tcx", "/x.y/d.tcx"})
        EXPECT_TRUE(hasRecordingExtension(n)) << n;
    for (const char* n : {"a.seg", "gpx", "a.gpx.txt", "a.xml", ""})
        EXPECT_FALSE(hasRecordingExtension(n)) << n;
    // The checks after the directory is made are all EXPECTs, so a failed one does not prevent
    // this removal.
    fs::remove_all(dir);
}

}  // namespace
