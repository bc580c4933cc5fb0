/*
 * Drives the application model with a scripted user interface in place of the windows. Tests add
 * records straight into the model or let it ask for them, call an edit or a rebuild, and compare
 * the model's own records, the lists and messages the interface received, and the display pipeline
 * held by displayManager. Many checks count refreshes, since an edit that changes nothing is
 * expected to schedule none, with configureTrack as the exception. Tests that paint, save or
 * report on tracks write real segment files first.
 */
#include "app/application_model.h"
#include "app/track_palette.h"

#include <gtest/gtest.h>

#include "app_fakes.h"
#include "core/load_gps_segment.h"
#include "display_fakes.h"
#include "filters/clip_start.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"

namespace {

using apptest::ScriptedUserInterface;
using apptest::TempDir;

TEST(ItemLabelTest, FormatAndParse) {
    EXPECT_EQ(formatItemLabel(3, ""), "3:");
    EXPECT_EQ(formatItemLabel(12, "C:\\tracks\\a.seg"), "12:C:\\tracks\\a.seg");
    struct Case {
        const char* label;
        int32_t id;
    };
    // Parsing skips leading blanks, takes an optional sign and reads digits up to the first other
    // character, so "+5x:9" gives 5 and the tab before 8 does no harm. Text with no digit at that
    // point gives 0. Values beyond 32 bits stop at the nearest limit: 99999999999 becomes
    // INT32_MAX.
    const Case cases[] = {
        {"12:C:\\tracks\\a.seg", 12},
        {"abc:5", 0},
        {"  -7:x", -7},
        {"42", 42},
        {"+5x:9", 5},
        {"", 0},
        {":3", 0},
        {"99999999999:x", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"\t8 :name", 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseItemLabelId(c.label), c.id) << c.label;
}

// Each test starts with a fresh folder, interface and model, and no rebuild has run, so track and
// block displays exist only after the test calls rebuild or an edit that does.
class ModelTest : public ::testing::Test {
  protected:
    // Adds a record directly, with no dialog and no rebuild, so the displays do not know the track
    // until the next rebuild. The colour stays at the record's default, white, where addTracks
    // would take one from the palette.
    TrackRecord& addTrack(const std::string& path) {
        TrackRecord t;
        t.id = model.nextTrackId++;
        t.path = path;
        model.tracks.push_back(t);
        return model.tracks.back();
    }
    // Positions count over the whole catalogue, not within one family: 2, 3 and 4 are processing
    // filters, 7 is a matching filter and 8 a merging one. A change in the catalogue's order
    // therefore breaks the tests that use these numbers.
    ConfigInterface* prototype(size_t position) {
        return model.filterPrototypes.prototypes()[position];
    }
    // A block with the catalogue's matching and merging filters.
    MergingBlock& addBlock(int32_t primary, std::vector<int32_t> secondaries) {
        MergingBlock b;
        b.id = model.nextBlockId++;
        b.primaryTrackId = primary;
        b.secondaryTrackIds = std::move(secondaries);
        // Cloned, so the block owns filters apart from the catalogue's. The track ids above are
        // stored unchecked, which lets a test name tracks that do not exist.
        b.matchingFilter = prototype(7)->cloneMatchingFilter();
        b.mergingFilter = prototype(8)->cloneMergingFilter();
        model.blocks.push_back(b);
        return model.blocks.back();
    }

    TempDir dir;
    // Declared before the model, which is given a pointer to it: members are destroyed in reverse
    // order, so the interface outlives the model.
    ScriptedUserInterface ui;
    ApplicationModel model{&ui};
};

TEST_F(ModelTest, FirstRebuildCreatesAndFillsTheToolDialogs) {
    addTrack("/data/a.seg");
    addTrack("/data/b.seg");
    for (const char* name : {"first", "second"}) {
        model.blocks.emplace_back();
        model.blocks.back().id = model.nextBlockId++;
        model.blocks.back().name = name;
    }
    model.matchingChain.append(prototype(4)->cloneProcessingFilter());
    // The argument true limits the rebuild to the tool dialogs; the check at the end finds no
    // track displays although two tracks exist.
    model.rebuild(true);

    ASSERT_EQ(ui.created.size(), 4u);
    EXPECT_EQ(ui.created[0].first, ToolDialog::Blocks);
    EXPECT_EQ(ui.created[1].first, ToolDialog::TrackList);
    EXPECT_EQ(ui.created[2],
              std::make_pair(ToolDialog::MatchingChain, std::string(kMatchingChainTitle)));
    EXPECT_EQ(ui.created[3],
              std::make_pair(ToolDialog::MergingChain, std::string(kMergingChainTitle)));
    // Blocks are listed newest first, while tracks keep the order in which they were added.
    EXPECT_EQ(ui.blockList, (std::vector<std::string>{"2:second", "1:first"}));
    EXPECT_EQ(ui.trackList, (std::vector<std::string>{"1:/data/a.seg", "2:/data/b.seg"}));
    EXPECT_EQ(ui.matchingChainList, std::vector<std::string>{"Odstranění blizkých bodů"});
    EXPECT_TRUE(ui.mergingChainList.empty());
    EXPECT_EQ(ui.shows, 4);
    // Filling a list clears its dirty flag, which is why the second rebuild leaves the fill counts
    // at 1.
    EXPECT_FALSE(model.blocksDirty || model.tracksDirty || model.chainsDirty);

    // Clean lists are not refilled again, but every dialog is shown again.
    model.rebuild(true);
    EXPECT_EQ(ui.created.size(), 4u);
    EXPECT_EQ(ui.trackFills, 1);
    EXPECT_EQ(ui.blockFills, 1);
    EXPECT_EQ(ui.shows, 8);
    EXPECT_TRUE(model.displayManager->trackDisplays.empty());  // dialogs only
}

TEST_F(ModelTest, AddTracksGivesConsecutiveIdsAndRebuilds) {
    // A direct rebuild schedules no refresh, so the single refresh counted below comes from
    // addTracks.
    model.rebuild(false);
    ui.openAnswers.push_back({"/d/x.seg", "/d/y.seg"});
    model.addTracks();
    ASSERT_EQ(model.tracks.size(), 2u);
    EXPECT_EQ(model.tracks.front().id, 1);
    EXPECT_EQ(model.tracks.back().id, 2);
    EXPECT_EQ(model.tracks.back().path, "/d/y.seg");
    // New tracks take the palette's colours in turn, not white.
    EXPECT_EQ(model.tracks.front().colour, trackPalette()[0]);
    EXPECT_EQ(model.tracks.back().colour, trackPalette()[1]);
    EXPECT_EQ(model.nextTrackId, 3);
    EXPECT_EQ(ui.trackList, (std::vector<std::string>{"1:/d/x.seg", "2:/d/y.seg"}));
    EXPECT_EQ(model.displayManager->trackDisplays.size(), 2u);
    // The legend names a track by its file name.
    EXPECT_EQ(model.displayManager->trackDisplays[1].label, "y.seg");
    EXPECT_EQ(ui.refreshes, 1);

    model.addTracks();  // cancelled
    EXPECT_EQ(model.tracks.size(), 2u);
    EXPECT_EQ(ui.refreshes, 1);
}

TEST_F(ModelTest, DeleteTracksDropsTheirReferencesFromBlocks) {
    addTrack("/a.seg");
    addTrack("/b.seg");
    addTrack("/c.seg");
    // This reference is still used after another block is added and after deleteTracks, so the
    // model's block container must not move its elements when it grows.
    MergingBlock& block = addBlock(1, {2, 3, 2});
    // Ids that name no track (as a project may hold) are not touched.
    MergingBlock& stale = addBlock(77, {77, 3});
    model.rebuild(false);

    model.deleteTracks({});
    EXPECT_EQ(ui.refreshes, 0);

    // Track 1 was the first block's primary, which becomes -1; both entries for track 2 go,
    // leaving {3}. 77 is in the list to delete but names no track, so the second block keeps it in
    // both places. Neither block has an existing primary afterwards, so no block is displayed.
    model.deleteTracks({1, 2, 77});
    EXPECT_EQ(block.primaryTrackId, -1);
    EXPECT_EQ(block.secondaryTrackIds, std::vector<int32_t>{3});
    EXPECT_EQ(stale.primaryTrackId, 77);
    EXPECT_EQ(stale.secondaryTrackIds, (std::vector<int32_t>{77, 3}));
    ASSERT_EQ(model.tracks.size(), 1u);
    EXPECT_EQ(model.tracks.front().id, 3);
    EXPECT_EQ(ui.refreshes, 1);
    EXPECT_EQ(model.displayManager->trackDisplays.size(), 1u);
    EXPECT_TRUE(model.displayManager->blockDisplays.empty());
}

TEST_F(ModelTest, ConfigureTrackStoresAConfirmedColourAndAlwaysRebuilds) {
    TrackRecord& track = addTrack("/a.seg");
    model.configureTrack(track.id);  // cancelled
    EXPECT_EQ(ui.trackColourShown, 0xFFFFFFu);
    EXPECT_EQ(track.colour, 0xFFFFFFu);
    EXPECT_EQ(ui.refreshes, 1);
    ui.colourAnswers.push_back(0x0000FF);
    model.configureTrack(track.id);
    EXPECT_EQ(track.colour, 0x0000FFu);
    EXPECT_EQ(model.displayManager->trackDisplays.at(0).colour, 0x0000FFu);
    model.configureTrack(99);  // no such track: still rebuilds
    EXPECT_EQ(ui.refreshes, 3);
}

TEST_F(ModelTest, ChooseFilterListsOneFamily) {
    ui.filterAnswers = {2, -1, 0, 5};  // the last is past the end of the matching list
    EXPECT_EQ(model.chooseFilter(ConfigInterface::KindProcessing), prototype(2));
    ASSERT_EQ(ui.filterChoices.size(), 1u);
    EXPECT_EQ(ui.filterChoices[0],
              (std::vector<std::string>{"Odstranění schodů", "Zjemňování", "Oříznutí začátku",
                                        "Plovoucí průmer", "Odstranění blizkých bodů", "Vyhlazení",
                                        "Uložení"}));
    EXPECT_EQ(model.chooseFilter(ConfigInterface::KindMatching), nullptr);  // confirmed without a selection
    EXPECT_EQ(ui.filterChoices[1],
              (std::vector<std::string>{"Deformační přiřazování", "Polohové přiřazování"}));
    // The answer is an index into the offered list, not into the catalogue: 0 in the merging list
    // is catalogue position 8, so the model has to map it back.
    EXPECT_EQ(model.chooseFilter(ConfigInterface::KindMerging), prototype(8));
    EXPECT_EQ(ui.filterChoices[2],
              (std::vector<std::string>{"Standardní slučování", "Robustní slučování"}));
    EXPECT_EQ(model.chooseFilter(ConfigInterface::KindMatching), nullptr);  // out of range
    EXPECT_EQ(model.chooseFilter(ConfigInterface::KindProcessing), nullptr);  // cancelled
}

TEST_F(ModelTest, ChainEdits) {
    model.rebuild(false);
    model.addFilter(ChainIndex::Matching);  // cancelled: nothing happens
    EXPECT_EQ(ui.refreshes, 0);
    EXPECT_TRUE(model.matchingChain.empty());

    // Consumed in call order: the matching chain receives 2 and 3, the merging chain 4, each an
    // index into the processing list.
    ui.filterAnswers = {2, 3, 4};
    model.addFilter(ChainIndex::Matching);
    model.addFilter(ChainIndex::Matching);
    model.addFilter(ChainIndex::Merging);
    EXPECT_EQ(ui.refreshes, 3);
    EXPECT_EQ(ui.matchingChainList,
              (std::vector<std::string>{"Oříznutí začátku", "Plovoucí průmer"}));
    EXPECT_EQ(ui.mergingChainList, std::vector<std::string>{"Odstranění blizkých bodů"});
    EXPECT_NE(static_cast<void*>(model.mergingChain.front().get()),
              static_cast<void*>(prototype(4)));
    EXPECT_EQ(model.chain(ChainIndex::Matching).size(), 2u);
    EXPECT_EQ(model.chain(ChainIndex::Merging).size(), 1u);

    // With two filters the valid positions are 0 and 1. Moving the first up or the last down has
    // no neighbour to swap with, and -1 and 2 lie outside the chain, so all four calls are
    // ignored.
    model.moveFilterUp(ChainIndex::Matching, 0);
    model.moveFilterDown(ChainIndex::Matching, 1);
    model.moveFilterDown(ChainIndex::Matching, -1);
    model.deleteFilter(ChainIndex::Matching, 2);
    EXPECT_EQ(ui.refreshes, 3);  // none of these did anything

    model.moveFilterDown(ChainIndex::Matching, 0);
    EXPECT_EQ(ui.matchingChainList,
              (std::vector<std::string>{"Plovoucí průmer", "Oříznutí začátku"}));
    model.moveFilterUp(ChainIndex::Matching, 1);
    EXPECT_EQ(ui.matchingChainList,
              (std::vector<std::string>{"Oříznutí začátku", "Plovoucí průmer"}));

    // The removed filter lives on in the old pipeline; it must drop nothing more.
    RefCounterHolder<ProcessingFilter<GPSPoint>> removed = model.mergingChain.front();
    ASSERT_TRUE(configOf(removed.get())->caches());
    model.deleteFilter(ChainIndex::Merging, 0);
    EXPECT_TRUE(model.mergingChain.empty());
    EXPECT_EQ(configOf(removed.get())->caches()->size(), 0u);
    EXPECT_EQ(ui.refreshes, 6);
}

TEST_F(ModelTest, ConfigureFilterOpensOnlyAnExistingFilter) {
    model.matchingChain.append(prototype(3)->cloneProcessingFilter());
    // The chain has one filter, so -1 and 1 lie on either side of the valid range; the parent
    // still being null shows that neither call reached the filter.
    model.configureFilter(ChainIndex::Matching, -1);
    model.configureFilter(ChainIndex::Matching, 1);
    ConfigInterface* config = configOf(model.matchingChain.front().get());
    EXPECT_EQ(config->parent(), nullptr);
    model.configureFilter(ChainIndex::Matching, 0);
    EXPECT_EQ(config->parent(), &ui);  // redraws go to the frame's timer
}

TEST_F(ModelTest, PerTrackChainsShareTheGlobalFilters) {
    addTrack("/a.seg");
    model.matchingChain.append(prototype(4)->cloneProcessingFilter());
    model.mergingChain.append(prototype(3)->cloneProcessingFilter());
    model.rebuild(false);
    auto& entry = model.displayManager->trackDisplays.at(0);
    auto& chain = *entry.display->display->chain;
    // A loading filter comes first, followed by the filter of the global chain itself, not a
    // clone. Sharing the object is what lets one parameter change reach every track.
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_NE(dynamic_cast<LoadGPSSegmentFilter*>(chain.front().get()), nullptr);
    EXPECT_EQ(chain.back().get(), model.matchingChain.front().get());
    EXPECT_EQ(configOf(model.matchingChain.front().get())->caches()->size(), 1u);
    // The track gets its merging pipeline even though no block uses it, so this filter too has one
    // registered cache.
    EXPECT_EQ(configOf(model.mergingChain.front().get())->caches()->size(), 1u);
    // Nothing is evaluated before it is drawn: the missing file is not even opened.
    EXPECT_FALSE(entry.display->display->outputBuffer);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ModelTest, OnlyBlocksWithMatchingFilterPrimaryAndASecondaryAreDisplayed) {
    addTrack("/a.seg");
    addTrack("/b.seg");
    addBlock(1, {2});                         // shown
    addBlock(1, {2}).matchingFilter.reset();  // no matching filter
    addBlock(1, {9});                         // no existing secondary
    addBlock(5, {2});                         // no primary
    addBlock(2, {1, 1}).mergingFilter.reset();
    model.rebuild(false);
    auto& shown = model.displayManager->blockDisplays;
    // The first and the last block qualify. A missing merging filter does not hide a block, and a
    // secondary listed twice is shown twice.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].secondaries.size(), 1u);
    EXPECT_EQ(shown[0].primaryMatchingDisplay.get(),
              model.displayManager->trackDisplays[0].display.get());
    EXPECT_EQ(shown[1].secondaries.size(), 2u);
    EXPECT_FALSE(shown[1].mergingFilter);
}

// Which cached results a parameter change of each kind of filter drops.
TEST_F(ModelTest, ParameterChangesDropExactlyTheDependentCaches) {
    addTrack(apptest::writeRoute(dir, "a.seg", 60));
    addTrack(apptest::writeRoute(dir, "b.seg", 60, 1.0, 2.0));
    addTrack(apptest::writeRoute(dir, "c.seg", 60, -1.0, 1.0));
    model.matchingChain.append(prototype(4)->cloneProcessingFilter());
    model.mergingChain.append(prototype(3)->cloneProcessingFilter());
    MergingBlock& block = addBlock(1, {2, 3});
    model.rebuild(false);
    DataToDisplayManager& manager = *model.displayManager;
    manager.setClientRect({0, 0, 200, 100});
    manager.fitToWindow(false);
    ASSERT_EQ(manager.blockDisplays.size(), 1u);
    BlockDisplay& shown = manager.blockDisplays[0];

    // One flag for each stage of cached results. A flag is true only when all the tracks or
    // secondaries it covers still hold their result, so a single missing one turns it false.
    struct State {
        bool matchingOutputs, mergingOutputs, correspondences, merged;
    };
    auto state = [&] {
        State s{true, true, true, true};
        for (auto& entry : manager.trackDisplays)
            s.matchingOutputs = s.matchingOutputs && entry.display->display->outputBuffer;
        s.mergingOutputs = bool(shown.primaryMergingDisplay->display->outputBuffer);
        for (auto& secondary : shown.secondaries) {
            s.mergingOutputs = s.mergingOutputs && secondary.mergingDisplay->display->outputBuffer;
            s.correspondences = s.correspondences && secondary.correspondenceCache->holder;
        }
        s.merged = bool(shown.mergedCache->holder);
        return s;
    };
    struct Case {
        const char* name;
        Filter* filter;
        State after;
    };
    // Each row follows the flow of data. The matching outputs feed the correspondences, and these
    // together with the merging outputs feed the merged track. A change in the matching chain
    // therefore drops its outputs, the correspondences and the merged track but keeps the merging
    // outputs; a change of the block's merging filter drops the merged track alone.
    const Case cases[] = {
        {"matching chain", model.matchingChain.front().get(), {false, true, false, false}},
        {"merging chain", model.mergingChain.front().get(), {true, false, true, false}},
        {"block matching", block.matchingFilter.get(), {true, true, false, false}},
        {"block merging", block.mergingFilter.get(), {true, true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        displaytest::RecordingSurface surface;
        // Painting evaluates whatever the previous case dropped, so every case starts with all
        // four stages filled.
        manager.paint(surface);
        State before = state();
        ASSERT_TRUE(before.matchingOutputs && before.mergingOutputs && before.correspondences &&
                    before.merged);
        EXPECT_FALSE(surface.lines.empty());
        configOf(c.filter)->configurationChanged();
        State after = state();
        EXPECT_EQ(after.matchingOutputs, c.after.matchingOutputs);
        EXPECT_EQ(after.mergingOutputs, c.after.mergingOutputs);
        EXPECT_EQ(after.correspondences, c.after.correspondences);
        EXPECT_EQ(after.merged, c.after.merged);
    }
}

TEST_F(ModelTest, PaintingTheRebuiltPipelineDrawsTracksAndTheMergedTrack) {
    TrackRecord& a = addTrack(apptest::writeRoute(dir, "a.seg", 40));
    a.colour = 0x00FF00;
    addTrack(apptest::writeRoute(dir, "b.seg", 40, 0.5, 1.5)).colour = 0x0000FF;
    MergingBlock& block = addBlock(1, {2});
    block.matchColour = 0;  // correspondences not drawn
    block.mergedColour = 0xFF0000;
    model.rebuild(false);
    DataToDisplayManager& manager = *model.displayManager;
    manager.setClientRect({0, 0, 300, 200});
    manager.fitToWindow(false);
    displaytest::RecordingSurface surface;
    manager.paint(surface);
    std::vector<COLORREF> colours = surface.colours();
    // A track of 40 points is drawn as 39 segments, and the merged track also has 40 points here.
    // The exact count shows too that each is drawn only once.
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0x00FF00u), 39);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0x0000FFu), 39);
    EXPECT_EQ(std::count(colours.begin(), colours.end(), 0xFF0000u), 39);
    EXPECT_EQ(colours.back(), 0xFF0000u);  // the merged track over the tracks
}

