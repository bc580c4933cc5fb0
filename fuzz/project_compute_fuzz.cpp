// Reads arbitrary bytes as a project beside two small fixed segment files,
// loads it into a model without windows and computes what the window and the
// command line would: every track's output of both chains and every block's
// merged track. Fuzzed parameters thus run through the chains, the matching
// and the merge. The work budget is lowered so that work it lets through stays
// well inside libFuzzer's memory and time limits (-rss_limit_mb, -timeout):
// work that escapes the budget shows as a finding.
//
// Every track is read from one of the two fixed files (whatever path the
// project names), and save filters lose their file names, so a fuzzed project
// reads and writes nothing else.

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/application_model.h"
#include "app/computation_guard.h"
#include "app/project_file.h"
#include "app/user_interface.h"
#include "core/archive.h"
#include "core/atomic_file.h"
#include "core/messages.h"
#include "core/save_gps_segment.h"
#include "core/segment_file.h"
#include "core/work_budget.h"
#include "matching/deformation_matching.h"

namespace {

// A folder with a.seg (a winding climb) and b.seg (the same route, shifted
// and sparser), made once per process.
const std::string& fixtureFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/pw_fuzz_compute_XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            std::abort();
        std::string dir = pattern;
        for (int t = 0; t < 2; ++t) {
            GPSPointBuffer track;
            for (int i = 0; i < 40 - 15 * t; ++i) {
                double s = (t == 0 ? 5.0 : 8.0) * i;
                GPSPoint p;
                p.setUtm(5400000.0 + 30.0 * std::sin(s / 40.0) + 2.0 * t, 450000.0 + s + 1.5 * t,
                         200.0 + 0.1 * s);
                track.push_back(p);
            }
            if (!writeSegmentFile(dir + (t == 0 ? "/a.seg" : "/b.seg"), track))
                std::abort();
        }
        // Removed at exit, so that runs leave nothing behind.
        static std::string removeAtExit = dir;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        return dir;
    }();
    return folder;
}

void disarmSaveFilters(ProjectData& data) {
    for (auto* chain : {&data.matchingChain, &data.mergingChain})
        for (auto& filter : *chain)
            if (auto* save = dynamic_cast<SaveGPSSegmentFilter*>(filter.get()))
                save->fileName.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool setUp = [] {
        setMessageSink([](const std::string&, const std::string&) {});
        // About 40 points a track: these leave room for what subdivision and
        // merging may grow them to, and stay far below the memory limit.
        setWorkBudget({size_t(1) << 17, size_t(1) << 19});
        deformation::setMemoryLimit(uint64_t(64) << 20);
        return true;
    }();
    (void)setUp;
    const std::string& folder = fixtureFolder();

    NullUserInterface ui;
    ApplicationModel model(&ui);
    MemoryArchiveDataSource source(data, size);
    ProjectReadResult read = readProject(model.filterPrototypes, source, folder);
    if (!read.ok)
        return 0;
    for (TrackRecord& track : read.data.tracks)
        track.path = folder + (pathFileName(track.path) == "b.seg" ? "/b.seg" : "/a.seg");
    disarmSaveFilters(read.data);
    installProjectData(model, std::move(read.data));
    model.rebuild(false);

    // Where the window and the command line start computations: running out
    // of memory there is reported, not fatal, and must not happen at all
    // under these budgets.
    ComputationGuard guard;
    bool completed = guard.run([&] {
        for (const TrackRecord& track : model.tracks) {
            (void)model.computeTrackOutput(track, ChainIndex::Matching);
            (void)model.computeTrackOutput(track, ChainIndex::Merging);
        }
        for (const MergingBlock& block : model.blocks)
            (void)model.computeMergedTrack(block.id);
    });
    if (!completed)
        std::abort();  // memory ran out although every budget held
    model.shutdown();
    return 0;
}
