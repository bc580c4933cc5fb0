// The files the command line writes, as a user meets them: paths whose bytes
// are not UTF-8, outputs that are symbolic links, and exports killed part way.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/application_model.h"
#include "core/segment_file.h"
#include "filters/subdivide.h"
#include "ui/argument_bytes.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

pid_t startPathweave(const std::vector<std::string>& args, const fs::path& errFile,
                     long long addressSpace = -1) {
    std::vector<std::string> all = {PATHWEAVE_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(err, 2) < 0)
            ::_exit(120);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (addressSpace > 0) {
            struct rlimit limit = {static_cast<rlim_t>(addressSpace),
                                   static_cast<rlim_t>(addressSpace)};
            if (::setrlimit(RLIMIT_AS, &limit) != 0)
                ::_exit(122);
        }
        ::execve(PATHWEAVE_PATH, argv.data(), environ);
        ::_exit(121);
    }
    return pid;
}

struct RunResult {
    int status = -1;
    int signal = 0;
    std::string err;
};

RunResult runPathweave(const std::vector<std::string>& args, const fs::path& errFile,
                       long long addressSpace = -1) {
    pid_t pid = startPathweave(args, errFile, addressSpace);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    RunResult run;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    run.err = slurp(errFile);
    return run;
}

class HeadlessFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pw_headless_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        errFile = dir / "stderr.txt";
    }
    void TearDown() override { fs::remove_all(dir); }

    // A track of `points` points and a project over it at `project`.
    void makeProject(const fs::path& project, int points) {
        fs::create_directories(project.parent_path());
        GPSPointBuffer track;
        for (int i = 0; i < points; ++i) {
            GPSPoint p;
            p.setUtm(5400000.0 + 0.5 * i, 450000.0 + 3.0 * i, 200.0 + (i % 17));
            track.push_back(p);
        }
        fs::path seg = project.parent_path() / "track.seg";
        ASSERT_TRUE(writeSegmentFile(seg.string(), track));
        ApplicationModel model;
        TrackRecord record;
        record.id = model.nextTrackId++;
        record.path = seg.string();
        model.tracks.push_back(record);
        ASSERT_TRUE(model.saveProject(project.string()));
    }

    fs::path dir;
    fs::path errFile;
};

