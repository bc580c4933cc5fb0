/*
 * Checks GPSFile in two ways: as the reader of text logs and as the root of an object tree that
 * can be archived. The reader tests write a log into a temporary folder, read it into the
 * fixture's one GPSFile, and look at the result code, the error line and the tree of track logs,
 * segments and points. The archive tests turn a tree into bytes with writeObject and back with
 * readObject, which register the same prototype classes in the same order. Expected coordinates
 * come either from the log text itself or from an independent projection tool.
 */
#include "converter/gps_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GPSFileRead : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time out of
        // each other's folder.
        dir = fs::temp_directory_path() /
              ("pw_gpsfile_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The GPSFile is a plain member, not a heap object. This reference of its own keeps the
        // count above zero when the track logs' parent links let go of it.
        file.addRef();
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps newlines and zero bytes as the test wrote them. The unnamed stream closes
    // at the end of its statement, so the text is on disk before read opens it. The result is
    // read's own code, 0 for success.
    int32_t readText(const std::string& text) {
        std::string path = (dir / "log.txt").string();
        std::ofstream(path, std::ios::binary) << text;
        return file.read(path);
    }
    // Gives the number of points in each segment of one track log, in file order. The index is not
    // checked, so callers first make sure that the log exists.
    std::vector<size_t> segmentSizes(size_t log) {
        auto it = file.trackLogs.begin();
        std::advance(it, log);
        std::vector<size_t> sizes;
        for (auto& s : (*it)->segments)
            sizes.push_back(s->points.size());
        return sizes;
    }
    // The reference points into the tree of the last read; use it before the next readText, which
    // builds a new tree.
    const GPSPoint& point(size_t log, size_t segment, size_t i) {
        auto it = file.trackLogs.begin();
        std::advance(it, log);
        auto seg = (*it)->segments.begin();
        std::advance(seg, segment);
        return (*seg)->points[i];
    }

    fs::path dir;
    GPSFile file;
};

const char* const kLog = "N New Track Log Start - A, 1\n";
const char* const kSeg = "N New Track Segment Start\n";
// kUtm and kDmm name nearly the same place: 49° 12.345' N, 16° 34.567' E projects to 614803.4536 /
// 5451524.0047 in zone 33. Tests can therefore swap one for the other and expect close
// coordinates.
const char* const kUtm = "T 33U 614803.45 5451524.00 05.05.2003 10:11:12; 345.6; 0;\n";
const char* const kDmm = "T N49 12.345 E016 34.567 05.05.2003 10:11:12; 345.6; 0;\n";

// One log text with the code that read must return and the line it must blame. Lines count from 1;
// 0 goes with success.
struct ResultCase {
    const char* what;
    std::string text;
    int32_t result;
    int64_t errorLine;
};

TEST_F(GPSFileRead, ResultCodes) {
    const ResultCase cases[] = {
        {"mode line only", "M DMM\n", 0, 0},
        {"header and blank lines", "Grid\n\n  \nH x\n", 0, 0},
        {"unknown mode", "M XYZ\n", -3, 1},
        {"two modes glued", "M DMMUTM\n", -3, 1},
        {"UTM line in DMM mode", std::string("M DMM\n") + kLog + kUtm, -3, 3},
        {"DMM line in UTM mode", std::string("M UTM\n") + kLog + kDmm, -3, 3},
        {"band letter other than U",
         std::string("M UTM\n") + kLog + "T 34T 1 2 05.05.2003 10:11:12; 3; 0;\n", -3, 3},
        {"negative altitude",
         std::string("M DMM\n") + kLog + "T N49 12.345 E016 34.567 05.05.2003 10:11:12; -3.0; 0;\n",
         -3, 3},
        {"log start without comma", "N New Track Log Start - A\n", -3, 1},
        {"unknown N line", "M DMM\nN Something\n", -3, 2},
        {"latitude off the globe", std::string(kLog) + "T N91 00.000 E016 34.567 x; 1; 0;\n", -3,
         2},
        {"longitude off the globe", std::string(kLog) + "T N49 00.000 E181 00.000 x; 1; 0;\n", -3,
         2},
        // Points that reach no segment file are never projected.
        {"off the globe before the first N line", "T N91 00.000 E181 00.000 x; 1; 0;\n", 0, 0},
        {"off the globe before the first track log",
         std::string(kSeg) + "T N91 00.000 E181 00.000 x; 1; 0;\n" + kLog, 0, 0},
        // The second piece of an overlong line is read as a line of its own.
        {"overlong line", "#" + std::string(997, 'x') + "M XYZ\n", -3, 1},
        {"line of 998 bytes", "#" + std::string(996, 'x') + "\nM DMM\n", 0, 0},
        // The line ends at a zero byte.
        {"zero byte ends the line", std::string("M UTM\0junk\n", 11) + kLog + kUtm, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readText(c.text), c.result);
        EXPECT_EQ(file.errorLine, c.errorLine);
        if (c.result != 0) {
            EXPECT_FALSE(file.errorText.empty());
        }
    }
}