TEST_F(ModelTest, BlockEdits) {
    addTrack("/a.seg");
    addTrack("/b.seg");
    model.rebuild(false);

    model.addBlock();
    EXPECT_EQ(model.blocks.back().id, 1);
    EXPECT_EQ(ui.blockList, std::vector<std::string>{"1:"});
    model.addBlock();
    EXPECT_EQ(ui.blockList, (std::vector<std::string>{"2:", "1:"}));
    const int32_t id = 1;
    model.showBlock(id);
    ASSERT_TRUE(ui.shownBlock);
    EXPECT_EQ(ui.shownBlock->primaryLabel, "");  // primary 0 names no track
    // A new block matches by position and merges robustly.
    EXPECT_EQ(ui.shownBlock->matchingFilterName,
              std::optional<std::string>("Polohové přiřazování"));
    EXPECT_EQ(ui.shownBlock->mergingFilterName, std::optional<std::string>("Robustní slučování"));

    // The track choice lists the tracks top first; the first selected row wins.
    ui.trackAnswers.push_back({"2:/b.seg", "1:/a.seg"});
    model.choosePrimaryTrack(id);
    EXPECT_EQ(ui.trackChoiceRows, (std::vector<std::string>{"2:/b.seg", "1:/a.seg"}));
    EXPECT_EQ(model.findBlock(id)->primaryTrackId, 2);
    EXPECT_EQ(ui.shownBlock->primaryLabel, "2:/b.seg");
    model.choosePrimaryTrack(id);  // cancelled: unchanged
    EXPECT_EQ(model.findBlock(id)->primaryTrackId, 2);

    // The second choice repeats track 1. Additions are appended without dropping duplicates,
    // giving {1, 1, 2}, and the view lists them in reverse; removing id 1 then takes out both
    // copies.
    ui.trackAnswers = {{"1:/a.seg"}, {"1:/a.seg", "2:/b.seg"}};
    model.addSecondaryTracks(id);
    model.addSecondaryTracks(id);
    EXPECT_EQ(model.findBlock(id)->secondaryTrackIds, (std::vector<int32_t>{1, 1, 2}));
    EXPECT_EQ(ui.shownBlock->secondaryLabels,
              (std::vector<std::string>{"2:/b.seg", "1:/a.seg", "1:/a.seg"}));
    model.removeSecondaryTracks(id, {1});
    EXPECT_EQ(model.findBlock(id)->secondaryTrackIds, std::vector<int32_t>{2});

    ui.filterAnswers = {0, 0};
    model.chooseMatchingFilter(id);
    model.chooseMergingFilter(id);
    MergingBlock* block = model.findBlock(id);
    ASSERT_TRUE(block->matchingFilter && block->mergingFilter);
    EXPECT_NE(static_cast<void*>(block->matchingFilter.get()),
              static_cast<void*>(prototype(7)->asFilter()));
    EXPECT_EQ(ui.shownBlock->matchingFilterName, "Deformační přiřazování");
    EXPECT_EQ(ui.shownBlock->mergingFilterName, "Standardní slučování");

    model.setBlockName(id, "okruh");
    // The first answer goes to the match colour; the second is a cancel, which leaves the merged
    // colour at white.
    ui.colourAnswers = {0x123456, std::nullopt};
    model.chooseMatchColour(id);
    model.chooseMergedColour(id);
    EXPECT_EQ(block->matchColour, 0x123456u);
    EXPECT_EQ(block->mergedColour, 0xFFFFFFu);
    EXPECT_EQ(ui.shownBlock->matchColour, 0x123456u);

    // The display follows only after a full rebuild.
    EXPECT_TRUE(model.displayManager->blockDisplays.empty());
    int refreshes = ui.refreshes;
    model.recomputeBlocks();
    // Track 2 is now both the primary and the only secondary of block 1, which is enough for a
    // display; block 2 has no valid primary and gets none.
    EXPECT_EQ(model.displayManager->blockDisplays.size(), 1u);
    EXPECT_EQ(ui.refreshes, refreshes + 1);
    EXPECT_EQ(ui.blockList, (std::vector<std::string>{"2:", "1:okruh"}));

    model.deleteBlock(id);
    EXPECT_EQ(model.findBlock(id), nullptr);
    EXPECT_FALSE(ui.shownBlock);  // the shown block is gone
    model.deleteBlock(42);        // nothing to delete
    EXPECT_EQ(model.blocks.size(), 1u);
}