TEST(ArgumentBytes, PathsKeepTheirBytes) {
    const char* const cases[] = {
        "plain.gpr",
        "cesta/p\xc5\x99\xc3\xad\xc5\xa1"
        "ern\xc4\x9b.gpr",       // valid UTF-8
        "caf\xe9.gpr",           // Latin-1
        "\xff\xfe\x80.seg",      // bytes that never start UTF-8
        "\xc0\xaf",              // overlong "/"
        "\xed\xa0\x80",          // an encoded surrogate
        "\xf0\x9f\x97\xba.seg",  // four bytes
        "\xe2\x82",              // cut short
    };
    for (const char* bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(pathBytes(argumentFromBytes(bytes)), bytes);
    }
    EXPECT_EQ(argumentFromBytes("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
}

// A project at a path that is not UTF-8 opens, and the output is written
// under exactly the bytes given.
TEST_F(HeadlessFiles, PathsThatAreNotUtf8) {
    fs::path folder = dir / "caf\xe9";
    makeProject(folder / "p\xf8\xedli\xb9.gpr", 20);
    fs::path out = folder / "v\xfdstup\xff.seg";
    RunResult run = runPathweave(
        {"--export-track=" + out.string(), "--track=1", (folder / "p\xf8\xedli\xb9.gpr").string()},
        errFile);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(fs::file_size(out), 8u + 52u * 20);
    fs::path png = folder / "obr\xe1zek.png";
    run = runPathweave(
        {"--render=" + png.string(), "--size=40x30", (folder / "p\xf8\xedli\xb9.gpr").string()},
        errFile);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(png));
}

// An output that is a symbolic link is written through the link.
TEST_F(HeadlessFiles, OutputsAreWrittenThroughSymbolicLinks) {
    makeProject(dir / "p.gpr", 20);
    fs::create_directories(dir / "real");
    std::ofstream(dir / "real" / "out.seg") << "old";
    std::ofstream(dir / "real" / "out.png") << "old";
    fs::create_symlink("real/out.seg", dir / "out.seg");
    fs::create_symlink("real/out.png", dir / "out.png");
    struct Case {
        std::string option;
        const char* link;
    } cases[] = {{"--export-track=" + (dir / "out.seg").string(), "out.seg"},
                 {"--render=" + (dir / "out.png").string(), "out.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        std::vector<std::string> args = {c.option};
        if (c.option.rfind("--export-track", 0) == 0)
            args.push_back("--track=1");
        args.push_back((dir / "p.gpr").string());
        RunResult run = runPathweave(args, errFile);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::is_symlink(dir / c.link));
        EXPECT_NE(slurp(dir / "real" / c.link), "old");
    }
    EXPECT_EQ(fs::file_size(dir / "real" / "out.seg"), 8u + 52u * 20);
}

// An export killed with SIGKILL at random moments never leaves a partial
// target: the output is either the previous complete file or the new one.
// Anonymous temporary files leave nothing behind; only a kill in the instant
// between naming the finished file and renaming it could, and such a file is
// complete.
TEST_F(HeadlessFiles, KilledExportsLeaveNoPartialFile) {
    const int points = 400000;
    makeProject(dir / "p.gpr", points);
    const fs::path out = dir / "out" / "export.seg";
    fs::create_directories(out.parent_path());
    const std::vector<std::string> args = {"--export-track=" + out.string(), "--track=1",
                                           (dir / "p.gpr").string()};
    // The shortest of three runs: the first one on a machine busy with other
    // tests can take twice as long as the rest, which would leave too few kills.
    auto took = std::chrono::steady_clock::duration::max();
    RunResult reference;
    for (int run = 0; run < 3; ++run) {
        auto started = std::chrono::steady_clock::now();
        reference = runPathweave(args, errFile);
        took = std::min(took, std::chrono::steady_clock::now() - started);
        ASSERT_EQ(reference.status, 0) << reference.err;
    }
    const std::string complete = slurp(out);
    ASSERT_EQ(complete.size(), 8u + 52u * points);
    fs::remove(out);

    // The moment of the kill follows the runs: a run that finished first
    // makes the next wait shorter, a killed one longer, so that the kills fall
    // around the end, where the file is written, however fast this machine is.
    std::mt19937 random(20261226);
    double upper =
        static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    int kills = 0, finished = 0, leftovers = 0, written = 0;
    for (int round = 0; round < 200 && kills < 40; ++round) {
        pid_t pid = startPathweave(args, errFile);
        std::uniform_real_distribution<double> moment(0.0, upper);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(moment(random))));
        ::kill(pid, SIGKILL);
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        if (WIFSIGNALED(wstatus)) {
            ++kills;
            upper *= 1.05;
        } else {
            ++finished;
            upper *= 0.85;
        }
        for (auto& e : fs::directory_iterator(out.parent_path())) {
            if (e.path() == out) {
                // Never a partial target.
                ASSERT_EQ(fs::file_size(out), complete.size()) << "round " << round;
                ++written;
                continue;
            }
            ++leftovers;
            EXPECT_EQ(fs::file_size(e.path()), complete.size()) << e.path();
            fs::remove(e.path());
        }
    }
    std::printf("%d exports killed, %d finished, %d times a target, %d left a temporary file\n",
                kills, finished, written, leftovers);
    EXPECT_EQ(kills, 40);
    EXPECT_LE(leftovers, 1);
    if (fs::exists(out)) {
        EXPECT_EQ(slurp(out), complete);
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Regression (found 2026-12-26, trying the exports under a memory limit): with several tracks under
// a memory limit, std::bad_alloc escaped the merge and the program aborted. Five tracks whose
// merging chain subdivides each into 3 million points (within the work budget) now run out of
// memory with a message and exit status 1, wherever the memory ends.
TEST_F(HeadlessFiles, MemoryThatRunsOutIsReportedNotAborted) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
    ApplicationModel model;
    for (int t = 0; t < 5; ++t) {
        GPSPointBuffer track;
        for (int i = 0; i < 2; ++i) {
            GPSPoint p;
            p.setUtm(5400000.0 + t, 450000.0 + 30000.0 * i, 200.0);
            track.push_back(p);
        }
        fs::path seg = dir / ("t" + std::to_string(t) + ".seg");
        ASSERT_TRUE(writeSegmentFile(seg.string(), track));
        TrackRecord record;
        record.id = model.nextTrackId++;
        record.path = seg.string();
        model.tracks.push_back(record);
    }
    model.mergingChain.append(new ConfSubdivideFilter(0.01f));
    MergingBlock block;
    block.id = model.nextBlockId++;
    block.primaryTrackId = 1;
    block.secondaryTrackIds = {2, 3, 4, 5};
    block.matchingFilter = model.filterPrototypes.prototypes()[7]->cloneMatchingFilter();
    block.mergingFilter = model.filterPrototypes.prototypes()[8]->cloneMergingFilter();
    model.blocks.push_back(block);
    ASSERT_TRUE(model.saveProject((dir / "big.gpr").string()));
    model.shutdown();

    RunResult run = runPathweave({"--export-merged=" + (dir / "merged.seg").string(), "--block=1",
                                  (dir / "big.gpr").string()},
                                 errFile, 1ll << 30);
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("Nedostatek paměti"), std::string::npos) << run.err;
}

}  // namespace
