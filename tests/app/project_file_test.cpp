/*
 * Checks the project file format from both sides: what a save writes byte for byte, and what a
 * load accepts, repairs or refuses. Expected files are put together by hand or through an archive,
 * and models are compared by the bytes they serialize to, so one comparison covers every stored
 * field. The shared fixture supplies a filled model, a temporary folder and a scripted user
 * interface that collects the messages. A derived fixture adds the rule for failed loads: one
 * message, and a model left exactly as it was. The tests rely on the file order: class table, two
 * id counters, matching chain, merging chain, blocks, tracks.
 */
#include "app/project_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app_fakes.h"
#include "filters/clip_start.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "filters/save_gps_segment.h"
#include "filters/subdivide.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"
#include "matching/positional_matching.h"
#include "matching/robust_merge.h"

namespace {

using apptest::ScriptedUserInterface;
using apptest::TempDir;

// A file that cannot be opened gives an empty vector rather than an error, so a save that wrote
// nothing shows up as a mismatch in the caller's comparison.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The stream closes on return, so the bytes are on the file
// before a following load opens it.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Copies the int in the machine's own byte order, four bytes, without any conversion.
void putInt(std::vector<uint8_t>& out, int32_t v) {
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// The length prefix counts the closing zero byte: "Okruh" is stored as 6, five letters and a 0,
// and an empty string as 1 and a 0.
void putString(std::vector<uint8_t>& out, const std::string& s) {
    putInt(out, static_cast<int32_t>(s.size()) + 1);
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}

// The class table every project file starts with: bytewise tag order, ids in
// catalogue order, version 1.
std::vector<uint8_t> expectedClassTable() {
    // The second value is the class id. Sorting by tag leaves the ids out of sequence, so a new
    // entry has to go to its place in the tag order, not to the end.
    const std::pair<const char*, int32_t> entries[] = {
        {"ClipStartFilter", 3},
        {"ConfDefaultMergeFilter", 9},
        {"ConfDeformationMatchingFilter", 8},
        {"ConfPlavouciPrumerFilter", 4},
        {"ConfRemoveNearFilter", 5},
        {"ConfRemoveStairsFilter", 1},
        {"ConfSaveGPSSegmentFilter", 7},
        {"ConfSmothenFilter", 6},
        {"ConfSubdivideFilter", 2},
    };
    std::vector<uint8_t> out;
    // The class count comes first and must match the entries above; the reader has no other mark
    // for the end of the table.
    putInt(out, 9);
    for (auto& [tag, id] : entries) {
        putInt(out, id);
        putString(out, tag);
        putInt(out, 1);
    }
    return out;
}

// Members are destroyed in reverse order, so the model, which holds a pointer to the user
// interface, goes before it.
class ProjectTest : public ::testing::Test {
  protected:
    // The index is zero-based and one less than the class id in the table: prototype(4) is
    // ConfRemoveNearFilter, whose id is 5.
    ConfigInterface* prototype(size_t i) { return model.filterPrototypes.prototypes()[i]; }

    // A model with non-default parameters everywhere the file has a field.
    void fill() {
        // Both counters lie above every id used below (tracks up to 6, blocks up to 4), so a load
        // has no reason to raise them and the bytes can come back unchanged.
        model.nextTrackId = 8;
        model.nextBlockId = 5;
        auto* near = dynamic_cast<ConfRemoveNearFilter*>(prototype(4)->cloneProcessingFilter());
        near->minDistance = 2.5f;
        model.matchingChain.append(near);
        auto* average =
            dynamic_cast<ConfPlavouciPrumerFilter*>(prototype(3)->cloneProcessingFilter());
        average->halfWindow = 3;
        model.matchingChain.append(average);
        auto* save = dynamic_cast<ConfSaveGPSSegmentFilter*>(prototype(6)->cloneProcessingFilter());
        save->fileName = "/out/x.seg";
        save->usePathOnly = false;
        model.mergingChain.append(save);

        MergingBlock full;
        full.id = 2;
        full.name = "Okruh přes Orsay";
        full.matchColour = 0x123456;
        full.mergedColour = 0;
        full.primaryTrackId = 3;
        // Track 4 is listed twice on purpose: the list must keep its order and its duplicates
        // through a round trip.
        full.secondaryTrackIds = {4, 6, 4};
        auto* matching =
            dynamic_cast<ConfDeformationMatchingFilter*>(prototype(7)->cloneMatchingFilter());
        matching->Cs = 0.25f;
        full.matchingFilter = matching;
        auto* merging = dynamic_cast<ConfDefaultMergeFilter*>(prototype(8)->cloneMergingFilter());
        merging->minTracksS = 2;
        full.mergingFilter = merging;
        model.blocks.push_back(full);
        // The counterpart of the full block: no name, no filters, no secondaries and a primary of
        // -1, so the null references and the empty list are written too.
        MergingBlock empty;
        empty.id = 4;
        empty.primaryTrackId = -1;
        model.blocks.push_back(empty);

        for (int32_t id : {3, 4, 6}) {
            TrackRecord t;
            t.id = id;
            t.path = "/tracks/t" + std::to_string(id) + ".seg";
            // Each track gets its own colour, with no carry between the bytes: id 6 gives
            // 0x060c12, the value the round trip test looks for.
            t.colour = 0x010203 * static_cast<uint32_t>(id);
            model.tracks.push_back(t);
        }
    }

    // Serializes in memory without touching the disk. Two models that give the same bytes agree in
    // everything the file stores, which makes this the equality test used throughout.
    std::vector<uint8_t> bytesOf(ApplicationModel& m) {
        MemoryArchiveDataSource target;
        ProjectData data = projectDataOf(m);
        writeProject(m.filterPrototypes, data, target);
        return target.data();
    }

    TempDir dir;
    ScriptedUserInterface ui;
    ApplicationModel model{&ui};
};

TEST_F(ProjectTest, EmptyModelIsTheClassTableAndSixInts) {
    std::vector<uint8_t> expected = expectedClassTable();
    // Next track id and next block id, both starting at 1, then four zero counts: matching chain,
    // merging chain, blocks and tracks.
    for (int32_t v : {1, 1, 0, 0, 0, 0})
        putInt(expected, v);
    EXPECT_EQ(bytesOf(model), expected);
    ASSERT_TRUE(model.saveProject(dir.file("empty.gpr")));
    EXPECT_EQ(readBytes(dir.file("empty.gpr")), expected);
}

// A project put together byte by byte from the file layout: it loads into
// the right fields and is written back identically.
TEST_F(ProjectTest, AHandWrittenProjectLoadsAndIsWrittenBackUnchanged) {
    // Passes the float's bit pattern through putInt, so it is stored as four raw bytes and not
    // converted to an integer value.
    auto putFloat = [](std::vector<uint8_t>& out, float v) {
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        putInt(out, bits);
    };
    std::vector<uint8_t> bytes = expectedClassTable();
    putInt(bytes, 8);  // next track id
    putInt(bytes, 5);  // next block id
    putInt(bytes, 1);  // matching chain: one clip start filter
    // A stored filter opens with three ints, the first of them its class id: 3 is ClipStartFilter
    // in the table. Its parameters follow directly.
    for (int32_t v : {3, 0, 1})
        putInt(bytes, v);
    putFloat(bytes, 2.5f);
    // The order is minRunLength, skipCount, initialLength, as the checks after the load show.
    for (int32_t v : {7, 2, 30})
        putInt(bytes, v);
    putInt(bytes, 1);  // merging chain: one saving filter
    for (int32_t v : {7, 0, 1})
        putInt(bytes, v);
    putString(bytes, "/out/x.seg");
    // usePathOnly takes a single byte, not an int; four bytes here would shift everything that
    // follows.
    bytes.push_back(0);
    putInt(bytes, 2);  // blocks
    putInt(bytes, 2);
    putString(bytes, "Okruh");
    // The two colours, primary track 3, then the number of secondaries (2) and their ids 4 and 6.
    for (int32_t v : {0x123456, 0, 3, 2, 4, 6})
        putInt(bytes, v);
    for (int32_t v : {8, 0, 1})
        putInt(bytes, v);
    // Seven different values, so that two swapped parameters would be noticed when they are
    // compared in the same order below.
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f})
        putFloat(bytes, v);
    putInt(bytes, 0);  // no merging filter
    putInt(bytes, 4);
    putString(bytes, "");
    // Both colours, primary -1, no secondaries, and two zeros for the absent matching and merging
    // filters. A null filter is a single 0 with nothing after it.
    for (int32_t v : {0xFFFFFF, 0xFFFFFF, -1, 0, 0, 0})
        putInt(bytes, v);
    putInt(bytes, 1);  // tracks
    putInt(bytes, 3);
    putString(bytes, "/t/a.seg");
    putInt(bytes, 0x00FF00);

