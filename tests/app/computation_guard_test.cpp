#include "app/computation_guard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/application_model.h"
#include "core/messages.h"
#include "tests/app/app_fakes.h"

namespace {

class GuardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = setMessageSink([this](const std::string& caption, const std::string& text) {
            messages.push_back(caption + ": " + text);
        });
    }
    void TearDown() override { setMessageSink(previous); }
    MessageSink previous;
    std::vector<std::string> messages;
};

// Memory that runs out and a thread that cannot start end the computation
// with a message, once while it keeps failing, again after a success.
TEST_F(GuardTest, FailuresBecomeOneMessageUntilASuccess) {
    struct Case {
        const char* name;
        void (*fail)();
        const char* says;
    } cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, "Nedostatek paměti pro výpočet"},
        {"a vector beyond its maximum",
         [] { std::vector<double>(std::vector<double>().max_size() + 1); },
         "Nedostatek paměti pro výpočet"},
        {"no thread", [] { throw std::system_error(EAGAIN, std::generic_category(), "thread"); },
         "nepovolil další vlákno"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        ComputationGuard guard;
        EXPECT_FALSE(guard.run(c.fail));
        EXPECT_FALSE(guard.run(c.fail));  // a repaint failing again says nothing new
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind("Chyba: ", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find(c.says), std::string::npos) << messages[0];
        int ran = 0;
        EXPECT_TRUE(guard.run([&] { ++ran; }));
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(guard.lastFailed());
        EXPECT_FALSE(guard.run(c.fail));
        EXPECT_EQ(messages.size(), 2u);
    }
    // Other exceptions are not the guard's business.
    ComputationGuard guard;
    EXPECT_THROW(guard.run([] { throw std::runtime_error("x"); }), std::runtime_error);
}

// A merging filter that runs out of memory.
class ExhaustedMerge : public MergingFilter<GPSPoint> {
  public:
    void merge(RefCounterHolder<Buffer<GPSPoint>>, RefCounterHolder<Buffer<MatchPair<GPSPoint>>>,
               RefCounterHolder<Buffer<GPSPoint>>&) override {
        throw std::bad_alloc();
    }
};

// Regression (found 2026-12-26, trying the merge under a memory limit): std::bad_alloc escaped the
// merge and the program aborted, losing unsaved work. "Uložit výsledek" now reports it and asks
// nothing.
TEST_F(GuardTest, SavingABlockThatRunsOutOfMemoryReportsIt) {
    apptest::TempDir dir;
    apptest::ScriptedUserInterface ui;
    ApplicationModel model(&ui);
    for (const char* name : {"a.seg", "b.seg"}) {
        TrackRecord t;
        t.id = model.nextTrackId++;
        t.path = apptest::writeRoute(dir, name, 30);
        model.tracks.push_back(t);
    }
    MergingBlock block;
    block.id = model.nextBlockId++;
    block.primaryTrackId = 1;
    block.secondaryTrackIds = {2};
    block.matchingFilter = model.filterPrototypes.prototypes()[7]->cloneMatchingFilter();
    block.mergingFilter = new ExhaustedMerge;
    model.blocks.push_back(block);
    ui.saveAnswers.push_back(dir.file("merged.seg"));
    model.saveBlockResult(block.id);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Nedostatek paměti"), std::string::npos) << messages[0];
    EXPECT_EQ(ui.saveAnswers.size(), 1u);  // no save dialog
    EXPECT_FALSE(std::filesystem::exists(dir.file("merged.seg")));
    model.shutdown();
}

}  // namespace
