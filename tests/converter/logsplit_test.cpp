/*
 * Runs the built logsplit program as a child process and checks what a user would see: exit
 * status, both output streams and the segment files left in the folder. Most tests write their
 * input into a temporary folder, start the program there with runLogsplitBinary, then compare file
 * names, raw bytes or points read back through readSegmentFile. A few call the naming functions
 * directly. Text logs come first, with their write failures, then GPX and TCX recordings, then
 * options and real recordings.
 */
#include "converter/logsplit.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/grid.h"
#include "core/segment_file.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A status of -1 means that no child was started or that a signal ended it. A normal exit gives 0
// to 255, so a program that returns -1 shows up as 255.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// How the child is started: limits and the user it runs as.
struct RunOptions {
    long long fileSizeLimit = -1;  // RLIMIT_FSIZE in bytes, -1 for none
    bool unprivileged = false;     // drop root, so that permission bits apply
};

// Runs logsplit as a user would, in `cwd`, and collects its output.
RunResult runLogsplitBinary(const std::vector<std::string>& args, const fs::path& cwd,
                            const RunOptions& options = {}) {
    // The captured output goes beside the working folder, not into it. There it is not counted as
    // a stray file, and it can still be written when the folder is read-only or its disk is full.
    fs::path outPath = cwd.parent_path() / (cwd.filename().string() + ".stdout");
    fs::path errPath = cwd.parent_path() / (cwd.filename().string() + ".stderr");
    // The argument strings live in this vector and argv points into them, so it must not change
    // once argv is filled. All of it is prepared before the fork, which leaves the child little
    // more than system calls to make.
    std::vector<std::string> argv0 = {LOGSPLIT_PATH};
    argv0.insert(argv0.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv0)
        argv.push_back(a.data());
    // execve finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    RunResult result;
    pid_t pid = ::fork();
    if (pid < 0)
        return result;
    // The child leaves through _exit, so it neither flushes the test's buffered output a second
    // time nor runs its exit handlers. The codes 120 to 123 tell which step of the start failed.
    if (pid == 0) {
        // Opened before the change of folder and before root is given up, so the paths mean what
        // they meant to the test and the files need no rights for the later user.
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(cwd.c_str()) != 0)
            ::_exit(120);
        if (options.fileSizeLimit >= 0) {
            // Past the limit a write fails with EFBIG instead of killing the process.
            ::signal(SIGXFSZ, SIG_IGN);
            // An ignored signal stays ignored across execve, and so does the limit. The limit also
            // covers the captured output, which is far shorter than the 4096 bytes used below.
            struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                                   static_cast<rlim_t>(options.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(121);
        }
        // Root would pass the permission checks that the test wants to see fail. Groups go first
        // and the user last, because after setuid the process may no longer change its groups.
        // Without root there is nothing to drop.
        if (options.unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(122);
        ::execve(LOGSPLIT_PATH, argv.data(), environ);
        ::_exit(123);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    // Read after the wait, when the child has finished writing.
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    // These two files lie outside the fixture's folder, so TearDown would not remove them.
    fs::remove(outPath);
    fs::remove(errPath);
    return result;
}

// Gives each test an empty folder named after the process and the test, and removes it afterwards.
// Programs run in that folder, so the relative names in expected messages stay short and fixed.
class Logsplit : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("pw_logsplit_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Creates the folders in the name as well, so "sub/x.y/log.txt" can be written in one call.
    fs::path write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // Searches subfolders too and returns paths relative to the fixture's folder, whatever folder
    // is searched. The set makes the result independent of directory order.
    std::set<std::string> segFiles(const fs::path& folder) const {
        std::set<std::string> names;
        for (auto& e : fs::recursive_directory_iterator(folder))
            if (e.path().extension() == ".seg")
                names.insert(fs::relative(e.path(), dir).string());
        return names;
    }

    fs::path dir;
};

// Track log A has one point in the segment its start line opens and two in the next; B has one
// point. That makes three segment files. The fractions .5 and .25 are exact in binary, so
// converted bytes can be compared directly.
const char* const kUtmLog =
    "Grid\tUTM\n"
    "M UTM\n"
    "N New Track Log Start - A, 1\n"
    "T 33U 614803.5 5451524.25 05.05.2003 10:11:12; 345.5; 0;\n"
    "N New Track Segment Start\n"
    "T 33U 614804 5451525 05.05.2003 10:11:13; 346; 0;\n"
    "T 33U 614805 5451526 05.05.2003 10:11:14; 347; 0;\n"
    "N New Track Log Start - B, 2\n"
    "T 33U 1 2 05.05.2003 10:11:15; 3; 0;\n";

TEST_F(Logsplit, ArgumentCountAndReadFailures) {
    write("bad.txt", "M XYZ\n");
    write("third.txt", "M UTM\nN New Track Log Start - A, 1\nT 33U x\n");
    fs::create_directories(dir / "folder.txt");
    struct Case {
        std::vector<std::string> args;
        const char* out;
        const char* err;
    } cases[] = {
        {{}, "logsplit gpsdatafile.txt", ""},
        {{"a.txt", "b.txt"},
         "File read or parsing failed\nFile read or parsing failed\n",
         "Error: File \"a.txt\": cannot open the file\n"
         "Error: File \"b.txt\": cannot open the file\n"},
        {{"--frobnicate", "a.txt"},
         "logsplit gpsdatafile.txt",
         "Error: unknown option --frobnicate (see logsplit --help)\n"},
        {{"missing.txt"},
         "File read or parsing failed\n",
         "Error: File \"missing.txt\": cannot open the file\n"},
        {{"bad.txt"},
         "File read or parsing failed\n",
         "Error: File \"bad.txt\" line 1: mode line does not match its pattern\n"},
        {{"third.txt"},
         "File read or parsing failed\n",
         "Error: File \"third.txt\" line 3: UTM point does not match its pattern\n"},
        {{"folder.txt"},
         "File read or parsing failed\n",
         "Error: File \"folder.txt\" line 1: read error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        // Usage, unknown options and unreadable files all end in the same status, so the texts
        // tell them apart. With two bad files each gets its own line in both streams: the first
        // failure does not stop the run.
        RunResult r = runLogsplitBinary(c.args, dir);
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_TRUE(segFiles(dir).empty());
}

TEST_F(Logsplit, WritesByteExactSegmentFilesNamedPerLog) {
    write("trip.txt", kUtmLog);
    RunResult r = runLogsplitBinary({"trip.txt"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Conversion completed\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(segFiles(dir),
              (std::set<std::string>{"trip_A_0.seg", "trip_A_1.seg", "trip_B_0.seg"}));

    // count 0, then N = 2 and two points: kind 2, three zero doubles, north, east, altitude.
    std::string expected(8, '\0');
    // Lowest byte of the second 32-bit number, the count of 2. The file is then 8 + 2 * 52 = 112
    // bytes long.
    expected[4] = 2;
    // The lambda appends the fields one by one, 4 + 48 = 52 bytes, because a struct of the same
    // fields could contain padding. Northing goes in before easting, the reverse of the text line.
    auto appendPoint = [&](double n, double e, double a) {
        int32_t kind = 2;
        double values[6] = {0, 0, 0, n, e, a};
        expected.append(reinterpret_cast<const char*>(&kind), 4);
        expected.append(reinterpret_cast<const char*>(values), sizeof values);
    };
    appendPoint(5451525, 614804, 346);
    appendPoint(5451526, 614805, 347);
    EXPECT_EQ(slurp(dir / "trip_A_1.seg"), expected);
    // The segment opened by the track log line itself holds one point.
    EXPECT_EQ(slurp(dir / "trip_A_0.seg").size(), 8u + 52);

    // Converting again replaces the files with the same bytes.
    r = runLogsplitBinary({"trip.txt"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(slurp(dir / "trip_A_1.seg"), expected);
}

// An empty log is no error, but the user learns that it held nothing.
TEST_F(Logsplit, NoTrackLogMeansNoFile) {
    write("empty.txt", "M UTM\n");
    RunResult r = runLogsplitBinary({"empty.txt"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Conversion completed\n");
    EXPECT_EQ(r.err, "Warning: File \"empty.txt\" holds no track point\n");
    EXPECT_TRUE(segFiles(dir).empty());

    // Track logs whose segments hold no point are just as empty.
    write("hollow.txt", "M UTM\nN New Track Log Start - A, 1\nN New Track Segment Start\n");
    r = runLogsplitBinary({"hollow.txt"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Conversion completed\n");
    EXPECT_EQ(r.err, "Warning: File \"hollow.txt\" holds no track point\n");
}

// Output always lands next to the input: only a "." in the last path
// component starts the extension.
TEST_F(Logsplit, BaseNames) {
    // Pairs an input path with the file for track log A, segment 0. In "data.2003/day1" the dot
    // belongs to the folder, so nothing is cut off; in "day1.old.txt" just the part from the last
    // dot goes.
    struct Case {
        const char* input;
        const char* firstOutput;
    } cases[] = {
        {"day1.txt", "day1_A_0.seg"},
        {"day1.old.txt", "day1.old_A_0.seg"},
        {"data.2003/day1", "data.2003/day1_A_0.seg"},
        {"plain", "plain_A_0.seg"},
        {"sub/x.y/log.txt", "sub/x.y/log_A_0.seg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        write(c.input, kUtmLog);
        RunResult r = runLogsplitBinary({c.input}, dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(fs::exists(dir / c.firstOutput));
    }
    // Called directly because these are Windows paths. Both kinds of slash end a folder name, so
    // the dot in "data.2003" is left alone. A name that starts with its only dot, such as ".log",
    // is all extension and leaves an empty base.
    EXPECT_EQ(logsplitBase("C:\\logs\\day1.txt"), "C:\\logs\\day1");
    EXPECT_EQ(logsplitBase("C:\\data.2003\\day1"), "C:\\data.2003\\day1");
    EXPECT_EQ(logsplitBase("/x/.log"), "/x/");
}

TEST_F(Logsplit, TrackLogNames) {
    // Each name is set between "trip_" and the segment number, so the empty one gives
    // "trip__0.seg". Slashes of both kinds and the names "." and ".." are refused; a space is
    // allowed.
    std::string text = "M UTM\n";
    for (const char* name :
         {"", "x/../../escape", "back\\slash", ".", "..", "ok name", "dup", "dup"}) {
        text += std::string("N New Track Log Start - ") + name + ", 1\n";
        text += std::string("T 33U 1 2 x; 3; 0;\n");
    }
    text += "N New Track Segment Start\n";  // a second, empty segment of the last "dup"
    write("trip.txt", text);
    // With this folder in place the name would reach outside the input's folder.
    fs::create_directories(dir / "trip_x");
    RunResult r = runLogsplitBinary({"trip.txt"}, dir);
    // The refused names lose output: the run goes on but does not report success.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Conversion failed\n");
    const std::string refused =
        " save failed: the track log's name cannot be part of a file name\n";
    EXPECT_EQ(r.err, "Error: File \"trip_x/../../escape_0.seg\"" + refused +
                         "Error: File \"trip_back\\slash_0.seg\"" + refused +
                         "Error: File \"trip_._0.seg\"" + refused +
                         "Error: File \"trip_.._0.seg\"" + refused);
    // From trip_x the first ".." leads to the test's folder and the second to its parent, which is
    // where the file would have appeared.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "escape_0.seg"));
    EXPECT_EQ(segFiles(dir), (std::set<std::string>{"trip__0.seg", "trip_ok name_0.seg",
                                                    "trip_dup_0.seg", "trip_dup_1.seg"}));
    // A segment without points still gets its file: 8 zero bytes, the leading zero and a count of
    // 0.
    EXPECT_EQ(slurp(dir / "trip_dup_1.seg"), std::string(8, '\0'));
}

// Track logs of one name write the same files; the later log's segments win.
TEST_F(Logsplit, LaterTrackLogOfTheSameNameReplacesTheFiles) {
    // The first "dup" writes 1 / 2 to file 0 and 4 / 5 to file 1. The second has one segment, so
    // it replaces file 0 with 7 / 8 and does not touch file 1.
    write("trip.txt",
          "M UTM\n"
          "N New Track Log Start - dup, 1\n"
          "T 33U 1 2 x; 3; 0;\n"
          "N New Track Segment Start\n"
          "T 33U 4 5 x; 6; 0;\n"
          "N New Track Log Start - dup, 2\n"
          "T 33U 7 8 x; 9; 0;\n");
    RunResult r = runLogsplitBinary({"trip.txt"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(segFiles(dir), (std::set<std::string>{"trip_dup_0.seg", "trip_dup_1.seg"}));
    // The buffer is reference counted, so it is created on the heap and owned by a holder.
    RefCounterHolder<GPSPointBuffer> first(new GPSPointBuffer);
    ASSERT_TRUE(readSegmentFile((dir / "trip_dup_0.seg").string(), *first).ok);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ((*first)[0].east, 7);
    EXPECT_EQ((*first)[0].north, 8);
    // The earlier log's second segment has no counterpart and stays.
    RefCounterHolder<GPSPointBuffer> second(new GPSPointBuffer);
    ASSERT_TRUE(readSegmentFile((dir / "trip_dup_1.seg").string(), *second).ok);
    ASSERT_EQ(second->size(), 1u);
    EXPECT_EQ((*second)[0].east, 4);
}

TEST_F(Logsplit, NameAFileCannotHoldIsReportedAndTheRunGoesOn) {
    // "trip_", 300 letters and "_0.seg" make 311 bytes, more than the 255 that common Linux file
    // systems allow in one name.
    std::string longName(300, 'n');
    write("trip.txt", std::string("M UTM\nN New Track Log Start - ") + longName +
                          ", 1\nT 33U 1 2 x; 3; 0;\nN New Track Log Start - B, 1\n");
    RunResult r = runLogsplitBinary({"trip.txt"}, dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Conversion failed\n");
    EXPECT_EQ(r.err,
              "Error: File \"trip_" + longName + "_0.seg\" save failed: File name too long\n");
    // Track log B comes after the failure and is still written, though it has no point: its start
    // line alone opens a segment.
    EXPECT_EQ(segFiles(dir), (std::set<std::string>{"trip_B_0.seg"}));
}

// A log of track log A with segments of the given numbers of points.
std::string logOfSegments(const std::vector<int>& sizes) {
    std::string text = "M UTM\nN New Track Log Start - A, 1\n";
    for (size_t s = 0; s < sizes.size(); ++s) {
        // The track log line already opens the first segment. A segment line before it would leave
        // an empty one and shift all file numbers by one.
        if (s > 0)
            text += "N New Track Segment Start\n";
        for (int i = 0; i < sizes[s]; ++i)
            text += "T 33U " + std::to_string(600000 + i) + " 5400000 x; 300; 0;\n";
    }
    return text;
}

// Files that are neither the input nor a segment file: leftovers of a failed write.
std::vector<std::string> strayFiles(const fs::path& folder) {
    // Looks at the folder itself, not below it, and returns names so that a failed comparison
    // shows which file was left.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().extension() != ".seg" && e.path().extension() != ".txt")
            names.push_back(e.path().filename().string());
    return names;
}

// Lost output is never reported as success: every file that could not be
// written is named with the system's reason, the others are complete, no
// temporary file stays, and the run ends with "Conversion failed" and -1.
TEST_F(Logsplit, WriteFailuresAreReportedWithTheirReasonAndFailTheRun) {
    // One way to make writing fail, with the exact error text and the files that must still be
    // there.
    struct Case {
        const char* name;
        // Points per segment, one output file each. With 10, 200 and 10 points the files need 528,
        // 10408 and 528 bytes, so a limit of 4096 stops just the middle one.
        std::vector<int> sizes;
        RunOptions options;
        // Spoils the folder after the input has been written and before the program starts; may be
        // null.
        std::function<void(const fs::path&)> prepare;
        std::string err;
        std::set<std::string> files;
    } cases[] = {
        {"file size limit",
         {10, 200, 10},
         {4096, false},
         nullptr,
         "Error: File \"trip_A_1.seg\" save failed: File too large\n",
         {"trip_A_0.seg", "trip_A_2.seg"}},
        {"read-only folder",
         {1, 1},
         {-1, true},
         [](const fs::path& d) { fs::permissions(d, fs::perms(0555)); },
         "Error: File \"trip_A_0.seg\" save failed: Permission denied\n"
         "Error: File \"trip_A_1.seg\" save failed: Permission denied\n",
         {}},
        {"output name is a folder",
         {1, 1},
         {},
         [](const fs::path& d) { fs::create_directories(d / "trip_A_0.seg"); },
         "Error: File \"trip_A_0.seg\" save failed: Is a directory\n",
         {"trip_A_1.seg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same path and removes it at the end, so none sees the files of the
        // one before.
        fs::path folder = dir / "run";
        fs::create_directories(folder);
        // Has to come before prepare, which may take away the right to create files here.
        std::ofstream(folder / "trip.txt", std::ios::binary) << logOfSegments(c.sizes);
        if (c.prepare)
            c.prepare(folder);
        RunResult r = runLogsplitBinary({"trip.txt"}, folder, c.options);
        // Gives the write permission back; without it, removing the folder's files would fail for
        // a user other than root.
        fs::permissions(folder, fs::perms(0755));
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "Conversion failed\n");
        EXPECT_EQ(r.err, c.err);
        std::set<std::string> written;
        // The regular file check leaves out the folder called trip_A_0.seg, which has the
        // extension but is not output.
        for (auto& e : fs::directory_iterator(folder))
            if (e.is_regular_file() && e.path().extension() == ".seg")
                written.insert(e.path().filename().string());
        EXPECT_EQ(written, c.files);
        // Files 0 and 2 share sizes[0]. That works because the one case with a third segment gives
        // it as many points as the first; a new case must keep to this or change the formula.
        for (const std::string& name : c.files)
            EXPECT_EQ(fs::file_size(folder / name),
                      8u + 52u * (name == "trip_A_1.seg" ? c.sizes[1] : c.sizes[0]));
        EXPECT_EQ(strayFiles(folder), std::vector<std::string>{});
        fs::remove_all(folder);
    }
}

// A real full disk: a 1 MB tmpfs takes three of four 312 KB files.
TEST_F(Logsplit, FullDiskIsReported) {
    fs::path folder = dir / "small";
    fs::create_directories(folder);
    // Mounting needs rights that an ordinary user lacks, so the test is skipped there and not
    // failed.
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                     << "); the file size limit case covers the same path";
    // The log lies on the small disk too. Its 24000 lines of 32 bytes take 768000 of the 1048576
    // bytes, and each segment file needs another 8 + 6000 * 52 = 312008, so the space runs out.
    std::ofstream(folder / "trip.txt", std::ios::binary) << logOfSegments({6000, 6000, 6000, 6000});
    RunResult r = runLogsplitBinary({"trip.txt"}, folder);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "Conversion failed\n");
    // Asks for at least one such message and not for an exact list, as the number of files that
    // fit depends on how the disk hands out its space.
    EXPECT_NE(r.err.find("save failed: No space left on device\n"), std::string::npos) << r.err;
    EXPECT_EQ(strayFiles(folder), std::vector<std::string>{});
    ::umount2(folder.c_str(), MNT_DETACH);
}

TEST_F(Logsplit, DmmLogGivesPointsInUtmMetres) {
    // The space in the track log's name is kept in the file name, which becomes "dmm_TRASA
    // 1_0.seg".
    write("dmm.txt",
          "M DMM\nN New Track Log Start - TRASA 1, 12\n"
          "T N49 12.345 E016 34.567 05.05.2003 10:11:12; 345.6; 0;\n");
    RunResult r = runLogsplitBinary({"dmm.txt"}, dir);
    EXPECT_EQ(r.status, 0);
    RefCounterHolder<GPSPointBuffer> buffer(new GPSPointBuffer);
    ASSERT_TRUE(readSegmentFile((dir / "dmm_TRASA 1_0.seg").string(), *buffer).ok);
    ASSERT_EQ(buffer->size(), 1u);
    // GeoConvert -u: 33n 614803.453584582 5451524.004713913
    EXPECT_EQ((*buffer)[0].kind, 2);
    EXPECT_NEAR((*buffer)[0].east, 614803.453584582, 1e-6);
    EXPECT_NEAR((*buffer)[0].north, 5451524.004713913, 1e-6);
    EXPECT_EQ((*buffer)[0].altitude, 345.6);
    // The point knows its grid (UTM 33 north); a text log holds no time.
    EXPECT_EQ((*buffer)[0].reserved[0], 32633);
    EXPECT_EQ((*buffer)[0].reserved[1], 0);
}

// The bundled example: three recordings, each a track log of one segment,
// in the UTM zone of the first point (GeoConvert -u: 31n 443268.766228
// 5394823.739726 for 48.703867 2.228932; the log holds the minutes to 1e-6).
TEST_F(Logsplit, ExampleDmmLogConverts) {
    // Copied under a short name, so outputs start with "guichet_" followed by the track log's own
    // name, which itself begins with "guichet".
    fs::copy_file(fs::path(PATHWEAVE_EXAMPLES) / "guichet_climb_dmm.txt", dir / "guichet.txt");
    RunResult r = runLogsplitBinary({"guichet.txt"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Conversion completed\n");
    // One output file and its number of points, which shows that no line of the example was
    // skipped or read twice.
    struct Expected {
        const char* file;
        size_t points;
    } expected[] = {{"guichet_guichet_asc_suunto_20220209_0.seg", 1028},
                    {"guichet_guichet_asc_orux_20220209_0.seg", 158},
                    {"guichet_guichet_asc_strava_20220106_0.seg", 1262}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.file);
        RefCounterHolder<GPSPointBuffer> buffer(new GPSPointBuffer);
        ASSERT_TRUE(readSegmentFile((dir / e.file).string(), *buffer).ok);
        EXPECT_EQ(buffer->size(), e.points);
        for (const GPSPoint& p : *buffer) {
            EXPECT_GT(p.altitude, 0);
            // Every point lies on the climb, within a few kilometres of the start.
            EXPECT_NEAR(p.east, 441000, 3000);
            EXPECT_NEAR(p.north, 5395000, 1000);
        }
    }
    RefCounterHolder<GPSPointBuffer> watch(new GPSPointBuffer);
    ASSERT_TRUE(readSegmentFile((dir / expected[0].file).string(), *watch).ok);
    // One millionth of a minute of latitude is about 2 mm, so the log's rounding stays inside
    // these 5 mm. The 1e-6 used elsewhere would be too strict.
    EXPECT_NEAR((*watch)[0].east, 443268.766228, 0.005);
    EXPECT_NEAR((*watch)[0].north, 5394823.739726, 0.005);
    EXPECT_EQ((*watch)[0].altitude, 52.0);
}

// ------------------------------------------------------------ GPX and TCX

std::string gpxFile(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
           "version=\"1.1\">\n" + body + "\n</gpx>\n";
}

// Makes one track point on a line of its own. The time is inserted as it is, so a test can give
// fractions or an offset from UTC.
std::string gpxPoint(double lat, double lon, double ele, const char* time) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "<trkpt lat=\"%.6f\" lon=\"%.6f\"><ele>%.1f</ele><time>%s</time></trkpt>\n", lat,
                  lon, ele, time);
    return text;
}

// Returns copies, so the points stay valid after the buffer is gone. A failed read is reported
// with its path but does not stop the test; callers check the size before they index.
std::vector<GPSPoint> segmentPoints(const fs::path& path) {
    RefCounterHolder<GPSPointBuffer> buffer(new GPSPointBuffer);
    EXPECT_TRUE(readSegmentFile(path.string(), *buffer).ok) << path;
    return {buffer->begin(), buffer->end()};
}

TEST(LogsplitNames, RecordingTrackNamesAreSafeAndUnique) {
    struct Case {
        std::vector<std::string> in, out;
    };
    // Characters that file systems may refuse become "_". An empty name becomes "track" and its
    // position among all tracks, so the fourth gives "track4". A name already taken gets the next
    // free number: in the third case "Ride_2" was used up by the second "Ride", so the real
    // "Ride_2" becomes "Ride_2_2". Replacement comes first, which is why "a/b" and "a:b" collide.
    const Case cases[] = {
        {{"29/11/2019 Ride", "Track: 1", "a\\b*c?d\"e<f>g|h", "tab\there\x7f"},
         {"29_11_2019 Ride", "Track_ 1", "a_b_c_d_e_f_g_h", "tab_here_"}},
        {{"", "", "x", ""}, {"track1", "track2", "x", "track4"}},
        {{"Ride", "Ride", "Ride", "Ride_2"}, {"Ride", "Ride_2", "Ride_3", "Ride_2_2"}},
        {{"track2", ""}, {"track2", "track2_2"}},
        {{"", "track1"}, {"track1", "track1_2"}},
        {{"a/b", "a:b", "a_b"}, {"a_b", "a_b_2", "a_b_3"}},
        {{"..", "Vélo du matin"}, {"..", "Vélo du matin"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordingTrackNames(c.in), c.out) << (c.in.empty() ? "" : c.in[0]);
}

// One file per trkseg named after its trk, K counted within each track; the
// points carry their grid and time; waypoints and routes of a file with
// tracks are left out.
TEST_F(Logsplit, GpxGivesOneFilePerSegmentWithGridAndTime) {
    // The third track's name equals the first one's after the slashes are replaced, so it gets
    // "_2", and its file ends in "_2_0". The unnamed track between them is called "track2" after
    // its position.
    write("ride.gpx",
          gpxFile("<wpt lat=\"1\" lon=\"1\"/><trk><name>29/11/2019 Ride</name><trkseg>\n" +
                  gpxPoint(48.703867, 2.228932, 52, "2022-02-09T08:30:53Z") +
                  gpxPoint(48.703858, 2.228808, 52.5, "2022-02-09T08:30:54.5Z") +
                  "</trkseg><trkseg>" + gpxPoint(48.70, 2.22, 60, "2022-02-09T08:40:00+01:00") +
                  "</trkseg></trk><trk><trkseg>" + gpxPoint(48.71, 2.21, 61, "2022-02-09T09:00:00Z") +
                  "</trkseg></trk><trk><name>29_11_2019 Ride</name><trkseg>" +
                  gpxPoint(48.72, 2.20, 62, "2022-02-09T09:10:00Z") + "</trkseg></trk>" +
                  "<rte><rtept lat=\"5\" lon=\"5\"/></rte>"));
    RunResult r = runLogsplitBinary({"ride.gpx"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Conversion completed\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(segFiles(dir),
              (std::set<std::string>{"ride_29_11_2019 Ride_0.seg", "ride_29_11_2019 Ride_1.seg",
                                     "ride_track2_0.seg", "ride_29_11_2019 Ride_2_0.seg"}));
    std::vector<GPSPoint> first = segmentPoints(dir / "ride_29_11_2019 Ride_0.seg");
    ASSERT_EQ(first.size(), 2u);
    // GeoConvert -u -p 6: 31n 443268.766228 5394823.739726
    EXPECT_NEAR(first[0].east, 443268.766228, 1e-6);
    EXPECT_NEAR(first[0].north, 5394823.739726, 1e-6);
    EXPECT_EQ(first[0].kind, 2);
    EXPECT_EQ(first[0].altitude, 52);
    EXPECT_EQ(first[0].reserved[0], 32631);
    // Seconds since 1970 in UTC: 1644364800 for the start of 9 February 2022 plus 30653 for
    // 08:30:53. The second point shows that half seconds survive.
    EXPECT_EQ(first[0].reserved[1], 1644395453);
    EXPECT_EQ(first[0].reserved[2], 0);
    EXPECT_EQ(first[1].reserved[1], 1644395454.5);
    std::vector<GPSPoint> second = segmentPoints(dir / "ride_29_11_2019 Ride_1.seg");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].time(), 1644395453 + 9 * 60 + 7 - 3600);  // 08:40+01:00 is 07:40 UTC
    EXPECT_EQ(segmentPoints(dir / "ride_track2_0.seg").size(), 1u);
}

// TCX: one file per Track, named after the activity's Id, K counted across laps;
// a GPX of routes only: one file per rte.
TEST_F(Logsplit, TcxActivitiesAndRouteOnlyGpx) {
    // Builds a Trackpoint with a time and a position but no altitude.
    auto point = [](double lat, double lon) {
        return "<Trackpoint><Time>2019-11-29T10:00:00Z</Time><Position><LatitudeDegrees>" +
               std::to_string(lat) + "</LatitudeDegrees><LongitudeDegrees>" +
               std::to_string(lon) + "</LongitudeDegrees></Position></Trackpoint>";
    };
    // The three Track elements are spread over two laps and numbered 0, 1 and 2 without starting
    // again. The colons in the Id cannot stay in a file name and become "_".
    write("watch.tcx",
          "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/"
          "TrainingCenterDatabase/v2\"><Activities><Activity Sport=\"Biking\">"
          "<Id>2019-11-29T10:00:00Z</Id><Lap><Track>" + point(45.77, 14.35) + point(45.78, 14.36) +
          "</Track></Lap><Lap><Track>" + point(45.79, 14.37) + "</Track><Track>" +
          point(45.80, 14.38) + "</Track></Lap></Activity></Activities></TrainingCenterDatabase>");
    // The second route has no name and is called "track2", by the same rule as an unnamed track.
    write("routes.gpx", gpxFile("<rte><name>Col</name><rtept lat=\"45.9\" lon=\"6.1\"/>"
                                "<rtept lat=\"45.91\" lon=\"6.11\"/></rte><rte>"
                                "<rtept lat=\"45.92\" lon=\"6.12\"/></rte>"));
    RunResult r = runLogsplitBinary({"watch.tcx", "routes.gpx"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Conversion completed\nConversion completed\n");
    EXPECT_EQ(segFiles(dir), (std::set<std::string>{
                                 "watch_2019-11-29T10_00_00Z_0.seg", "watch_2019-11-29T10_00_00Z_1.seg",
                                 "watch_2019-11-29T10_00_00Z_2.seg", "routes_Col_0.seg",
                                 "routes_track2_0.seg"}));
    EXPECT_EQ(segmentPoints(dir / "watch_2019-11-29T10_00_00Z_0.seg").size(), 2u);
    // 14.38 degrees east lies in zone 33, and the grid number is 32600 plus the zone for the
    // northern half.
    EXPECT_EQ(segmentPoints(dir / "watch_2019-11-29T10_00_00Z_2.seg")[0].grid(), 32633);
    EXPECT_EQ(segmentPoints(dir / "routes_Col_0.seg").size(), 2u);
}

// Several files in one run: each as if alone, in order; the run fails when any did.
// A bad recording writes nothing and says why on standard error.
TEST_F(Logsplit, SeveralFilesAndBrokenRecordings) {
    const std::string good = gpxFile("<trk><name>A</name><trkseg>" +
                                     gpxPoint(48.7, 2.2, 1, "2022-02-09T08:30:53Z") +
                                     "</trkseg></trk>");
    write("good.gpx", good);
    write("log.txt", kUtmLog);
    // The ending .gpx asks for XML, so text log lines are refused here. The other way round,
    // comma.txt holds XML and is read as a recording in spite of its ending.
    write("text.gpx", "M DMM\n");
    write("empty.tcx", "");
    write("lat.gpx", gpxFile("<trk><trkseg>" + gpxPoint(48.7, 2.2, 1, "2022-02-09T08:30:53Z") +
                             "<trkpt lat=\"91\" lon=\"2\"/></trkseg></trk>"));
    // "<trk><trkseg>" is 13 characters long, so the point that the message names starts at column
    // 14.
    write("comma.txt", gpxFile("<trk><trkseg><trkpt lat=\"48,7\" lon=\"2\"/></trkseg></trk>"));
    write("kml.gpx", "<kml/>");
    write("cut.gpx", good.substr(0, good.find("</trkseg>") + 3));
    RunResult r = runLogsplitBinary({"good.gpx", "text.gpx", "log.txt", "empty.tcx", "lat.gpx",
                                     "comma.txt", "kml.gpx", "cut.gpx"},
                                    dir);
    // Three of the eight files convert, but one failure is enough for a failing status. The file
    // that was cut short counts as converted and causes a warning, not an error.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out,
              "Conversion completed\n"
              "File read or parsing failed\n"
              "Conversion completed\n"
              "File read or parsing failed\n"
              "File read or parsing failed\n"
              "File read or parsing failed\n"
              "File read or parsing failed\n"
              "Conversion completed\n");
    EXPECT_EQ(r.err,
              "Error: text.gpx: not an XML file\n"
              "Error: empty.tcx: the file is empty, not XML\n"
              "Error: lat.gpx:4:1: latitude 91 is outside ±90\n"
              "Error: comma.txt:3:14: latitude \"48,7\" is not a decimal number\n"
              "Error: kml.gpx:1:1: not a GPX or TCX file: the root element is \"kml\"\n"
              "Warning: cut.gpx:4:4: the file ends early; the points before the cut are kept\n");
    EXPECT_EQ(segFiles(dir), (std::set<std::string>{"good_A_0.seg", "log_A_0.seg", "log_A_1.seg",
                                                    "log_B_0.seg", "cut_A_0.seg"}));
    EXPECT_EQ(segmentPoints(dir / "cut_A_0.seg").size(), 1u);

    // Alone, a good file succeeds.
    r = runLogsplitBinary({"good.gpx"}, dir);
    EXPECT_EQ(r.status, 0);
}

TEST_F(Logsplit, HelpAndVersion) {
    RunResult r = runLogsplitBinary({"--help"}, dir);
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 looks at the start of the text alone, so the rest of the help may
    // change freely.
    EXPECT_EQ(r.out.rfind("Usage: logsplit FILE...\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
    r = runLogsplitBinary({"--version"}, dir);
    EXPECT_EQ(r.status, 0);
    // Checks the form of the version and not its value, so a new release needs no change here.
    EXPECT_TRUE(std::regex_match(r.out, std::regex("logsplit [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << r.out;
    // After "--" every argument is a file.
    r = runLogsplitBinary({"--", "--help"}, dir);
    // "--help" is now taken as the name of a file that does not exist, so the run fails and prints
    // no help.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "File read or parsing failed\n");
}

// The real recordings convert, one file per trace.
TEST_F(Logsplit, RealGpxFilesConvert) {
    const fs::path originals = fs::path(PATHWEAVE_SHARED_DATA) / "originals";
    // The recordings may be absent on a machine; the test is then skipped and not failed.
    if (!fs::exists(originals))
        GTEST_SKIP() << "no real recordings at " << originals;
    fs::copy_file(originals / "gpxpy/cerknicko-jezero.gpx", dir / "lake.gpx");
    fs::copy_file(originals / "routage/Guichet_asc_orux.gpx", dir / "orux.gpx");
    RunResult r = runLogsplitBinary({"lake.gpx", "orux.gpx"}, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    std::set<std::string> files = segFiles(dir);
    EXPECT_EQ(files.size(), 9u);
    // Points of tracks #2 to #8 in that order, so track k is found at index k - 2.
    const size_t sizes[] = {173, 52, 2, 44, 2, 2, 21};
    for (int k = 2; k <= 8; ++k)
        EXPECT_EQ(segmentPoints(dir / ("lake_ACTIVE LOG #" + std::to_string(k) + "_0.seg")).size(),
                  sizes[k - 2]);
    std::vector<GPSPoint> orux = segmentPoints(dir / "orux_2022-02-09 09_32_26_0.seg");
    EXPECT_EQ(orux.size(), 158u);
    EXPECT_EQ(orux.front().grid(), 32631);
}

}  // namespace