TEST_F(GPSFileRead, MissingFileCannotBeOpened) {
    EXPECT_EQ(file.read((dir / "none.txt").string()), GPSFile::ReadOpenFailed);
    EXPECT_TRUE(file.trackLogs.empty());
}

TEST_F(GPSFileRead, GroupsPointsIntoLogsAndSegments) {
    // The first point has a segment line but no track log, so it is dropped. "TRASA 1" opens its
    // segment 0 by itself, the next segment line opens segment 1 for two points, and the last one
    // segment 2 for one point: sizes 0, 2, 1. The nameless log puts its point straight into its
    // own first segment.
    std::string text = std::string("M UTM\n") + kSeg +
                       kUtm +  // before any track log: discarded with its point
                       "N New Track Log Start - TRASA 1, 12\n" + kSeg + kUtm + kUtm + kSeg + kUtm +
                       "N New Track Log Start - , 3\n" + kUtm;
    ASSERT_EQ(readText(text), 0);
    ASSERT_EQ(file.trackLogs.size(), 2u);
    EXPECT_EQ(file.trackLogs.front()->name, "TRASA 1");
    EXPECT_EQ(file.trackLogs.back()->name, "");
    // A log start followed by a segment start leaves an empty first segment.
    EXPECT_EQ(segmentSizes(0), (std::vector<size_t>{0, 2, 1}));
    EXPECT_EQ(segmentSizes(1), (std::vector<size_t>{1}));
    EXPECT_EQ(file.filePath, (dir / "log.txt").string());
    EXPECT_EQ(file.coordinateMode, GPSFile::ModeUtm);
    // The reader links upwards as well: every log to the file, every segment to its log.
    for (auto& log : file.trackLogs) {
        EXPECT_EQ(log->parent.get(), &file);
        for (auto& s : log->segments)
            EXPECT_EQ(s->parent.get(), log.get());
    }
}

// The text gives easting before northing, the reverse of setUtm's arguments, so a swap would show
// here. Exact comparison works because the literals and the parsed text round to the same doubles.
TEST_F(GPSFileRead, UtmPointsTakeEastingThenNorthing) {
    ASSERT_EQ(readText(std::string("M UTM\n") + kLog + kUtm), 0);
    const GPSPoint& p = point(0, 0, 0);
    EXPECT_EQ(p.kind, GPSPoint::KindUtm);
    EXPECT_EQ(p.east, 614803.45);
    EXPECT_EQ(p.north, 5451524.00);
    EXPECT_EQ(p.altitude, 345.6);
    EXPECT_EQ(p.index, -1);
}

// Field values are read as atof reads them, whatever their shape.
TEST_F(GPSFileRead, NumbersReadAsAtofReadsThem) {
    // Some shapes are odd on purpose: "." holds no digit and reads as 0, "1.2.3" stops at the
    // second point and reads as 1.2, and 310 nines exceed the largest double and become infinity,
    // which still compares equal to itself.
    const std::string values[] = {"614803.45",
                                  "614803.4512345678901234",
                                  "0.1",
                                  "007",
                                  "1.",
                                  ".5",
                                  ".",
                                  "1.2.3",
                                  "123456789012345",
                                  "1234567890123456789",
                                  "0.000000000000000000000000123",
                                  std::string(310, '9')};
    for (const auto& v : values) {
        SCOPED_TRACE(v);
        // The same text goes in as easting, northing and altitude, so each of the three fields is
        // tried with every shape. A bare "x" is enough where the date and time stand.
        ASSERT_EQ(readText("M UTM\n" + std::string(kLog) + "T 33U " + v + " " + v + " x; " + v +
                           "; 0;\n"),
                  0);
        double expected = std::strtod(v.c_str(), nullptr);
        const GPSPoint& p = point(0, 0, 0);
        EXPECT_EQ(p.east, expected);
        EXPECT_EQ(p.north, expected);
        EXPECT_EQ(p.altitude, expected);
    }
}

