#include "app/evaluation/evaluation_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/application_model.h"
#include "app/evaluation/jobs.h"
#include "app_fakes.h"
#include "core/segment_file.h"
#include "display_fakes.h"
#include "matching/deformation_matching.h"

namespace {

using namespace apptest;
using namespace displaytest;

// A recording of the route with its own deterministic noise, as a different
// receiver on another day would give.
std::string writeNoisyRoute(const TempDir& dir, const std::string& name, int count, int seed) {
    GPSPointBuffer b = route(count, seed * 1.5, -seed * 0.7);
    uint64_t state = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(seed + 1);
    auto noise = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
    };
    for (GPSPoint& p : b) {
        p.north += 3.0 * noise();
        p.east += 3.0 * noise();
    }
    std::string path = dir.file(name);
    if (!writeSegmentFile(path, b))
        std::abort();
    return path;
}

class EvaluationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        oldJobs = evaluation::requestedJobs();
        oldSink = setMessageSink([this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + "|" + text);
        });
    }
    void TearDown() override {
        evaluation::setRequestedJobs(oldJobs);
        setMessageSink(oldSink);
    }

    TrackRecord& addTrack(const std::string& path) {
        TrackRecord t;
        t.id = model.nextTrackId++;
        t.path = path;
        t.colour = 0x010101u * static_cast<COLORREF>(t.id);
        model.tracks.push_back(t);
        return model.tracks.back();
    }
    MergingBlock& addBlock(int32_t primary, std::vector<int32_t> secondaries) {
        MergingBlock b;
        b.id = model.nextBlockId++;
        b.primaryTrackId = primary;
        b.secondaryTrackIds = std::move(secondaries);
        b.matchingFilter = prototype(7)->cloneMatchingFilter();
        b.mergingFilter = prototype(8)->cloneMergingFilter();
        b.matchColour = 0x404040;
        b.mergedColour = 0x00FFFF;
        model.blocks.push_back(b);
        return model.blocks.back();
    }
    ConfigInterface* prototype(size_t position) {
        return model.filterPrototypes.prototypes()[position];
    }
    // Two blocks of a primary and four secondaries each, a moving average in
    // the matching chain and a subdivision in the merging chain.
    void buildProject(int points) {
        for (int k = 0; k < 10; ++k)
            addTrack(writeNoisyRoute(dir, "r" + std::to_string(k) + ".seg", points + 7 * k, k));
        addBlock(1, {2, 3, 4, 5});
        addBlock(6, {7, 8, 9, 10});
        model.matchingChain.append(prototype(3)->cloneProcessingFilter());
        model.mergingChain.append(prototype(1)->cloneProcessingFilter());
    }

    // Everything the view draws, after a fresh rebuild, in every mode.
    std::vector<std::string> picture() {
        model.rebuild(false);
        DataToDisplayManager& dm = *model.displayManager;
        dm.setClientRect(Rect{0, 0, 640, 480});
        std::vector<std::string> lines;
        for (int mode : {0, 3, 6}) {
            dm.setMode(mode);
            dm.fitToWindow(false);
            RecordingSurface surface;
            dm.paint(surface);
            for (const Drawn& d : surface.lines)
                lines.push_back(std::to_string(d.colour) + ":" + std::to_string(d.segment.x1) +
                                "," + std::to_string(d.segment.y1) + "," +
                                std::to_string(d.segment.x2) + "," + std::to_string(d.segment.y2));
        }
        return lines;
    }

    static std::vector<double> coordinates(const PointBufferHolder& b) {
        std::vector<double> c;
        if (b)
            for (const GPSPoint& p : *b)
                c.insert(c.end(), {p.north, p.east, p.altitude, p.distance});
        return c;
    }

    int oldJobs = 0;
    MessageSink oldSink;
    std::vector<std::string> messages;
    TempDir dir;
    ScriptedUserInterface ui;
    ApplicationModel model{&ui};
};

// Guards the promise of the pool: any number of threads draws and exports
// exactly what one thread in today's order does, in every run.
TEST_F(EvaluationTest, AnyNumberOfThreadsGivesTheSingleThreadedResults) {
    buildProject(150);
    evaluation::setRequestedJobs(1);
    const std::vector<std::string> expected = picture();
    const std::vector<double> merged = coordinates(model.computeMergedTrack(1));
    const std::vector<double> track =
        coordinates(model.computeTrackOutput(model.tracks.back(), ChainIndex::Matching));
    ASSERT_GT(expected.size(), 1000u);
    ASSERT_GT(merged.size(), 100u);
    for (int jobs : {2, 3, 8}) {
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE("jobs " + std::to_string(jobs) + ", run " + std::to_string(run));
            evaluation::setRequestedJobs(jobs);
            EXPECT_EQ(picture(), expected);
            EXPECT_EQ(coordinates(model.computeMergedTrack(1)), merged);
            EXPECT_EQ(
                coordinates(model.computeTrackOutput(model.tracks.back(), ChainIndex::Matching)),
                track);
        }
    }
    EXPECT_TRUE(messages.empty());
}