    std::string path = dir.file("hand.gpr");
    writeBytes(path, bytes);
    ASSERT_TRUE(model.loadProject(path));
    EXPECT_EQ(model.nextTrackId, 8);
    EXPECT_EQ(model.nextBlockId, 5);
    ASSERT_EQ(model.matchingChain.size(), 1u);
    // The cast to a reference throws if the filter has another class, so it checks the class as
    // well as giving access to the parameters.
    auto& clip = dynamic_cast<ConfClipStartFilter&>(*model.matchingChain.front());
    EXPECT_EQ(clip.maxDistance, 2.5f);
    EXPECT_EQ(clip.minRunLength, 7);
    EXPECT_EQ(clip.skipCount, 2);
    EXPECT_EQ(clip.initialLength, 30);
    ASSERT_EQ(model.mergingChain.size(), 1u);
    auto& save = dynamic_cast<ConfSaveGPSSegmentFilter&>(*model.mergingChain.front());
    EXPECT_EQ(save.fileName, "/out/x.seg");
    EXPECT_FALSE(save.usePathOnly);
    ASSERT_EQ(model.blocks.size(), 2u);
    const MergingBlock& first = model.blocks.front();
    EXPECT_EQ(first.id, 2);
    EXPECT_EQ(first.name, "Okruh");
    EXPECT_EQ(first.matchColour, 0x123456u);
    EXPECT_EQ(first.mergedColour, 0u);
    EXPECT_EQ(first.primaryTrackId, 3);
    EXPECT_EQ(first.secondaryTrackIds, (std::vector<int32_t>{4, 6}));
    auto& matching = dynamic_cast<ConfDeformationMatchingFilter&>(*first.matchingFilter);
    EXPECT_EQ(std::vector<float>({matching.ACP, matching.ZCP, matching.TP, matching.MPT,
                                  matching.Ks, matching.Cs, matching.maxChange}),
              std::vector<float>({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(first.mergingFilter);
    const MergingBlock& second = model.blocks.back();
    EXPECT_EQ(second.id, 4);
    EXPECT_EQ(second.name, "");
    EXPECT_EQ(second.primaryTrackId, -1);
    EXPECT_TRUE(second.secondaryTrackIds.empty());
    EXPECT_FALSE(second.matchingFilter || second.mergingFilter);
    ASSERT_EQ(model.tracks.size(), 1u);
    EXPECT_EQ(model.tracks.front().id, 3);
    EXPECT_EQ(model.tracks.front().path, "/t/a.seg");
    EXPECT_EQ(model.tracks.front().colour, 0x00FF00u);

    // Fields read in a wrong but consistent way would pass a pure round trip; here the written
    // bytes are held against a layout that was not produced by the writer.
    EXPECT_EQ(bytesOf(model), bytes);
}

TEST_F(ProjectTest, RoundTripGivesBackTheWholeModel) {
    fill();
    std::vector<uint8_t> original = bytesOf(model);
    std::string path = dir.file("p.gpr");
    ASSERT_TRUE(model.saveProject(path));

    // A user interface of its own, so the message and refresh counts below belong to this load
    // alone.
    ScriptedUserInterface ui2;
    ApplicationModel loaded(&ui2);
    ASSERT_TRUE(loaded.loadProject(path));
    // The tracks' files do not exist: one message each, and nothing else.
    ASSERT_EQ(ui2.messages.size(), 3u);
    for (const auto& message : ui2.messages)
        EXPECT_NE(message.text.find("load failed"), std::string::npos) << message.text;
    EXPECT_EQ(loaded.nextTrackId, 8);
    EXPECT_EQ(loaded.nextBlockId, 5);
    ASSERT_EQ(loaded.matchingChain.size(), 2u);
    EXPECT_EQ(dynamic_cast<ConfRemoveNearFilter&>(*loaded.matchingChain.front()).minDistance, 2.5f);
    EXPECT_EQ(dynamic_cast<ConfPlavouciPrumerFilter&>(*loaded.matchingChain.back()).halfWindow, 3);
    auto& save = dynamic_cast<ConfSaveGPSSegmentFilter&>(*loaded.mergingChain.front());
    EXPECT_EQ(save.fileName, "/out/x.seg");
    EXPECT_FALSE(save.usePathOnly);

    ASSERT_EQ(loaded.blocks.size(), 2u);
    const MergingBlock& full = loaded.blocks.front();
    EXPECT_EQ(full.id, 2);
    EXPECT_EQ(full.name, "Okruh přes Orsay");
    EXPECT_EQ(full.matchColour, 0x123456u);
    EXPECT_EQ(full.mergedColour, 0u);
    EXPECT_EQ(full.primaryTrackId, 3);
    EXPECT_EQ(full.secondaryTrackIds, (std::vector<int32_t>{4, 6, 4}));
    EXPECT_EQ(dynamic_cast<ConfDeformationMatchingFilter&>(*full.matchingFilter).Cs, 0.25f);
    EXPECT_EQ(dynamic_cast<ConfDefaultMergeFilter&>(*full.mergingFilter).minTracksS, 2);
    const MergingBlock& empty = loaded.blocks.back();
    EXPECT_EQ(empty.primaryTrackId, -1);
    EXPECT_FALSE(empty.matchingFilter);
    EXPECT_FALSE(empty.mergingFilter);

    ASSERT_EQ(loaded.tracks.size(), 3u);
    EXPECT_EQ(loaded.tracks.back().id, 6);
    EXPECT_EQ(loaded.tracks.back().path, "/tracks/t6.seg");
    EXPECT_EQ(loaded.tracks.back().colour, 0x060c12u);

    // Every field survived: the loaded model writes the same bytes again.
    EXPECT_EQ(bytesOf(loaded), original);
    // The load rebuilt the pipeline and asked for a redraw.
    EXPECT_EQ(loaded.displayManager->trackDisplays.size(), 3u);
    EXPECT_EQ(ui2.refreshes, 1);
    EXPECT_EQ(ui2.trackList.size(), 3u);
}

// Values no dialog could have produced (a hand-made or an older project) are
// loaded and kept, so that a save writes the file's bytes again; the load
// names them once, in one warning.
TEST_F(ProjectTest, ParametersNoDialogCouldProduceAreKeptAndNamedOnce) {
    auto* subdivide = dynamic_cast<ConfSubdivideFilter*>(prototype(1)->cloneProcessingFilter());
    // Below the dialog's lower limit of 0.01. The value must come back as the same float, although
    // the warning shows it rounded to 0.000006.
    subdivide->step = 6e-6f;
    model.matchingChain.append(subdivide);
    MergingBlock block;
    block.id = model.nextBlockId++;
    auto* merging = dynamic_cast<ConfDefaultMergeFilter*>(prototype(8)->cloneMergingFilter());
    merging->minTracksS = -1;
    block.mergingFilter = merging;
    model.blocks.push_back(block);
    std::vector<uint8_t> original = bytesOf(model);
    std::string path = dir.file("odd.gpr");
    ASSERT_TRUE(model.saveProject(path));

    ScriptedUserInterface ui2;
    ApplicationModel loaded(&ui2);
    ASSERT_TRUE(loaded.loadProject(path));
    // Two odd values in two different places, the matching chain and a block, still make one
    // message that lists both.
    ASSERT_EQ(ui2.messages.size(), 1u);
    EXPECT_EQ(ui2.messages[0].caption, "Varování");
    EXPECT_EQ(ui2.messages[0].text,
              "Projekt obsahuje hodnoty parametrů, které dialog filtru nepřijme; zůstávají, jak "
              "jsou: Zjemňování: 0.000006 (rozsah 0.01 až 100000); Standardní slučování: -1 "
              "(rozsah 0 až 10000).");
    EXPECT_EQ(dynamic_cast<ConfSubdivideFilter&>(*loaded.matchingChain.front()).step, 6e-6f);
    EXPECT_EQ(bytesOf(loaded), original);
}

// The later catalogue classes enter the class table only when a project
// holds one of them (guards that older projects keep their bytes), archive
// their parameters and load back.
TEST_F(ProjectTest, LaterClassesAreListedOnlyWhenUsedAndLoadBack) {
    fill();
    // The bytes without any later class, kept for the comparison at the end; they must start with
    // the nine-entry table.
    std::vector<uint8_t> before = bytesOf(model);
    std::vector<uint8_t> table = expectedClassTable();
    ASSERT_TRUE(std::equal(table.begin(), table.end(), before.begin()));

    MergingBlock block;
    block.id = 3;
    auto* matching =
        dynamic_cast<ConfPositionalMatchingFilter*>(prototype(9)->cloneMatchingFilter());
    matching->gate = 40.0f;
    matching->useTimes = 0;
    block.matchingFilter = matching;
    auto* merging = dynamic_cast<ConfRobustMergeFilter*>(prototype(10)->cloneMergingFilter());
    merging->passes = 3;
    merging->huber = 2.0f;
    block.mergingFilter = merging;
    model.blocks.push_back(block);
    std::vector<uint8_t> after = bytesOf(model);
    // The class count is the first int of the file: the nine standing entries plus the two classes
    // this block uses make 11.
    int32_t classes = 0;
    std::memcpy(&classes, after.data(), 4);
    EXPECT_EQ(classes, 11);

    std::string path = dir.file("new.gpr");
    ASSERT_TRUE(model.saveProject(path));
    ScriptedUserInterface ui2;
    ApplicationModel loaded(&ui2);
    ASSERT_TRUE(loaded.loadProject(path));
    const MergingBlock& last = loaded.blocks.back();
    auto& m = dynamic_cast<ConfPositionalMatchingFilter&>(*last.matchingFilter);
    EXPECT_EQ(m.gate, 40.0f);
    EXPECT_EQ(m.useTimes, 0);
    // Not set above, so this is the prototype's own value and it has to survive beside the changed
    // ones.
    EXPECT_EQ(m.detectReversed, 1);
    auto& r = dynamic_cast<ConfRobustMergeFilter&>(*last.mergingFilter);
    EXPECT_EQ(r.passes, 3);
    EXPECT_EQ(r.huber, 2.0f);
    EXPECT_EQ(bytesOf(loaded), after);

    // Without the block again, the bytes are those of before.
    model.blocks.pop_back();
    // The table depends on what the project holds at the time of writing. Having once saved the
    // two later classes leaves no trace in the next output.
    EXPECT_EQ(bytesOf(model), before);
}

TEST_F(ProjectTest, SavingReplacesAnExistingFile) {
    std::string path = dir.file("p.gpr");
    writeBytes(path, {1, 2, 3});
    fill();
    ASSERT_TRUE(model.saveProject(path));
    // The model's track paths lie outside the project's folder, so the save does not make them
    // relative and the file equals the bytes of the model in memory.
    EXPECT_EQ(readBytes(path), bytesOf(model));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(ProjectTest, FailedSavesReportAndKeepThePreviousFile) {
    // The folder does not exist and the save is not expected to create it.
    EXPECT_FALSE(model.saveProject(dir.file("no/such/folder/p.gpr")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Chyba");
    EXPECT_EQ(ui.messages[0].text, "Vytvoření souboru selhalo");

    // A write that fails after the file was created (here: a file size limit,
    // as a full disk would) is reported the same way.
    std::string path = dir.file("p.gpr");
    std::vector<uint8_t> previous = {9, 9, 9};
    writeBytes(path, previous);
    fill();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // A write beyond the size limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, and the save can report it.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, because a process without privileges could not raise the
    // hard one again. 64 bytes are less than the class table alone, so the save must fail early.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the handler are restored, so that no
    // later write in this process, such as a test report, runs into the limit.
    bool saved = model.saveProject(path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Vytvoření souboru selhalo");
    // The old content must still be there in full, so a save may not write over the existing file
    // before the new one is complete.
    EXPECT_EQ(readBytes(path), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    // The archive's own write failures surface as errors, not as success.
    MemoryArchiveDataSource failing;
    failing.setFailAfter(100);
    ProjectData data = projectDataOf(model);
    EXPECT_THROW(writeProject(model.filterPrototypes, data, failing), ArchiveError);
}

// Loading must not touch the model unless the whole file was read.
class FailedLoadTest : public ProjectTest {
  protected:
    void SetUp() override {
        fill();
        // Builds the track displays first, so that expectUnchanged can also tell whether a failed
        // load disturbed the pipeline.
        model.rebuild(false);
        before = bytesOf(model);
        // Remembers the filter object itself. Equal bytes would not reveal a chain that was thrown
        // away and rebuilt with equal filters, but a changed address does.
        firstFilter = model.matchingChain.front().get();
    }
    void expectUnchanged() {
        EXPECT_EQ(bytesOf(model), before);
        EXPECT_EQ(model.matchingChain.front().get(), firstFilter);
        EXPECT_EQ(model.displayManager->trackDisplays.size(), 3u);
    }
    // Runs one refused load and returns its message for the caller to check. It counts from the
    // messages already present, so a test can call it many times; each call must add exactly one.
    std::string loadFails(const std::vector<uint8_t>& bytes) {
        std::string path = dir.file("bad.gpr");
        writeBytes(path, bytes);
        size_t count = ui.messages.size();
        EXPECT_FALSE(model.loadProject(path));
        EXPECT_EQ(ui.messages.size(), count + 1);
        expectUnchanged();
        // The expectations above do not stop the test, so the list may still be empty here and
        // back() would be invalid.
        return ui.messages.empty() ? std::string() : ui.messages.back().text;
    }
    std::vector<uint8_t> before;
    Filter* firstFilter = nullptr;
};

TEST_F(FailedLoadTest, AMissingFileOrAFolder) {
    EXPECT_FALSE(model.loadProject(dir.file("missing.gpr")));
    EXPECT_FALSE(model.loadProject(dir.path().string()));
    // Counted from zero, so this also relies on SetUp leaving no message behind.
    ASSERT_EQ(ui.messages.size(), 2u);
    for (auto& m : ui.messages) {
        // A file that cannot be opened is captioned "Error", while a damaged one gets "Chyba"; the
        // tests hold both texts as they are.
        EXPECT_EQ(m.caption, "Error");
        EXPECT_EQ(m.text, "Otevření souboru selhalo");
    }
    expectUnchanged();
}

TEST_F(FailedLoadTest, EveryTruncation) {
    std::vector<uint8_t> whole = before;
    // Cuts the file at every length from 0 up to one byte short of the whole, in the middle of
    // ints and strings as well as between fields. The full length is left out because it would
    // load.
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        std::string text = loadFails(std::vector<uint8_t>(whole.begin(), whole.begin() + size));
        EXPECT_NE(text.find("poškozený nebo neúplný"), std::string::npos) << text;
        EXPECT_EQ(ui.messages.back().caption, "Chyba");
    }
}

TEST_F(FailedLoadTest, DamagedCounts) {
    std::vector<uint8_t> table = expectedClassTable();
    struct Case {
        const char* name;
        // The ints that follow an intact class table: the two counters, then the chains, blocks
        // and tracks as far as the case goes.
        std::vector<int32_t> payload;
    };
    // Each payload starts with the counters 1, 1, so the third int is the matching chain's length.
    // A null filter (0) is allowed in a block but not in a chain. Class 77 is refused because the
    // table ends at 9, and object 1234 because nothing was stored before it. The huge counts must
    // be refused although only a few bytes follow.
    const Case cases[] = {
        {"negative chain length", {1, 1, -1}},
        {"chain longer than the file", {1, 1, 1000000000}},
        {"block count beyond the file", {1, 1, 0, 0, 500000000}},
        {"null filter in a chain", {1, 1, 1, 0, 0, 0, 0}},
        {"class id not in the table", {1, 1, 1, 77, 0, 1, 0, 0, 0}},
        {"back-reference to nothing", {1, 1, 1, 5, 1234, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = table;
        for (int32_t v : c.payload)
            putInt(bytes, v);
        EXPECT_NE(loadFails(bytes).find("poškozený"), std::string::npos);
    }
    // Here the class table is broken as well: the first four bytes, 0xA5A5A5A5, read as a negative
    // class count.
    std::vector<uint8_t> garbage(4000, 0xA5);
    EXPECT_NE(loadFails(garbage).find("poškozený"), std::string::npos);
}

TEST_F(FailedLoadTest, RandomDamageIsReadOrRefusedCleanly) {
    // Whatever a few changed bytes do, reading either succeeds or gives a
    // message and nothing; under the sanitizers this also shows no bad access.
    uint64_t state = 88172645463325252ULL;
    // A xorshift generator with a fixed, non-zero start: every run damages the same bytes, so a
    // failure can be repeated. A state of zero would stay zero for ever.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = before;
        // One to three bytes are changed. The same position may be hit twice, and a byte may be
        // given the value it already had.
        int changes = 1 + static_cast<int>(next() % 3);
        for (int i = 0; i < changes; ++i)
            bytes[next() % bytes.size()] = static_cast<uint8_t>(next());
        MemoryArchiveDataSource source(bytes);
        // Reads into a separate result instead of the model, so a damaged file that happens to be
        // readable does not replace the data the next rounds start from.
        ProjectReadResult read = readProject(model.filterPrototypes, source, "");
        if (!read.ok) {
            ++refused;
            EXPECT_FALSE(read.text.empty());
            // A refused read must hand back nothing, not the part it had managed to read.
            EXPECT_TRUE(read.data.tracks.empty() && read.data.blocks.empty() &&
                        read.data.matchingChain.empty());
        }
    }
    // Keeps the loop from passing without testing anything: some of the damage must really have
    // been refused.
    EXPECT_GT(refused, 0);
    expectUnchanged();
}

// A filter stored once may be referenced again from another place of its own
// family (tests/app/shared_filters_test.cpp); a reference from a place of
// another family is refused, and the filter, which belongs to its first place,
// is not destroyed twice.
TEST_F(FailedLoadTest, ABackReferenceFromAPlaceOfAnotherFamily) {
    MemoryArchiveDataSource target;
    ExtendedArchive archive;
    model.filterPrototypes.registerWith(archive);
    // Opened with false the archive writes, into the memory target whose bytes are loaded below.
    archive.open(&target, false);
    int32_t one = 1, zero = 0, colour = 0xFFFFFF;
    archive.serializeInt(one);
    archive.serializeInt(one);
    archive.serializeInt(one);  // matching chain: one filter
    // The holder keeps the clone alive until both references to it are written. The archive
    // recognizes the second one by its being the same object.
    RefCounterHolder<ProcessingFilter<GPSPoint>> shared(prototype(4)->cloneProcessingFilter());
    Archivable* object = dynamic_cast<Archivable*>(shared.get());
    archive.serializeReference(object);
    archive.serializeInt(zero);  // merging chain: none
    archive.serializeInt(one);   // one block, whose matching filter is the chain's filter
    archive.serializeInt(one);
    std::string name;
    serializeString(archive, name);
    // The rest of the block in file order: two colours, primary track 1, no secondaries.
    archive.serializeInt(colour);
    archive.serializeInt(colour);
    archive.serializeInt(one);
    archive.serializeInt(zero);
    // The same object again, now in the place of the block's matching filter, so a back-reference
    // to the chain's filter is written instead of a second copy.
    archive.serializeReference(object);
    std::vector<uint8_t> bytes = target.data();
    // Completes the file by hand with two zeros: no merging filter in the block, and no tracks.
    // The layout is then whole, and only the family of the filter is left to refuse.
    for (int i = 0; i < 2; ++i)
        putInt(bytes, 0);
    EXPECT_EQ(
        loadFails(bytes),
        "Soubor projektu obsahuje filtr „Odstranění blizkých bodů“ na místě, kde má být filtr "
        "pro přiřazování. Projekt nebyl načten.");
}

TEST_F(FailedLoadTest, AnUnknownFilterClass) {
    std::vector<uint8_t> bytes = before;
    // Rename the stream's class "ConfRemoveNearFilter" (used by the matching chain).
    const std::string from = "ConfRemoveNearFilter", to = "ConfRemoveFarFilter_";
    // Filters refer to their class by id, so the name stands in the class table and changing it
    // there is enough.
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    // Both names are 20 characters long, so the length prefix of 21 stays right and the file is
    // sound apart from the unknown name.
    std::copy(to.begin(), to.end(), at);
    EXPECT_EQ(loadFails(bytes),
              "Soubor projektu obsahuje neznámý filtr „ConfRemoveFarFilter_“. Projekt nebyl "
              "načten.");
}

TEST_F(FailedLoadTest, AFilterOfTheWrongFamily) {
    struct Case {
        size_t prototype;  // what is stored
        int slot;          // 0: matching chain, 1: block matching filter, 2: block merging filter
        const char* text;
    };
    const Case cases[] = {
        {7, 0,
         "Soubor projektu obsahuje filtr „Deformační přiřazování“ na místě, kde má být filtr pro "
         "úpravu trasy. Projekt nebyl načten."},
        {8, 1,
         "Soubor projektu obsahuje filtr „Standardní slučování“ na místě, kde má být filtr pro "
         "přiřazování. Projekt nebyl načten."},
        {4, 2,
         "Soubor projektu obsahuje filtr „Odstranění blizkých bodů“ na místě, kde má být filtr "
         "pro slučování. Projekt nebyl načten."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        MemoryArchiveDataSource target;
        ExtendedArchive archive;
        model.filterPrototypes.registerWith(archive);
        archive.open(&target, false);
        auto putArchiveInt = [&](int32_t v) { archive.serializeInt(v); };
        // The clone functions return different types, so each result is cast to Filter* to give
        // the conditional one type; the outer cast then goes across to the Archivable side.
        Archivable* wrong = dynamic_cast<Archivable*>(
            c.prototype == 7   ? static_cast<Filter*>(prototype(7)->cloneMatchingFilter())
            : c.prototype == 8 ? static_cast<Filter*>(prototype(8)->cloneMergingFilter())
                               : static_cast<Filter*>(prototype(4)->cloneProcessingFilter()));
        Archivable* none = nullptr;
        putArchiveInt(1);
        putArchiveInt(1);
        // For the chain the file is one filter, no merging chain and no blocks. For the other
        // slots both chains are empty and a single block carries the filter.
        if (c.slot == 0) {
            putArchiveInt(1);
            archive.serializeReference(wrong);
            putArchiveInt(0);
            putArchiveInt(0);
        } else {
            putArchiveInt(0);
            putArchiveInt(0);
            putArchiveInt(1);  // one block
            putArchiveInt(1);
            std::string name;
            serializeString(archive, name);
            for (int32_t v : {0, 0, 0, 0})  // colours, primary, no secondaries
                putArchiveInt(v);
            // Only the slot under test gets the wrong filter and the other gets null, which a
            // block may have, so the message can only come from the wrong family.
            archive.serializeReference(c.slot == 1 ? wrong : none);
            archive.serializeReference(c.slot == 2 ? wrong : none);
        }
        putArchiveInt(0);
        // No holder took this clone, so it is deleted here. The load needs only the bytes already
        // in the target.
        delete dynamic_cast<Filter*>(wrong);
        EXPECT_EQ(loadFails(target.data()), c.text);
    }
}

TEST_F(ProjectTest, RelativeTrackPathsAreResolvedAgainstTheProjectFolder) {
    TrackRecord relative{1, "sub/a.seg", 0xFFFFFF};
    TrackRecord absolute{2, "/elsewhere/b.seg", 0xFFFFFF};
    model.tracks = {relative, absolute};
    model.nextTrackId = 3;
    std::string path = dir.file("p.gpr");
    ASSERT_TRUE(model.saveProject(path));
    ApplicationModel loaded(&ui);
    ASSERT_TRUE(loaded.loadProject(path));
    // The expected path starts at the folder of the project file, not at the working directory of
    // the test.
    EXPECT_EQ(loaded.tracks.front().path, (dir.path() / "sub/a.seg").string());
    EXPECT_EQ(loaded.tracks.back().path, "/elsewhere/b.seg");
}

TEST_F(ProjectTest, CountersBelowTheStoredIdsAreRaised) {
    // A damaged counter would hand out an id that is already in use.
    model.tracks = {TrackRecord{7, "/a.seg", 0xFFFFFF}};
    model.nextTrackId = 2;
    std::string path = dir.file("p.gpr");
    ASSERT_TRUE(model.saveProject(path));
    ApplicationModel loaded(&ui);
    ASSERT_TRUE(loaded.loadProject(path));
    // One above the highest stored id, 7. The block counter stays at 1 because there are no
    // blocks.
    EXPECT_EQ(loaded.nextTrackId, 8);
    EXPECT_EQ(loaded.nextBlockId, 1);
}

// Stored counters never make new tracks or blocks take an id in use, 0 (the
// "no track" of a new block), -1 (a deleted primary) or an id past the last.
TEST_F(ProjectTest, StoredCountersNeverHandOutAnIdInUseOrOutOfRange) {
    struct Row {
        const char* what;
        int32_t counter;
        std::vector<int32_t> ids;    // of the stored tracks and blocks
        std::vector<int32_t> added;  // ids of two new tracks and of two new blocks
    };
    // With ids -1 and 9 a counter of 3 is raised to 10, giving 10 and 11. INT32_MAX itself is
    // never handed out: from INT32_MAX - 1 the first addition succeeds and the second adds
    // nothing, and from INT32_MAX, stored or reached through an id in use, neither does.
    const Row rows[] = {
        {"zero", 0, {}, {1, 2}},
        {"negative", -5, {}, {1, 2}},
        {"below an id", 3, {-1, 9}, {10, 11}},
        {"next to last", INT32_MAX - 1, {}, {INT32_MAX - 1}},
        {"last", INT32_MAX, {}, {}},
        {"last id in use", 1, {INT32_MAX}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ApplicationModel stored(&ui);
        // Tracks and blocks get the same counter and the same ids, so one list of expected ids
        // serves for both.
        stored.nextTrackId = stored.nextBlockId = r.counter;
        for (int32_t id : r.ids) {
            stored.tracks.push_back(TrackRecord{id, "/a.seg", 0xFFFFFF});
            stored.blocks.emplace_back();
            stored.blocks.back().id = id;
        }
        std::string path = dir.file("counters.gpr");
        ASSERT_TRUE(stored.saveProject(path));
        ScriptedUserInterface answers;
        ApplicationModel loaded(&answers);
        ASSERT_TRUE(loaded.loadProject(path));
        // One answer of the file dialog with two files, so a single addTracks call asks for two
        // new ids, to match the two addBlock calls.
        answers.openAnswers.push_back({"/n1.seg", "/n2.seg"});
        loaded.addTracks();
        loaded.addBlock();
        loaded.addBlock();
        std::vector<int32_t> added;
        // New tracks are told apart by their path, since their ids are what is being tested.
        for (const TrackRecord& t : loaded.tracks)
            if (t.path != "/a.seg")
                added.push_back(t.id);
        std::vector<int32_t> addedBlocks;
        // Blocks have no path to go by, but new ones are added after the stored ones, so the first
        // r.ids.size() blocks are skipped.
        for (auto it = std::next(loaded.blocks.begin(), static_cast<long>(r.ids.size()));
             it != loaded.blocks.end(); ++it)
            addedBlocks.push_back(it->id);
        EXPECT_EQ(added, r.added);
        EXPECT_EQ(addedBlocks, r.added);
    }
}

}  // namespace