TEST_F(GPSFileRead, PointBeforeTheFirstNLineIsSkipped) {
    ASSERT_EQ(readText(std::string("M UTM\n") + kUtm + kLog + kUtm), 0);
    EXPECT_EQ(segmentSizes(0), (std::vector<size_t>{1}));
}

TEST_F(GPSFileRead, ModeMaySwitchWithinTheFile) {
    // The mode line changes how later points are parsed but does not close the segment: the DMM
    // point becomes point 1 beside the UTM point 0.
    ASSERT_EQ(readText(std::string("M UTM\n") + kLog + kUtm + "M DMM\n" + kDmm), 0);
    EXPECT_EQ(point(0, 0, 0).east, 614803.45);
    EXPECT_NEAR(point(0, 0, 1).east, 614803.453584582, 1e-6);
}

// Each entry of eastNorth belongs to the point line at the same position, easting first.
struct DmmCase {
    const char* what;
    std::vector<std::string> lines;  // point lines of one segment
    std::vector<std::pair<double, double>> eastNorth;
};

// Expected values from GeographicLib's GeoConvert (-u, and -z for a fixed zone).
TEST_F(GPSFileRead, DmmPointsAreProjectedIntoTheZoneOfTheFirstKeptPoint) {
    // E018 30.000 lies in zone 34 by itself, but the first point has fixed zone 33, hence an
    // easting as large as 753401.97. In the last case the first point is south of the equator,
    // where northings start from 10000000, so one degree north gives 10110738.06 and not
    // 110738.06.
    const DmmCase cases[] = {
        {"one point, zone 33n",
         {"T N49 12.345 E016 34.567 05.05.2003 10:11:12; 345.6; 0;"},
         {{614803.453584582, 5451524.004713913}}},
        {"west and south, zone 19s",
         {"T S33 54.000 W070 30.000 05.05.2003 10:11:12; 5; 0;"},
         {{361310.106057044, 6247919.038651002}}},
        {"second point in the next zone stays in zone 33",
         {"T N49 12.345 E016 34.567 x; 1; 0;", "T N49 30.000 E018 30.000 x; 1; 0;"},
         {{614803.453584582, 5451524.004713913}, {753401.973187045, 5488929.549761704}}},
        {"a point north of the equator stays on the southern grid",
         {"T S01 00.000 E015 00.000 x; 1; 0;", "T N01 00.000 E018 30.000 x; 1; 0;"},
         {{500000.0, 9889469.841197625}, {889647.344822961, 10110738.058693109}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object per case, so no grid chosen by an earlier case can carry over.
        GPSFile fresh;
        fresh.addRef();
        std::string text = std::string("M DMM\n") + kLog;
        for (auto& l : c.lines)
            text += l + "\n";
        std::string path = (dir / "dmm.txt").string();
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_EQ(fresh.read(path), 0);
        auto& points = fresh.trackLogs.front()->segments.front()->points;
        // Stops the test on a wrong count, since the loop below indexes eastNorth by the points
        // found.
        ASSERT_EQ(points.size(), c.eastNorth.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].kind, GPSPoint::KindUtm);
            EXPECT_NEAR(points[i].east, c.eastNorth[i].first, 1e-6);
            EXPECT_NEAR(points[i].north, c.eastNorth[i].second, 1e-6);
        }
    }
}

