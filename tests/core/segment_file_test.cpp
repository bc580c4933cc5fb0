/*
 * Checks saving and loading of GPS segment files on a real file system, each test in its own
 * temporary folder. track builds a buffer in memory, SaveGPSSegmentFilter writes it and returns
 * the same buffer, and LoadGPSSegmentFilter returns a new one named after the file, with distances
 * and indexes worked out again. Failures don't reach the caller as exceptions: both filters report
 * through the message sink, which SetUp redirects into messages, and a failed load gives an empty
 * buffer without a name.
 */
#include "core/segment_file.h"
#include "core/load_gps_segment.h"
#include "core/save_gps_segment.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/atomic_file.h"
#include "core/messages.h"

namespace fs = std::filesystem;

namespace {

class SegmentFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart; the folder is cleared first in case
        // an earlier run with the same id left files.
        dir = fs::temp_directory_path() /
              ("pw_seg_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        previous = setMessageSink([this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + ": " + text);
        });
    }
    void TearDown() override {
        // The sink captures this, so it must be taken out before the fixture dies.
        setMessageSink(previous);
        fs::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static std::vector<uint8_t> bytes(const std::string& p) {
        // A file that can't be opened gives an empty vector, the same as an empty file.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void writeBytes(const std::string& p, const std::vector<uint8_t>& d) {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
    }
    static RefCounterHolder<GPSPointBuffer> track(
        std::initializer_list<std::pair<double, double>> ne, const std::string& name = "") {
        RefCounterHolder<GPSPointBuffer> b(new GPSPointBuffer);
        b->name = name;
        // Altitudes rise by one per point: 100, 101, 102.
        double alt = 100;
        for (auto [n, e] : ne) {
            GPSPoint p;
            p.setUtm(n, e, alt++);
            b->push_back(p);
        }
        return b;
    }

    fs::path dir;
    MessageSink previous;
    std::vector<std::string> messages;
};

TEST_F(SegmentFiles, WriteThenLoadRecomputesDerivedFields) {
    auto b = track({{5000000, 400000}, {5000004, 400003}, {5000004, 400006}}, "t.seg");
    SaveGPSSegmentFilter save(path("a.seg"), false);
    EXPECT_EQ(save.process(b).get(), b.get());
    // Four bytes of class table count, four of point count, then 52 per point: 164 in all.
    EXPECT_EQ(bytes(path("a.seg")).size(), 8u + 3 * 52);

    LoadGPSSegmentFilter load(path("a.seg"));
    auto got = load.process({});
    ASSERT_EQ(got->size(), 3u);
    EXPECT_EQ(bufferName(got.get()), "a.seg");
    EXPECT_EQ((*got)[0].kind, 2);
    // Steps of 4 north and 3 east give 5, then 3 east adds up to 8; the altitude step of 1 is not
    // counted. The first point carries the total.
    EXPECT_DOUBLE_EQ((*got)[1].distance, 5.0);
    EXPECT_DOUBLE_EQ((*got)[2].distance, 8.0);
    EXPECT_DOUBLE_EQ((*got)[0].totalDistance, 8.0);
    EXPECT_EQ((*got)[2].index, 2);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SegmentFiles, EmptyBufferIsEightZeroBytes) {
    SaveGPSSegmentFilter save(path("e.seg"), false);
    save.process(track({}));
    EXPECT_EQ(bytes(path("e.seg")), std::vector<uint8_t>(8, 0));
    LoadGPSSegmentFilter load(path("e.seg"));
    EXPECT_EQ(load.process({})->size(), 0u);
}

TEST_F(SegmentFiles, UsePathOnlyWritesUnderTheTrackName) {
    // With true, the path gives only the folder and the buffer's name gives the file name.
    auto b = track({{1, 2}}, "day1_A_0.seg");
    SaveGPSSegmentFilter save(path("anything.seg"), true);
    save.process(b);
    EXPECT_TRUE(fs::exists(path("day1_A_0.seg")));
    EXPECT_FALSE(fs::exists(path("anything.seg")));

    // A bare file name has no directory part: nothing is written, no message.
    SaveGPSSegmentFilter bare("anything.seg", true);
    bare.process(b);
    EXPECT_FALSE(fs::exists("day1_A_0.seg"));
    EXPECT_TRUE(messages.empty());

    // Read and written again into another folder: byte-identical, same name.
    fs::create_directories(dir / "other");
    // Loading names the buffer day1_A_0.seg after its file, which is why the second save lands
    // under that name and not under x.
    LoadGPSSegmentFilter load(path("day1_A_0.seg"));
    SaveGPSSegmentFilter again(path("other/x"), true);
    again.process(load.process({}));
    EXPECT_EQ(bytes(path("other/day1_A_0.seg")), bytes(path("day1_A_0.seg")));
}