TEST_F(ModelTest, SavingTheMergedTrack) {
    addTrack(apptest::writeRoute(dir, "a.seg", 50));
    addTrack(apptest::writeRoute(dir, "b.seg", 50, 1.0, 1.0));
    MergingBlock& block = addBlock(1, {2});
    model.saveBlockResult(-1);
    model.saveBlockResult(17);
    EXPECT_TRUE(ui.messages.empty());

    std::string out = dir.file("merged.seg");
    model.saveBlockResult(block.id);  // save dialog cancelled
    EXPECT_FALSE(std::filesystem::exists(out));
    ui.saveAnswers.push_back(out);
    // No rebuild has run in this test, so saving cannot depend on a display pipeline prepared
    // beforehand.
    model.saveBlockResult(block.id);
    GPSPointBuffer saved;
    ASSERT_TRUE(readSegmentFile(out, saved).ok);
    EXPECT_EQ(saved.size(), 50u);
    EXPECT_TRUE(ui.messages.empty());

    // Computed afresh: a missing primary gives the error message and no dialog.
    model.deleteTracks({1});
    ui.saveAnswers.push_back(dir.file("never.seg"));
    model.saveBlockResult(block.id);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "");
    EXPECT_EQ(ui.messages[0].text,
              "Chybná konfigurace. Chybí nebo je špatná primární trasa či chybí filtry.");
    // The queued path is still there, which proves that the save dialog was not opened before the
    // error.
    EXPECT_EQ(ui.saveAnswers.size(), 1u);
}

