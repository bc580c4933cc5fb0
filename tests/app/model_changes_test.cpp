// Change tracking of the model: every operation that changes the content
// reports one change with the content before and after, cancelled ones
// report none, restoring either side gives that content back exactly, and
// deleting tracks that blocks use asks first.
#include "app/model_changes.h"

#include <gtest/gtest.h>

#include <functional>

#include "app_fakes.h"

namespace {

using apptest::ScriptedUserInterface;

// Keeps a copy of each reported change in order of arrival. A change carries the content before
// and after it, so a test can restore either side later.
struct Recorder : ModelChangeListener {
    std::vector<ModelChange> changes;
    void modelChanged(const ModelChange& change) override { changes.push_back(change); }
};

// Serialises the model's content to memory in the project format. Comparing these bytes covers
// tracks, chains and blocks at once, including filter parameters, without a comparison written for
// each type.
std::vector<uint8_t> bytesOf(ApplicationModel& model) {
    ProjectData data = projectDataOf(model);
    MemoryArchiveDataSource target;
    writeProject(model.filterPrototypes, data, target);
    return target.data();
}

class ModelChangesTest : public ::testing::Test {
  protected:
    ScriptedUserInterface ui;
    ApplicationModel model{&ui};
    Recorder recorder;

    // Leaves tracks 1 to 3, two filters in the matching chain and block 1 with primary 1,
    // secondaries 2 and 3 and a matching filter. The block has no merging filter. Dialog answers
    // are scripted before the calls that use them and are taken in order.
    void SetUp() override {
        model.setChangeListener(&recorder);
        model.addTrackFiles({"/t/a.seg", "/t/b.seg", "/t/c.seg"});
        ui.filterAnswers = {0, 1};
        model.addFilter(ChainIndex::Matching);
        model.addFilter(ChainIndex::Matching);
        model.addBlock();
        // One inner list per dialog: the first answers the choice of the primary track, the second
        // the choice of secondaries. Tracks are picked by their caption, the id and path joined by
        // a colon.
        ui.trackAnswers = {{"1:/t/a.seg"}, {"2:/t/b.seg", "3:/t/c.seg"}};
        model.choosePrimaryTrack(1);
        model.addSecondaryTracks(1);
        ui.filterAnswers = {0};
        model.chooseMatchingFilter(1);
        // Drops the changes made by the setup, so tests count their own. The modified mark and the
        // change count are not reset by this.
        recorder.changes.clear();
    }
};

// Runs each operation on a new model and expects one change with the right description, then goes
// back to the content before it and forward again. A new operation that changes content belongs in
// this table.
TEST_F(ModelChangesTest, EachOperationIsOneChangeThatRestoresExactly) {
    struct Case {
        const char* description;
        std::function<void(ApplicationModel&, ScriptedUserInterface&)> run;
        // False where a fresh filter object replaces an equal one.
        bool changesBytes = true;
    };
    const Case cases[] = {
        {"Přidání záznamů", [](auto& m, auto&) { m.addTrackFiles({"/t/d.seg"}); }},
        {"Přidání záznamů",
         [](auto& m, auto& u) {
             u.openAnswers.push_back({"/t/e.seg", "/t/f.seg"});
             m.addTracks();
         }},
        {"Smazání záznamů", [](auto& m, auto&) { m.deleteTracks({2}); }},
        {"Barva záznamu",
         [](auto& m, auto& u) {
             u.colourAnswers.push_back(0x123456);
             m.configureTrack(3);
         }},
        {"Nalezení souboru",
         [](auto& m, auto& u) {
             u.openAnswers.push_back({"/u/a.seg"});
             m.relinkTrack(1);
         }},
        {"Přidání filtru",
         [](auto& m, auto& u) {
             u.filterAnswers.push_back(2);
             m.addFilter(ChainIndex::Merging);
         }},
        {"Přesun filtru", [](auto& m, auto&) { m.moveFilterUp(ChainIndex::Matching, 1); }},
        {"Přesun filtru", [](auto& m, auto&) { m.moveFilterDown(ChainIndex::Matching, 0); }},
        {"Smazání filtru", [](auto& m, auto&) { m.deleteFilter(ChainIndex::Matching, 0); }},
        {"Přidání bloku", [](auto& m, auto&) { m.addBlock(); }},
        {"Smazání bloku", [](auto& m, auto&) { m.deleteBlock(1); }},
        {"Přejmenování bloku", [](auto& m, auto&) { m.setBlockName(1, "Okruh"); }},
        {"Barva bloku",
         [](auto& m, auto& u) {
             u.colourAnswers.push_back(0x00FF00);
             m.chooseMatchColour(1);
         }},
        {"Barva bloku",
         [](auto& m, auto& u) {
             // Colour 0 is black, a real answer; it must not be taken for a cancelled dialog.
             u.colourAnswers.push_back(0);
             m.chooseMergedColour(1);
         }},
        {"Filtr bloku",
         [](auto& m, auto& u) {
             // The block already got filter 0 in its setup. Choosing 0 again puts in an equal one,
             // so a change is reported while the bytes stay the same.
             u.filterAnswers.push_back(0);
             m.chooseMatchingFilter(1);
         },
         false},
        {"Filtr bloku",
         [](auto& m, auto& u) {
             // Also index 0, but the block starts without a merging filter, so here the bytes do
             // differ.
             u.filterAnswers.push_back(0);
             m.chooseMergingFilter(1);
         }},
        {"Primární trasa bloku",
         [](auto& m, auto& u) {
             u.trackAnswers.push_back({"3:/t/c.seg"});
             m.choosePrimaryTrack(1);
         }},
        {"Přidání sekundárních tras",
         [](auto& m, auto& u) {
             u.trackAnswers.push_back({"1:/t/a.seg"});
             m.addSecondaryTracks(1);
         }},
        {"Odebrání sekundárních tras", [](auto& m, auto&) { m.removeSecondaryTracks(1, {3}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedUserInterface caseUi;
        ApplicationModel fresh(&caseUi);
        Recorder changes;
        // Same starting content as the fixture's model, built the same way.
        fresh.addTrackFiles({"/t/a.seg", "/t/b.seg", "/t/c.seg"});
        caseUi.filterAnswers = {0, 1};
        fresh.addFilter(ChainIndex::Matching);
        fresh.addFilter(ChainIndex::Matching);
        fresh.addBlock();
        caseUi.trackAnswers = {{"1:/t/a.seg"}, {"2:/t/b.seg", "3:/t/c.seg"}};
        fresh.choosePrimaryTrack(1);
        fresh.addSecondaryTracks(1);
        caseUi.filterAnswers = {0};
        fresh.chooseMatchingFilter(1);
        // Attached only after the starting content is built, so the recorder sees nothing but the
        // operation under test.
        fresh.setChangeListener(&changes);
        // Without this the model would still be marked modified from its building, and the check
        // of isModified() below would prove nothing.
        fresh.markUnmodified();

        std::vector<uint8_t> before = bytesOf(fresh);
        uint64_t count = fresh.changeCount();
        c.run(fresh, caseUi);
        // Must stop here on a wrong count, since the lines below read changes[0].
        ASSERT_EQ(changes.changes.size(), 1u);
        EXPECT_EQ(changes.changes[0].description, c.description);
        EXPECT_EQ(fresh.changeCount(), count + 1);
        EXPECT_TRUE(fresh.isModified());
        std::vector<uint8_t> after = bytesOf(fresh);
        if (c.changesBytes) {
            EXPECT_NE(after, before);
        }

        // Back first, then forward from the restored content, the way undo followed by redo would
        // use a change.
        restoreModelState(fresh, changes.changes[0].before);
        EXPECT_EQ(bytesOf(fresh), before);
        restoreModelState(fresh, changes.changes[0].after);
        EXPECT_EQ(bytesOf(fresh), after);
        EXPECT_EQ(changes.changes.size(), 1u);  // restoring reports nothing
    }
}

// No answers are left in the script, so each dialog opened here counts as cancelled. The other
// calls have nothing to do: the filter is already first, the chain is empty, the name is equal or
// the id is unknown.
TEST_F(ModelChangesTest, CancelledOrEmptyOperationsAreNoChange) {
    uint64_t count = model.changeCount();
    model.addTracks();                            // file dialog cancelled
    model.configureTrack(1);                      // colour dialog cancelled
    model.addFilter(ChainIndex::Matching);        // no filter chosen
    model.moveFilterUp(ChainIndex::Matching, 0);  // already at the top
    model.deleteFilter(ChainIndex::Merging, 0);   // empty chain
    model.chooseMatchColour(1);                   // cancelled
    model.choosePrimaryTrack(1);
    model.relinkTrack(1);
    model.setBlockName(1, "");  // the name it already has
    // Recomputing renews results, not content, so it is no change either.
    model.recomputeBlocks();
    model.deleteTracks({42});
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_EQ(model.changeCount(), count);
}

// Successive edits of one block's name share a key that is not empty, which lets a listener join
// them; another block has a different key.
TEST_F(ModelChangesTest, NameEditsCarryOneKeyPerBlock) {
    model.addBlock();
    model.setBlockName(1, "O");
    model.setBlockName(1, "Ok");
    model.setBlockName(2, "X");
    // Change 0 is the added block, 1 and 2 are the names of block 1, and 3 is the name of block 2.
    ASSERT_EQ(recorder.changes.size(), 4u);
    EXPECT_EQ(recorder.changes[0].mergeKey, "");
    EXPECT_EQ(recorder.changes[1].mergeKey, recorder.changes[2].mergeKey);
    EXPECT_NE(recorder.changes[2].mergeKey, recorder.changes[3].mergeKey);
    EXPECT_FALSE(recorder.changes[1].mergeKey.empty());
}

TEST_F(ModelChangesTest, LoadSaveAndNewProjectClearTheMark) {
    apptest::TempDir dir;
    // The fixture built its content through ordinary operations, so the model starts out modified.
    EXPECT_TRUE(model.isModified());
    ASSERT_TRUE(model.saveProject(dir.file("p.gpr")));
    EXPECT_FALSE(model.isModified());
    EXPECT_EQ(model.projectPath(), dir.file("p.gpr"));
    model.addBlock();
    EXPECT_TRUE(model.isModified());
    ASSERT_TRUE(model.loadProject(dir.file("p.gpr")));
    EXPECT_FALSE(model.isModified());
    model.addBlock();
    model.newProject();
    EXPECT_FALSE(model.isModified());
    EXPECT_TRUE(model.projectPath().empty());
    EXPECT_TRUE(model.tracks.empty() && model.blocks.empty());
    // A failed save keeps the mark.
    model.addBlock();
    EXPECT_FALSE(model.saveProject(dir.file("no/such/folder/p.gpr")));
    EXPECT_TRUE(model.isModified());
}

// The cases can share one model because each is answered "no" and leaves the tracks in place for
// the next.
TEST_F(ModelChangesTest, DeletingTracksThatBlocksUseAsksFirst) {
    struct Case {
        std::vector<int32_t> ids;
        bool asked;
        const char* mentions;
    };
    const Case cases[] = {
        {{1}, true, "primární trasa 1"},
        {{3}, true, "sekundární trasa 3"},
        {{2, 3}, true, "sekundární trasa 2"},
    };
    for (const Case& c : cases) {
        ui.questions.clear();
        ui.yesNoAnswers = {false};
        size_t tracks = model.tracks.size();
        model.deleteTracks(c.ids);
        ASSERT_EQ(ui.questions.size(), 1u);
        EXPECT_EQ(ui.questions[0].caption, kDeleteTracksCaption);
        EXPECT_NE(ui.questions[0].text.find(c.mentions), std::string::npos) << ui.questions[0].text;
        // The block is named by its id, a colon and its name; the fixture's block has an empty
        // name, which leaves „1:“.
        EXPECT_NE(ui.questions[0].text.find("„1:“"), std::string::npos) << ui.questions[0].text;
        EXPECT_EQ(model.tracks.size(), tracks);  // "no" keeps them
    }
    EXPECT_TRUE(recorder.changes.empty());
    ui.yesNoAnswers = {true};
    model.deleteTracks({1});
    // The block survives the loss of its primary track; -1 stands for no primary.
    EXPECT_EQ(model.findBlock(1)->primaryTrackId, -1);
    // A track no block uses goes without a question.
    model.addTrackFiles({"/t/free.seg"});
    ui.questions.clear();
    // The new track has id 4 although only two tracks were left: the id of the deleted track 1 is
    // not given out again.
    model.deleteTracks({4});
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(model.findTrack(4), nullptr);
}

}  // namespace