TEST_F(SegmentFiles, NameIsTakenAfterEitherSeparator) {
    EXPECT_EQ(pathFileName("C:\\logs\\day1_A_0.seg"), "day1_A_0.seg");
    EXPECT_EQ(pathFileName("/data/logs/day1_A_0.seg"), "day1_A_0.seg");
    EXPECT_EQ(pathFileName("plain.seg"), "plain.seg");
    EXPECT_EQ(pathDirectory("/x.seg"), "/");
    EXPECT_EQ(pathJoin("C:\\out", "a.seg"), "C:\\out\\a.seg");
    EXPECT_EQ(pathJoin("/out", "a.seg"), "/out/a.seg");
}

TEST_F(SegmentFiles, UncreatableFileReportsAndKeepsTheInput) {
    auto b = track({{1, 2}});
    // The parent folders don't exist and the filter doesn't create them.
    std::string target = path("missing/dir/x.seg");
    SaveGPSSegmentFilter save(target, false);
    EXPECT_EQ(save.process(b).get(), b.get());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error: File \"" + target + "\" save failed: No such file or directory");
}

TEST_F(SegmentFiles, FailedWriteLeavesThePreviousFile) {
    SaveGPSSegmentFilter save(path("keep.seg"), false);
    save.process(track({{1, 2}, {3, 4}}));
    auto before = bytes(path("keep.seg"));
    // A file size limit makes the writes fail part way (as a full disk would).
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process; ignored, the write returns an error that the filter can
    // report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit drops, so it can be raised again afterwards. Ten points need 8 + 520 =
    // 528 bytes, well over 100.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    RefCounterHolder<GPSPointBuffer> big(new GPSPointBuffer);
    big->elements.resize(10);
    save.process(big);
    // The limit holds for the whole process, so it is lifted before other code writes files.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(bytes(path("keep.seg")), before);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error: File \"" + path("keep.seg") + "\" save failed: File too large");
    for (auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

// Regression (found 2026-12-22, saving under long names): the temporary file took the target's name
// plus a suffix, so a name that the file system can just hold failed to save.
TEST_F(SegmentFiles, NameNearTheFileSystemLimitSaves) {
    // 251 + 4 = 255 characters, the usual longest file name on Linux.
    std::string name = std::string(251, 'n') + ".seg";
    SaveGPSSegmentFilter save(path(name), false);
    save.process(track({{1, 2}}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(bytes(path(name)).size(), 8u + 52);
    for (auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(SegmentFiles, DamagedFilesLoadAsEmptyNamelessBuffers) {
    // Read as little-endian int32: class table count first, then point count.
    std::vector<std::vector<uint8_t>> damaged = {
        {},                                    // empty file
        {0, 0, 0, 0, 5, 0, 0, 0},              // five points announced, none there
        {0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f},  // INT_MAX points
        {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff},  // negative count
        {0xff, 0xff, 0xff, 0x7f},              // huge class table
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        std::string p = path("bad" + std::to_string(i) + ".seg");
        writeBytes(p, damaged[i]);
        // Emptied for each file, so exactly one message per load is required.
        messages.clear();
        LoadGPSSegmentFilter load(p);
        auto got = load.process({});
        ASSERT_TRUE(got);
        EXPECT_EQ(got->size(), 0u) << i;
        EXPECT_EQ(bufferName(got.get()), "") << i;
        ASSERT_EQ(messages.size(), 1u) << i;
        EXPECT_EQ(messages[0], "Error: File \"" + p + "\" load failed");
    }
    // A file that is not there also gives an empty buffer, not a null one.
    LoadGPSSegmentFilter missing(path("nope.seg"));
    EXPECT_EQ(missing.process({})->size(), 0u);
}

}  // namespace