// "Kvalita sloučení": the table of the block, computed afresh (here through
// the fallback of the fake user interface, a message box).
TEST_F(ModelTest, BlockReport) {
    addTrack(apptest::writeRoute(dir, "a.seg", 50));
    addTrack(apptest::writeRoute(dir, "b.seg", 50, 1.0, 1.0));
    MergingBlock& block = addBlock(1, {2});
    // An unknown id stays silent, unlike a known block that cannot be merged, which produces the
    // error message at the end.
    model.showBlockReport(-1);
    model.showBlockReport(17);
    EXPECT_TRUE(ui.messages.empty());
    model.showBlockReport(block.id);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Kvalita sloučení");
    const std::string& table = ui.messages[0].text;
    EXPECT_LT(table.find("a.seg"), table.find("b.seg"));  // the primary first
    EXPECT_NE(table.find("Sloučená trasa"), std::string::npos);
    // No merged track: the message of "Uložit výsledek".
    model.deleteTracks({1});
    model.showBlockReport(block.id);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text,
              "Chybná konfigurace. Chybí nebo je špatná primární trasa či chybí filtry.");
}

TEST_F(ModelTest, ProjectGridIsThatOfTheFirstTrackWhoseFirstPointCarriesOne) {
    // Only the first of the three points carries the grid. The write is checked with EXPECT_TRUE
    // because ASSERT_TRUE returns without a value and would not compile in a lambda that returns a
    // string.
    auto writeWithGrid = [this](const std::string& name, int grid) {
        GPSPointBuffer b = apptest::route(3);
        b[0].setGrid(grid);
        std::string path = dir.file(name);
        EXPECT_TRUE(writeSegmentFile(path, b));
        return path;
    };
    EXPECT_EQ(model.projectGrid(), 0);  // no tracks
    // A file that cannot be read is passed over, as is one without a grid.
    addTrack(dir.file("missing.seg"));
    addTrack(apptest::writeRoute(dir, "plain.seg", 5));  // points without a grid
    EXPECT_EQ(model.projectGrid(), 0);
    // This track and the next get ids 3 and 4. They count without a rebuild, so the earlier 0 was
    // not kept as the project's answer.
    addTrack(writeWithGrid("zone31.seg", 32631));
    addTrack(writeWithGrid("zone32.seg", 32632));
    EXPECT_EQ(model.projectGrid(), 32631);
    model.deleteTracks({3});
    EXPECT_EQ(model.projectGrid(), 32632);
    // A file that changes on disk counts after the next rebuild.
    writeWithGrid("plain.seg", 32733);
    EXPECT_EQ(model.projectGrid(), 32632);
    model.rebuild(false);
    EXPECT_EQ(model.projectGrid(), 32733);
}