// Messages of the workers reach the sink on the calling thread, after the
// work, in the order one thread would raise them, each once; painting again
// does not raise them again.
TEST_F(EvaluationTest, MessagesAreShownOnceInOrder) {
    buildProject(60);
    model.tracks.front().path = dir.file("gone_1.seg");
    model.tracks.back().path = dir.file("gone_10.seg");
    std::vector<std::string> expected;
    for (int jobs : {1, 8}) {
        SCOPED_TRACE(jobs);
        evaluation::setRequestedJobs(jobs);
        messages.clear();
        picture();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_NE(messages[0].find("gone_1.seg"), std::string::npos);
        EXPECT_NE(messages[1].find("gone_10.seg"), std::string::npos);
        RecordingSurface surface;
        model.displayManager->paint(surface);
        EXPECT_EQ(messages.size(), 2u);
    }
}

TEST_F(EvaluationTest, ACancelledRunInstallsNothingAndTheNextOneCompletes) {
    buildProject(60);
    model.rebuild(false);
    DataToDisplayManager& dm = *model.displayManager;
    dm.evaluateOnDemand = false;
    for (int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        cancellation::Flag stop{true};
        std::unique_ptr<evaluation::Plan> plan = evaluation::Plan::gather(dm);
        evaluation::RunOptions options;
        options.jobs = jobs;
        options.cancel = &stop;
        EXPECT_FALSE(plan->run(options));
        EXPECT_FALSE(plan->install());
        EXPECT_EQ(plan->progress().done, 0);
        EXPECT_FALSE(dm.trackDisplays[0].display->display->outputBuffer);
    }
    std::unique_ptr<evaluation::Plan> plan = evaluation::Plan::gather(dm);
    evaluation::RunOptions options;
    options.jobs = 4;
    int reports = 0;
    options.onProgress = [&reports](const evaluation::Progress&) { ++reports; };
    EXPECT_TRUE(plan->run(options));
    EXPECT_TRUE(plan->install());
    EXPECT_EQ(reports, 10 + 8 + 2 + 10);  // outputs of both chains, matchings, merges
    evaluation::Progress p = plan->progress();
    EXPECT_EQ(p.stage, evaluation::Stage::Merging);
    EXPECT_EQ(p.done, 2);
    EXPECT_TRUE(dm.blockDisplays[1].mergedCache->holder);
    EXPECT_TRUE(evaluation::Plan::gather(dm)->empty());
}

// A worker computes with the parameters of the moment the work was gathered;
// a change afterwards (a dialog edit) invalidates the caches, so the old
// result is not installed into them.
TEST_F(EvaluationTest, WorkersUseSnapshotsAndStaleResultsAreDropped) {
    buildProject(80);
    model.rebuild(false);
    DataToDisplayManager& dm = *model.displayManager;
    dm.evaluateOnDemand = false;
    auto* matcher =
        dynamic_cast<DeformationMatchingFilter*>(model.blocks.front().matchingFilter.get());
    ASSERT_NE(matcher, nullptr);

    std::unique_ptr<evaluation::Plan> plan = evaluation::Plan::gather(dm);
    matcher->maxChange = 0.0f;  // the edit, after gathering
    configOf(model.blocks.front().matchingFilter.get())->caches()->invalidateAll();
    EXPECT_TRUE(plan->stale());
    evaluation::RunOptions options;
    options.jobs = 4;
    ASSERT_TRUE(plan->run(options));
    plan->install();
    const BlockDisplay& first = dm.blockDisplays[0];
    const BlockDisplay& second = dm.blockDisplays[1];
    EXPECT_FALSE(first.secondaries[0].correspondenceCache->holder);
    EXPECT_FALSE(first.mergedCache->holder);
    EXPECT_TRUE(second.mergedCache->holder);  // untouched by the edit
    EXPECT_TRUE(dm.trackDisplays[0].display->display->outputBuffer);

    // What is missing is evaluated again with the new parameters.
    plan = evaluation::Plan::gather(dm);
    ASSERT_TRUE(plan->run(options));
    plan->install();
    EXPECT_TRUE(first.mergedCache->holder);
}

}  // namespace
