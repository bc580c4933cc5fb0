#include "core/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool writeAtomically(const std::string& target, const std::string& data) {
    AtomicFile file(target);
    FILE* stream = file.open();
    if (stream == nullptr)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), stream) == data.size();
    return file.commit(ok);
}

mode_t currentUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Runs every test once with anonymous temporary files and once with the named
// fallback, which must behave alike.
class AtomicFileTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pw_atomic_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        AtomicFile::setAnonymousTemporaries(GetParam());
    }
    void TearDown() override {
        AtomicFile::setAnonymousTemporaries(true);
        fs::remove_all(dir);
    }
    // Every name in the folder, links included, recursively.
    std::set<std::string> names() const {
        std::set<std::string> result;
        for (auto& e : fs::recursive_directory_iterator(dir))
            result.insert(e.path().lexically_relative(dir).string());
        return result;
    }
    std::string at(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

TEST_P(AtomicFileTest, NewAndReplacedFilesKeepTheirModeAndLeaveNothingElse) {
    ASSERT_TRUE(writeAtomically(at("new.seg"), "first"));
    EXPECT_EQ(slurp(at("new.seg")), "first");
    EXPECT_EQ(fs::status(at("new.seg")).permissions(),
              fs::perms(0666 & ~currentUmask()) & fs::perms::all);

    // A replaced file keeps its permission bits, whatever they are.
    for (mode_t mode : {0400, 0640, 0755, 0600}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(at("new.seg").c_str(), mode), 0);
        ASSERT_TRUE(writeAtomically(at("new.seg"), "mode " + std::to_string(mode)));
        EXPECT_EQ(slurp(at("new.seg")), "mode " + std::to_string(mode));
        struct stat info {};
        ASSERT_EQ(::stat(at("new.seg").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
    EXPECT_EQ(names(), (std::set<std::string>{"new.seg"}));
}

// Writing to a symbolic link writes the file it points to, as editors do; the
// links stay links.
TEST_P(AtomicFileTest, WritesThroughSymbolicLinks) {
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "links");
    std::ofstream(dir / "real" / "data.seg") << "old";
    ::chmod(at("real/data.seg").c_str(), 0604);
    fs::create_symlink("../real/data.seg", dir / "links" / "relative.seg");
    fs::create_symlink(dir / "links" / "relative.seg", dir / "absolute.seg");  // a chain
    fs::create_symlink("real/none.seg", dir / "dangling.seg");
    struct Case {
        const char* write;
        const char* reads;
    } cases[] = {
        {"links/relative.seg", "real/data.seg"},
        {"absolute.seg", "real/data.seg"},
        {"dangling.seg", "real/none.seg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.write);
        ASSERT_TRUE(writeAtomically(at(c.write), c.write));
        EXPECT_TRUE(fs::is_symlink(at(c.write)));
        EXPECT_EQ(slurp(at(c.reads)), c.write);
    }
    struct stat info {};
    ASSERT_EQ(::stat(at("real/data.seg").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_EQ(names(),
              (std::set<std::string>{"real", "real/data.seg", "real/none.seg", "links",
                                     "links/relative.seg", "absolute.seg", "dangling.seg"}));
    EXPECT_EQ(followSymlinks(at("absolute.seg")), at("links/../real/data.seg"));
    EXPECT_EQ(followSymlinks(at("real/data.seg")), at("real/data.seg"));
}

// Whatever fails, the target stays as it was, no temporary file remains, and
// the error says why.
TEST_P(AtomicFileTest, FailuresKeepTheTargetAndSayWhy) {
    std::ofstream(dir / "keep.seg") << "kept";
    fs::create_directories(dir / "folder.seg");
    fs::create_symlink("loop_b", dir / "loop_a");
    fs::create_symlink("loop_a", dir / "loop_b");
    const std::set<std::string> before = names();
    struct Case {
        const char* target;
        int error;
    } cannotOpen[] = {{"none/x.seg", ENOENT}, {"folder.seg", EISDIR}, {"loop_a", ELOOP}};
    for (const auto& c : cannotOpen) {
        SCOPED_TRACE(c.target);
        AtomicFile file(at(c.target));
        EXPECT_EQ(file.open(), nullptr);
        EXPECT_EQ(file.error(), c.error);
        EXPECT_FALSE(file.commit());
    }
    {
        // A write failure the caller saw keeps its errno.
        AtomicFile file(at("keep.seg"));
        std::fputs("partial", file.open());
        errno = ENOSPC;
        EXPECT_FALSE(file.commit(false));
        EXPECT_EQ(file.error(), ENOSPC);
        EXPECT_EQ(file.errorText(), "No space left on device");
    }
    {
        AtomicFile file(at("keep.seg"));
        std::fputs("partial", file.open());
        // not committed: the destructor discards it
    }
    EXPECT_EQ(slurp(at("keep.seg")), "kept");
    EXPECT_EQ(names(), before);
}

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "anonymous" : "named"; });

// While the data is being written, the folder holds no new name at all where
// the file system has anonymous files (tmpfs, ext4, xfs, btrfs have them).
TEST(AtomicFileAnonymous, NothingIsVisibleBeforeTheCommit) {
    char pattern[] = "/tmp/pw_atomic_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fs::path dir = pattern;
    {
        AtomicFile file((dir / "out.seg").string());
        FILE* stream = file.open();
        ASSERT_NE(stream, nullptr);
        if (!file.anonymous()) {
            fs::remove_all(dir);
            GTEST_SKIP() << "this file system has no anonymous files";
        }
        std::fputs("data", stream);
        std::fflush(stream);
        EXPECT_TRUE(fs::is_empty(dir));
        EXPECT_TRUE(file.commit());
    }
    EXPECT_EQ(slurp(dir / "out.seg"), "data");
    fs::remove_all(dir);
}

// A process ended by SIGINT or SIGTERM in the middle of a write removes its
// named temporary file; one killed with SIGKILL while writing an anonymous
// file leaves nothing either. The target keeps its old content in every case.
TEST(AtomicFileSignals, InterruptedWritesLeaveNoTemporaryFile) {
    struct Case {
        int signal;
        bool anonymous;
    } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGKILL, true}, {SIGTERM, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + (c.anonymous ? " anonymous" : " named"));
        char pattern[] = "/tmp/pw_atomic_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        fs::path dir = pattern;
        std::ofstream(dir / "out.seg") << "old";
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            AtomicFile::setAnonymousTemporaries(c.anonymous);
            AtomicFile file((dir / "out.seg").string());
            FILE* stream = file.open();
            if (stream == nullptr)
                ::_exit(10);
            std::string block(1 << 16, 'x');
            std::fwrite(block.data(), 1, block.size(), stream);
            std::fflush(stream);
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1)
                ::_exit(11);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        // The writer is mid-way: a named temporary file exists unless anonymous.
        size_t entries = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
        EXPECT_EQ(entries, c.anonymous ? 1u : 2u);
        ::kill(pid, c.signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.signal);
        std::set<std::string> left;
        for (auto& e : fs::directory_iterator(dir))
            left.insert(e.path().filename().string());
        EXPECT_EQ(left, std::set<std::string>{"out.seg"});
        EXPECT_EQ(slurp(dir / "out.seg"), "old");
        fs::remove_all(dir);
    }
}

}  // namespace
