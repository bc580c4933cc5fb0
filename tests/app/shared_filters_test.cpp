// A filter object in two places of a project (both chains, two blocks):
// stored once and referenced back, read back as one object, used by both
// places, with the caches of both registered, and handled by the model.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/application_model.h"
#include "app/project_file.h"
#include "core/archive.h"
#include "core/messages.h"
#include "filters/remove_near.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"
#include "tests/app/app_fakes.h"

namespace {

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class SharedFilters : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = setMessageSink([](const std::string&, const std::string&) {});
        for (const char* name : {"a.seg", "b.seg", "c.seg"}) {
            TrackRecord t;
            t.id = model.nextTrackId++;
            t.path = apptest::writeRoute(dir, name, 40, model.tracks.size() * 1.5);
            model.tracks.push_back(t);
        }
        // One smoothing filter in both chains, one matching filter in two blocks.
        near = new ConfRemoveNearFilter(2.0f);
        model.matchingChain.push_back(near);
        model.mergingChain.push_back(near);
        matching = new ConfDeformationMatchingFilter;
        for (int32_t primary : {1, 2}) {
            MergingBlock block;
            block.id = model.nextBlockId++;
            block.primaryTrackId = primary;
            block.secondaryTrackIds = {3};
            block.matchingFilter = matching;
            block.mergingFilter = new ConfDefaultMergeFilter;
            model.blocks.push_back(block);
        }
        model.rebuild(false);
    }
    void TearDown() override {
        model.shutdown();
        setMessageSink(previous);
    }

    apptest::TempDir dir;
    apptest::ScriptedUserInterface ui;
    ApplicationModel model{&ui};
    RefCounterHolder<ProcessingFilter<GPSPoint>> near;
    RefCounterHolder<MatchingFilter<GPSPoint>> matching;
    MessageSink previous;
};

TEST_F(SharedFilters, AreStoredOnceAndComeBackShared) {
    const std::string path = dir.file("shared.gpr");
    ASSERT_TRUE(model.saveProject(path));
    const std::string bytes = bytesOf(path);
    // Each object's body once: the class tag stands in the table only, and a
    // second place holds a back-reference (class id and position).
    EXPECT_EQ(count(bytes, "ConfRemoveNearFilter"), 1u);
    EXPECT_EQ(count(bytes, "ConfDeformationMatchingFilter"), 1u);

    apptest::ScriptedUserInterface otherUi;
    ApplicationModel loaded(&otherUi);
    ASSERT_TRUE(loaded.loadProject(path))
        << (otherUi.messages.empty() ? "" : otherUi.messages[0].text);
    ASSERT_EQ(loaded.matchingChain.size(), 1u);
    ASSERT_EQ(loaded.mergingChain.size(), 1u);
    EXPECT_EQ(loaded.matchingChain.front().get(), loaded.mergingChain.front().get());
    ASSERT_EQ(loaded.blocks.size(), 2u);
    EXPECT_EQ(loaded.blocks.front().matchingFilter.get(),
              loaded.blocks.back().matchingFilter.get());
    EXPECT_NE(loaded.blocks.front().mergingFilter.get(), loaded.blocks.back().mergingFilter.get());

    // Written again, it comes out byte for byte.
    ASSERT_TRUE(loaded.saveProject(dir.file("again.gpr")));
    EXPECT_EQ(bytesOf(dir.file("again.gpr")), bytes);
    loaded.shutdown();
}

// Both places register their caches: an edit of the shared filter drops the
// outputs of both chains and the results of both blocks.
TEST_F(SharedFilters, AnEditReachesBothPlaces) {
    auto* config = dynamic_cast<ConfigInterface*>(near.get());
    ASSERT_NE(config, nullptr);
    DataToDisplayManager& display = *model.displayManager;
    // The caches: every track's matching and merging display, and both blocks'.
    const size_t tracks = model.tracks.size();
    EXPECT_GE(config->caches()->size(), 2 * tracks);
    auto* matchingConfig = dynamic_cast<ConfigInterface*>(matching.get());
    ASSERT_EQ(display.blockDisplays.size(), 2u);
    // Each block registers its merged track and its one correspondence cache.
    EXPECT_EQ(matchingConfig->caches()->size(), 4u);

    // Everything computed (as a fit of the view does), then the shared filter changed.
    ASSERT_TRUE(display.drawnBounds());
    for (BlockDisplay& block : display.blockDisplays) {
        ASSERT_TRUE(block.mergedCache->holder);
        ASSERT_TRUE(block.secondaries.front().correspondenceCache->holder);
    }
    PointBufferHolder before = model.computeTrackOutput(model.tracks.front(), ChainIndex::Merging);
    dynamic_cast<ConfRemoveNearFilter*>(near.get())->minDistance = 9.0f;
    config->caches()->invalidateAll();
    PointBufferHolder afterMatching =
        model.computeTrackOutput(model.tracks.front(), ChainIndex::Matching);
    PointBufferHolder afterMerging =
        model.computeTrackOutput(model.tracks.front(), ChainIndex::Merging);
    EXPECT_EQ(afterMatching->size(), afterMerging->size());  // one filter, one parameter
    EXPECT_LT(afterMerging->size(), before->size());
    for (BlockDisplay& block : display.blockDisplays) {
        EXPECT_FALSE(block.mergedCache->holder);
        for (SecondaryEntry& secondary : block.secondaries)
            EXPECT_FALSE(secondary.correspondenceCache->holder);
    }
}

// Deleting the filter from one chain leaves it in the other; deleting one
// block leaves the other block's matching filter working.
TEST_F(SharedFilters, DeletingOnePlaceLeavesTheOther) {
    model.deleteFilter(ChainIndex::Matching, 0);
    EXPECT_TRUE(model.matchingChain.empty());
    ASSERT_EQ(model.mergingChain.size(), 1u);
    EXPECT_EQ(model.mergingChain.front().get(), near.get());
    auto* config = dynamic_cast<ConfigInterface*>(near.get());
    EXPECT_GE(config->caches()->size(), model.tracks.size());  // the merging chain's displays

    model.deleteBlock(model.blocks.front().id);
    model.rebuild(false);
    ASSERT_EQ(model.blocks.size(), 1u);
    PointBufferHolder merged = model.computeMergedTrack(model.blocks.front().id);
    ASSERT_TRUE(merged);
    EXPECT_GT(merged->size(), 0u);
    auto* matchingConfig = dynamic_cast<ConfigInterface*>(matching.get());
    EXPECT_EQ(matchingConfig->caches()->size(), 2u);
}

}  // namespace
