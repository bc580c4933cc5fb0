// Portable projects: track paths in or below the project's folder are stored
// relative to it and resolved against it, paths read from a file are written
// back as they were read, missing files are reported once at load, and a
// track can be pointed at another file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/application_model.h"
#include "app/project_file.h"
#include "app/track_paths.h"
#include "app_fakes.h"

namespace {

using apptest::ScriptedUserInterface;
using apptest::TempDir;
namespace fs = std::filesystem;

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The track paths as a saved project file holds them.
std::vector<std::string> storedPaths(const std::string& project) {
    ApplicationModel reader;
    std::vector<uint8_t> bytes = readBytes(project);
    MemoryArchiveDataSource source(bytes);
    ProjectReadResult read = readProject(reader.filterPrototypes, source, "");
    EXPECT_TRUE(read.ok) << read.text;
    return read.storedTrackPaths;
}

TEST(TrackPathsTest, PathBelowFolder) {
    struct Case {
        const char* path;
        const char* folder;
        const char* expected;  // null: none
    };
    const Case cases[] = {
        {"/p/r1.seg", "/p", "r1.seg"},
        {"/p/sub/r2.seg", "/p", "sub/r2.seg"},
        {"/p/sub/deeper/r3.seg", "/p/", "sub/deeper/r3.seg"},
        {"/p/./sub/../r1.seg", "/p", "r1.seg"},
        {"/p/r1.seg", "/p/sub/..", "r1.seg"},
        {"/q/r1.seg", "/p", nullptr},
        {"/p2/r1.seg", "/p", nullptr},  // a neighbour sharing the prefix
        {"/p/../q/r1.seg", "/p", nullptr},
        {"/p", "/p", nullptr},
        {"/p/", "/p", nullptr},
        {"r1.seg", "/p", nullptr},
        {"C:\\p\\r1.seg", "/p", nullptr},
        {"/p/r1.seg", "", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string> got = pathBelowFolder(c.path, c.folder);
        if (c.expected == nullptr)
            EXPECT_FALSE(got) << c.path << " in " << c.folder << " gave " << got.value_or("");
        else
            EXPECT_EQ(got.value_or("(none)"), c.expected) << c.path << " in " << c.folder;
    }
}

TEST(TrackPathsTest, ResolveTrackPath) {
    EXPECT_EQ(resolveTrackPath("r1.seg", "/p"), "/p/r1.seg");
    EXPECT_EQ(resolveTrackPath("sub/r2.seg", "/p/"), "/p/sub/r2.seg");
    EXPECT_EQ(resolveTrackPath("/q/r1.seg", "/p"), "/q/r1.seg");
    EXPECT_EQ(resolveTrackPath("C:\\d\\r1.seg", "/p"), "C:\\d\\r1.seg");
    EXPECT_EQ(resolveTrackPath("", "/p"), "");
    EXPECT_EQ(resolveTrackPath("r1.seg", ""), "r1.seg");
}

class PortableProjectTest : public ::testing::Test {
  protected:
    TempDir dir;
    ScriptedUserInterface ui;
    ApplicationModel model{&ui};
    std::string project;
    std::string outside;

    void SetUp() override {
        fs::create_directories(dir.path() / "proj" / "sub");
        fs::create_directories(dir.path() / "elsewhere");
        apptest::writeRoute(dir, "proj/r1.seg", 40);
        apptest::writeRoute(dir, "proj/sub/r2.seg", 40, 3.0);
        outside = apptest::writeRoute(dir, "elsewhere/r3.seg", 40, -3.0);
        project = dir.file("proj/p.gpr");
        model.addTrackFiles({dir.file("proj/r1.seg"), dir.file("proj/sub/r2.seg"), outside});
    }
};

TEST_F(PortableProjectTest, TracksInsideAreStoredRelativeOthersAsGiven) {
    ASSERT_TRUE(model.saveProject(project));
    EXPECT_EQ(storedPaths(project), (std::vector<std::string>{"r1.seg", "sub/r2.seg", outside}));
}

TEST_F(PortableProjectTest, MovedFolderOpensWithItsTracks) {
    ASSERT_TRUE(model.saveProject(project));
    fs::rename(dir.path() / "proj", dir.path() / "moved");
    std::string moved = dir.file("moved/p.gpr");

    ScriptedUserInterface ui2;
    ApplicationModel loaded(&ui2);
    ASSERT_TRUE(loaded.loadProject(moved));
    EXPECT_TRUE(ui2.messages.empty());
    std::vector<std::string> paths;
    for (const TrackRecord& track : loaded.tracks)
        paths.push_back(track.path);
    EXPECT_EQ(paths, (std::vector<std::string>{dir.file("moved/r1.seg"),
                                               dir.file("moved/sub/r2.seg"), outside}));
    // The tracks are read from their new place: every chain output has points.
    for (TrackRecord& track : loaded.tracks)
        EXPECT_EQ(loaded.computeTrackOutput(track, ChainIndex::Matching)->size(), 40u)
            << track.path;
    EXPECT_TRUE(ui2.messages.empty());

    // Saved again in place, it comes out as it was read.
    std::vector<uint8_t> before = readBytes(moved);
    ASSERT_TRUE(loaded.saveProject(moved));
    EXPECT_EQ(readBytes(moved), before);
}

TEST_F(PortableProjectTest, SavingElsewhereKeepsEveryTrackReachable) {
    ASSERT_TRUE(model.saveProject(project));
    ApplicationModel loaded(&ui);
    ASSERT_TRUE(loaded.loadProject(project));
    // Into another folder: the relative ones now lie outside it.
    std::string other = dir.file("elsewhere/copy.gpr");
    ASSERT_TRUE(loaded.saveProject(other));
    EXPECT_EQ(
        storedPaths(other),
        (std::vector<std::string>{dir.file("proj/r1.seg"), dir.file("proj/sub/r2.seg"), "r3.seg"}));
    EXPECT_EQ(loaded.projectPath(), other);
    // Into a parent folder: still below it.
    std::string parent = dir.file("parent.gpr");
    ASSERT_TRUE(loaded.saveProject(parent));
    EXPECT_EQ(storedPaths(parent),
              (std::vector<std::string>{"proj/r1.seg", "proj/sub/r2.seg", "elsewhere/r3.seg"}));
}

TEST_F(PortableProjectTest, PathsReadAreWrittenBackAsRead) {
    // A project made elsewhere: absolute paths into its own folder, a path
    // with "./" and one with "..", all naming existing files.
    ProjectData data;
    data.nextTrackId = 5;
    data.tracks = {TrackRecord{1, dir.file("proj/r1.seg"), 1}, TrackRecord{2, "./sub/r2.seg", 2},
                   TrackRecord{3, "sub/../r1.seg", 3}, TrackRecord{4, outside, 4}};
    MemoryArchiveDataSource bytes;
    writeProject(model.filterPrototypes, data, bytes);
    {
        std::ofstream out(project, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data().data()),
                  static_cast<std::streamsize>(bytes.data().size()));
    }
    ApplicationModel loaded(&ui);
    ASSERT_TRUE(loaded.loadProject(project));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_TRUE(loaded.saveProject(project));
    EXPECT_EQ(readBytes(project), bytes.data());

    // A track pointed at another file is stored by the rule again.
    ui.openAnswers.push_back({dir.file("proj/sub/r2.seg")});
    loaded.relinkTrack(1);
    ASSERT_TRUE(loaded.saveProject(project));
    EXPECT_EQ(storedPaths(project),
              (std::vector<std::string>{"sub/r2.seg", "./sub/r2.seg", "sub/../r1.seg", outside}));
}

TEST_F(PortableProjectTest, MissingFilesAreReportedOnceAndCanBeFound) {
    ASSERT_TRUE(model.saveProject(project));
    fs::rename(dir.path() / "proj" / "r1.seg", dir.path() / "elsewhere" / "found.seg");
    fs::remove(outside);

    ScriptedUserInterface ui2;
    ApplicationModel loaded(&ui2);
    ASSERT_TRUE(loaded.loadProject(project));
    // The default report: one message per missing file, in track order.
    ASSERT_EQ(ui2.messages.size(), 2u);
    EXPECT_EQ(ui2.messages[0].text, "File \"" + dir.file("proj/r1.seg") + "\" load failed");
    EXPECT_EQ(ui2.messages[1].text, "File \"" + outside + "\" load failed");
    EXPECT_EQ(loaded.missingFiles(), (std::set<std::string>{dir.file("proj/r1.seg"), outside}));
    EXPECT_FALSE(loaded.isModified());

    // Pointing the track at the moved file: found, a change, stored relative
    // to the project when saved below it.
    ui2.openAnswers.push_back({dir.file("elsewhere/found.seg")});
    loaded.relinkTrack(1);
    EXPECT_EQ(loaded.findTrack(1)->path, dir.file("elsewhere/found.seg"));
    EXPECT_TRUE(loaded.isModified());
    EXPECT_EQ(loaded.computeTrackOutput(*loaded.findTrack(1), ChainIndex::Matching)->size(), 40u);
    // Cancelling the file dialog changes nothing.
    uint64_t changes = loaded.changeCount();
    loaded.relinkTrack(3);
    EXPECT_EQ(loaded.changeCount(), changes);
    EXPECT_EQ(ui2.messages.size(), 2u);
}

}  // namespace