// Each read chooses the grid afresh: a file read into an object that read
// another file before lies in the zone of its own first point.
TEST_F(GPSFileRead, EveryReadChoosesItsOwnZone) {
    // W070 30.000 is -70.5 degrees, and (-70.5 + 180) / 6 = 18.25 puts it in zone 19. The second
    // log's 16.576 degrees gives 32.76, so zone 33.
    ASSERT_EQ(readText(std::string("M DMM\n") + kLog + "T S33 54.000 W070 30.000 x; 5; 0;\n"), 0);
    EXPECT_EQ(file.utmZone, 19);
    EXPECT_FALSE(file.utmNorth);
    ASSERT_EQ(readText(std::string("M DMM\n") + kLog + kDmm), 0);
    EXPECT_EQ(file.utmZone, 33);
    EXPECT_TRUE(file.utmNorth);
    EXPECT_NEAR(point(0, 0, 0).east, 614803.453584582, 1e-6);
    EXPECT_NEAR(point(0, 0, 0).north, 5451524.004713913, 1e-6);
    // A read that keeps no DMM point leaves no grid behind.
    ASSERT_EQ(readText("M UTM\n"), 0);
    EXPECT_EQ(file.utmZone, 0);
}

TEST_F(GPSFileRead, DiscardedPointsDoNotChooseTheZone) {
    // The southern point follows a segment line but precedes the first track log. Were it allowed
    // to choose, the grid would be zone 19 south.
    std::string text =
        std::string("M DMM\n") + kSeg + "T S33 54.000 W070 30.000 x; 5; 0;\n" + kLog + kDmm;
    ASSERT_EQ(readText(text), 0);
    EXPECT_EQ(file.utmZone, 33);
    EXPECT_TRUE(file.utmNorth);
    EXPECT_NEAR(point(0, 0, 0).east, 614803.453584582, 1e-6);
    // The dropped point has altitude 5, so 345.6 shows which of the two was kept.
    EXPECT_EQ(point(0, 0, 0).altitude, 345.6);
}

// ------------------------------------------------------------- archiving

struct Prototypes {
    // The prototypes are members of this struct, so each holds a reference of its own and is not
    // deleted when the archive releases it.
    Prototypes() {
        for (GPSFileObject* p : all())
            p->addRef();
    }
    // Both directions register the classes through this one list. A class added to the tree must
    // be added here too, or neither side would know it.
    std::vector<GPSFileObject*> all() { return {&object, &segment, &log, &file}; }
    void registerWith(ExtendedArchive& archive) {
        for (GPSFileObject* p : all())
            archive.registerClass(p);
    }
    GPSFileObject object;
    TrackLogSegment segment;
    TrackLog log;
    GPSFile file;
};

std::vector<uint8_t> writeObject(GPSFileObject& root) {
    // Declared first and so destroyed last: the archive, which was given pointers to the
    // prototypes and to the data source, goes before both.
    Prototypes prototypes;
    MemoryArchiveDataSource out;
    RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
    prototypes.registerWith(*archive);
    archive->open(&out, false);
    Archivable* p = &root;
    archive->serializeReference(p);
    archive->close();
    return out.data();
}

// Reads one object graph and returns its root. The holder keeps the tree alive after the archive
// is gone; bytes that cannot be read end in an ArchiveError.
RefCounterHolder<GPSFileObject> readObject(const std::vector<uint8_t>& bytes) {
    Prototypes prototypes;
    MemoryArchiveDataSource in(bytes);
    RefCounterHolder<ExtendedArchive> archive(new ExtendedArchive);
    prototypes.registerWith(*archive);
    archive->open(&in, true);
    RefCounterHolder<GPSFileObject> result;
    archive->serializeHolder(result);
    return result;
}

// Takes northing first, unlike a UTM line in a log.
GPSPoint utmPoint(double n, double e, double a) {
    GPSPoint p;
    p.setUtm(n, e, a);
    return p;
}

