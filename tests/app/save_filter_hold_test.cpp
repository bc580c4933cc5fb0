// A project that someone sent writes nothing outside its own folder until
// the user allows it: save filters are held at load, by their targets with
// ".." and symbolic links resolved.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/application_model.h"
#include "app/project_file.h"
#include "core/messages.h"
#include "filters/save_gps_segment.h"
#include "tests/app/app_fakes.h"

namespace fs = std::filesystem;

namespace {

class SaveFilterHold : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "proj" / "sub");
        fs::create_directories(dir.path() / "other");
        fs::create_directory_symlink(dir.path() / "other", dir.path() / "proj" / "link");
        track = apptest::writeRoute(dir, "proj/a.seg", 20);
        previous = setMessageSink([](const std::string&, const std::string&) {});
    }
    void TearDown() override { setMessageSink(previous); }

    std::string at(const std::string& name) const { return dir.file(name); }

    // A project in proj/ whose merging chain holds one save filter per case.
    void writeProject(const std::vector<std::pair<std::string, bool>>& filters) {
        ApplicationModel model;
        TrackRecord record;
        record.id = model.nextTrackId++;
        record.path = track;
        model.tracks.push_back(record);
        for (const auto& [target, pathOnly] : filters)
            model.mergingChain.append(new ConfSaveGPSSegmentFilter(target, pathOnly));
        ASSERT_TRUE(model.saveProject(at("proj/p.gpr")));
        model.shutdown();
    }
    // The files below the temporary folder, symbolic links not followed.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (auto& e : fs::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file() && !e.is_symlink())
                names.insert(e.path().lexically_relative(dir.path()).string());
        return names;
    }

    apptest::TempDir dir;
    std::string track;
    MessageSink previous;
};

TEST_F(SaveFilterHold, TargetsOutsideTheProjectFolderAreHeldUntilAllowed) {
    const std::string outside = at("other/absolute.seg");
    writeProject({
        {"inside.seg", false},             // relative: into the project's folder
        {"sub/folder.seg", true},          // the track's name in proj/sub
        {"../proj/back.seg", false},       // out and in again: inside
        {outside, false},                  // elsewhere
        {"../other/relative.seg", false},  // proj/.. is outside
        {"link/through.seg", false},       // a link inside that leads outside
    });
    apptest::ScriptedUserInterface ui;
    ApplicationModel model(&ui);
    ASSERT_TRUE(model.loadProject(at("proj/p.gpr")));

    // Asked once, naming every target as resolved.
    const std::vector<std::string> held = {outside, at("other/relative.seg"),
                                           at("other/through.seg")};
    ASSERT_EQ(ui.saveFilterQuestions.size(), 1u);
    EXPECT_EQ(ui.saveFilterQuestions[0], held);
    std::vector<std::string> reported;
    for (const auto& filter : model.heldSaveFilters())
        reported.insert(reported.end(), filter.targets.begin(), filter.targets.end());
    EXPECT_EQ(reported, held);

    // Refused: only the targets inside are written.
    const std::set<std::string> before = files();
    model.computeTrackOutput(model.tracks.front(), ChainIndex::Merging);
    std::set<std::string> written = files();
    for (const std::string& name : before)
        written.erase(name);
    EXPECT_EQ(written,
              (std::set<std::string>{"proj/inside.seg", "proj/sub/a.seg", "proj/back.seg"}));

    // Allowed later: every filter writes.
    model.allowSaveFilters();
    EXPECT_TRUE(model.heldSaveFilters().empty());
    model.computeTrackOutput(model.tracks.front(), ChainIndex::Merging);
    for (const char* name : {"other/absolute.seg", "other/relative.seg", "other/through.seg"})
        EXPECT_TRUE(fs::exists(at(name))) << name;

    // Saving writes the filters as read: the project comes out byte for byte.
    ASSERT_TRUE(model.saveProject(at("proj/again.gpr")));
    std::ifstream a(at("proj/p.gpr"), std::ios::binary), b(at("proj/again.gpr"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(b), {}));
    model.shutdown();
}

TEST_F(SaveFilterHold, AnsweringYesAtLoadReleasesThemAndSessionFiltersAreNeverHeld) {
    writeProject({{at("other/yes.seg"), false}});
    apptest::ScriptedUserInterface ui;
    ui.saveFilterAnswers.push_back(true);
    ApplicationModel model(&ui);
    ASSERT_TRUE(model.loadProject(at("proj/p.gpr")));
    EXPECT_EQ(ui.saveFilterQuestions.size(), 1u);
    EXPECT_TRUE(model.heldSaveFilters().empty());
    model.computeTrackOutput(model.tracks.front(), ChainIndex::Merging);
    EXPECT_TRUE(fs::exists(at("other/yes.seg")));

    // A filter the user adds in this session writes as it always did.
    model.matchingChain.append(new ConfSaveGPSSegmentFilter(at("other/session.seg"), false));
    EXPECT_TRUE(model.heldSaveFilters().empty());
    model.computeTrackOutput(model.tracks.front(), ChainIndex::Matching);
    EXPECT_TRUE(fs::exists(at("other/session.seg")));

    // A project without such filters asks nothing.
    writeProject({{"inside.seg", false}});
    ASSERT_TRUE(model.loadProject(at("proj/p.gpr")));
    EXPECT_EQ(ui.saveFilterQuestions.size(), 1u);
    model.shutdown();
}

}  // namespace
