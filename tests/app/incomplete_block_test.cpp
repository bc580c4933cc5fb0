// The message of a block without a result keeps its sentence and names the
// cause after it when the model can tell it.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/application_model.h"
#include "core/messages.h"
#include "filters/clip_start.h"
#include "tests/app/app_fakes.h"

namespace {

// Builds a complete block for each case, breaks one thing in it and compares the whole message, so
// a wrong, missing or additional cause fails. The first case has no cause to name and expects the
// bare sentence.
TEST(IncompleteBlock, TheCauseFollowsTheSentence) {
    // The sink is shared by the whole process. It is silenced for the cases with unreadable tracks
    // and put back at the end, so that later tests find their own.
    MessageSink previous = setMessageSink([](const std::string&, const std::string&) {});
    const std::string sentence = kIncompleteBlockText;
    struct Case {
        const char* name;
        std::function<void(ApplicationModel&, apptest::TempDir&)> setUp;
        std::string cause;  // empty: the sentence alone
    } cases[] = {
        {"no filters",
         [](ApplicationModel& m, apptest::TempDir&) { m.blocks.front().mergingFilter.reset(); },
         ""},
        {"primary unreadable",
         [](ApplicationModel& m, apptest::TempDir& dir) {
             m.tracks.front().path = dir.file("gone.seg");
         },
         " Primární trasu „gone.seg“ se nepodařilo načíst."},
        {"primary without points",
         [](ApplicationModel& m, apptest::TempDir& dir) {
             m.tracks.front().path = apptest::writeRoute(dir, "empty.seg", 0);
         },
         " Primární trasa „empty.seg“ nemá žádný bod."},
        {"merging chain leaves nothing",
         [](ApplicationModel& m, apptest::TempDir&) {
             // The third argument, 1000, far exceeds the 30 points of the route, so the clip
             // filter leaves none of the primary track although its file loads well.
             m.mergingChain.append(new ConfClipStartFilter(10.0f, 5, 1000, 50));
         },
         " Filtry pro slučování nenechaly z primární trasy „a.seg“ žádný bod."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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
        // Tracks receive ids 1 and 2 in the order of the loop above, so "a.seg" is the primary and
        // also tracks.front(), which the cases modify.
        block.primaryTrackId = 1;
        block.secondaryTrackIds = {2};
        block.matchingFilter = model.filterPrototypes.prototypes()[7]->cloneMatchingFilter();
        block.mergingFilter = model.filterPrototypes.prototypes()[8]->cloneMergingFilter();
        model.blocks.push_back(block);
        // Runs last, on a block that is otherwise complete, so the case's own defect is the one
        // reported.
        c.setUp(model, dir);
        EXPECT_EQ(model.incompleteBlockText(1), sentence + c.cause);
        // "Uložit výsledek" shows the same message and asks for no file.
        model.saveBlockResult(1);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, sentence + c.cause);
        model.shutdown();
    }
    setMessageSink(previous);
}

}  // namespace