// Parent links stay null here, so each object is reached once, from above. All the point values
// differ, which makes a swapped field visible.
TEST(GPSFileArchive, TreeWithoutParentLinksRoundTrips) {
    RefCounterHolder<GPSFile> file(new GPSFile);
    file->coordinateMode = GPSFile::ModeUtm;
    file->filePath = "day1.txt";
    for (const char* name : {"A", "B"}) {
        RefCounterHolder<TrackLog> log(new TrackLog);
        log->name = name;
        RefCounterHolder<TrackLogSegment> segment(new TrackLogSegment);
        segment->points.push_back(utmPoint(1, 2, 3));
        segment->points.push_back(utmPoint(4, 5, 6));
        log->segments.push_back(segment);
        file->trackLogs.push_back(log);
    }
    auto bytes = writeObject(*file);
    auto back = readObject(bytes);
    auto* read = dynamic_cast<GPSFile*>(back.get());
    ASSERT_NE(read, nullptr);
    // Compared with the plain number, since that is what an archive stores: changing the value of
    // ModeUtm would change the meaning of archives already written.
    EXPECT_EQ(read->coordinateMode, 1);
    EXPECT_EQ(read->filePath, "day1.txt");
    ASSERT_EQ(read->trackLogs.size(), 2u);
    EXPECT_EQ(read->trackLogs.back()->name, "B");
    auto& points = read->trackLogs.back()->segments.front()->points;
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[1].north, 4);
    EXPECT_EQ(points[1].east, 5);
    // Writing the copy again must give the same bytes, which also covers stored fields that are
    // not compared one by one above.
    EXPECT_EQ(writeObject(*read), bytes);
}

TEST(GPSFileArchive, SegmentBodyLayout) {
    TrackLogSegment segment;
    segment.addRef();
    segment.points.push_back(utmPoint(1, 2, 3));
    auto bytes = writeObject(segment);
    // Class table: 4 classes of (id, tag, version); then id, 0, version 1,
    // the null parent, the count and one 52-byte point.
    size_t table = 4 + (4 + 4 + 17 + 4) + (4 + 4 + 19 + 4) + (4 + 4 + 12 + 4) + (4 + 4 + 11 + 4);
    // The table takes 4 + 29 + 31 + 24 + 23 = 111 bytes, so the whole archive is 183 bytes long.
    // The parent starts at byte 123, the count at 127 and the point at 131. The checks below look
    // at the lowest byte of each value.
    ASSERT_EQ(bytes.size(), table + 12 + 4 + 4 + 52);
    EXPECT_EQ(bytes[table + 12], 0);  // null parent
    EXPECT_EQ(bytes[table + 16], 1);  // count
    EXPECT_EQ(bytes[table + 20], 2);  // kind
}

TEST(GPSFileArchive, ParentReadOnlyThroughTheLinkIsKeptByTheChild) {
    RefCounterHolder<TrackLog> log(new TrackLog);
    log->name = "P";
    RefCounterHolder<TrackLogSegment> segment(new TrackLogSegment);
    // The log does not list the segment, so this link is the one way to reach it and there is no
    // cycle for the archive to meet.
    segment->parent = log.get();
    auto back = readObject(writeObject(*segment));
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->parent);
    EXPECT_EQ(dynamic_cast<TrackLog*>(back->parent.get())->name, "P");
}

// A tree as the reader builds it has parent links that point into objects
// still being read; reading it back fails cleanly instead of resolving them.
TEST(GPSFileArchive, TreeWithParentLinksFailsToReadBack) {
    // The smallest such tree: while the file is read, its log is read, then the log's segment,
    // whose parent is the log that is still unfinished.
    RefCounterHolder<GPSFile> file(new GPSFile);
    RefCounterHolder<TrackLog> log(new TrackLog);
    RefCounterHolder<TrackLogSegment> segment(new TrackLogSegment);
    segment->parent = log.get();
    log->segments.push_back(segment);
    log->parent = file.get();
    file->trackLogs.push_back(log);
    auto bytes = writeObject(*file);
    EXPECT_THROW(readObject(bytes), ArchiveError);
}

TEST(GPSFileArchive, EveryTruncationFailsWithAnOffset) {
    RefCounterHolder<TrackLog> log(new TrackLog);
    log->name = "truncated";
    RefCounterHolder<TrackLogSegment> segment(new TrackLogSegment);
    segment->points.push_back(utmPoint(1, 2, 3));
    log->segments.push_back(segment);
    auto bytes = writeObject(*log);
    // Tries each length from 0 to one byte short of the whole. A read that succeeds is recorded
    // without stopping the loop, so one run shows every bad length.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        try {
            readObject(cut);
            ADD_FAILURE() << "read of " << n << " bytes succeeded";
        } catch (const ArchiveError& e) {
            // The reported position may be the end of the cut data but must not lie beyond it.
            EXPECT_LE(e.offset(), static_cast<int64_t>(n));
        }
    }
}

}  // namespace