TEST_F(ModelTest, ClearAndShutdown) {
    addTrack("/a.seg");
    addBlock(1, {});
    model.matchingChain.append(prototype(0)->cloneProcessingFilter());
    model.rebuild(false);
    // Keeps the filter alive after clear empties the chain, so its cache list can be inspected.
    RefCounterHolder<ProcessingFilter<GPSPoint>> filter = model.matchingChain.front();
    model.clear();
    EXPECT_EQ(model.nextTrackId, 1);
    EXPECT_EQ(model.nextBlockId, 1);
    EXPECT_TRUE(model.tracks.empty() && model.blocks.empty() && model.matchingChain.empty());
    EXPECT_TRUE(model.blocksDirty && model.tracksDirty && model.chainsDirty);
    // The caches are detached from the filter although the previous pipeline still exists, so a
    // later parameter change no longer reaches them through it.
    EXPECT_EQ(configOf(filter.get())->caches()->size(), 0u);
    // The window keeps the previous pipeline until the next rebuild.
    EXPECT_EQ(model.displayManager->trackDisplays.size(), 1u);

    model.shutdown();
    // The order is fixed and differs from creation, where the track list came second; here it goes
    // last.
    EXPECT_EQ(ui.destroyed,
              (std::vector<ToolDialog>{ToolDialog::Blocks, ToolDialog::MergingChain,
                                       ToolDialog::MatchingChain, ToolDialog::TrackList}));
    EXPECT_TRUE(model.filterPrototypes.prototypes().empty());
    EXPECT_EQ(model.displayManager, nullptr);
    model.shutdown();  // finds nothing left
    EXPECT_EQ(ui.destroyed.size(), 4u);
}

}  // namespace
