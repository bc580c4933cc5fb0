// Writes the seed projects of project_compute_fuzz into the folder given:
// projects over a.seg and b.seg with every filter in the chains and blocks
// with each matching and merging filter, written by the program's own writer.
//
//   project_compute_seeds DIR

#include <cstdio>
#include <string>

#include "app/application_model.h"
#include "app/project_file.h"
#include "core/archive.h"
#include "filters/clip_start.h"
#include "filters/plavouci_prumer.h"
#include "filters/remove_near.h"
#include "filters/remove_stairs.h"
#include "filters/save_gps_segment.h"
#include "filters/smothen.h"
#include "filters/subdivide.h"
#include "matching/default_merge.h"
#include "matching/deformation_matching.h"
#include "matching/positional_matching.h"
#include "matching/robust_merge.h"

namespace {

// One project to write: name becomes the file name without its extension, and fill builds the
// content in an empty model. The lambdas must not capture anything, as they convert to a plain
// function pointer.
struct Seed {
    const char* name;
    void (*fill)(ApplicationModel&);
};

// Call this before block(), which refers to the tracks as 1 and 2; that fits only while
// nextTrackId starts at 1 in a new model. project_compute_fuzz looks only at the file name in each
// path when it picks a fixture.
void twoTracks(ApplicationModel& model) {
    for (const char* path : {"a.seg", "b.seg"}) {
        TrackRecord track;
        track.id = model.nextTrackId++;
        track.path = path;
        model.tracks.push_back(track);
    }
}

// Returns the block stored in the model, not the local copy, so a caller can still change it; use
// the reference before adding another block.
MergingBlock& block(ApplicationModel& model, MatchingFilter<GPSPoint>* matching,
                    MergingFilter<GPSPoint>* merging) {
    MergingBlock b;
    b.id = model.nextBlockId++;
    b.name = "b" + std::to_string(b.id);
    b.primaryTrackId = 1;
    b.secondaryTrackIds = {2};
    b.matchingFilter = matching;
    b.mergingFilter = merging;
    model.blocks.push_back(b);
    return model.blocks.back();
}

// The first two seeds together pair each of the two matching filters with each of the two merging
// filters. main writes one file per entry, so a new seed needs only a new entry with its own name.
const Seed kSeeds[] = {
    {"every_filter",
     [](ApplicationModel& model) {
         twoTracks(model);
         model.matchingChain.append(new ConfClipStartFilter(3.0f, 3, 1, 20));
         model.matchingChain.append(new ConfRemoveNearFilter(2.0f));
         model.matchingChain.append(new ConfPlavouciPrumerFilter(3));
         model.mergingChain.append(new ConfRemoveStairsFilter(2.0f));
         model.mergingChain.append(new ConfSmothenFilter(4.0f));
         model.mergingChain.append(new ConfSubdivideFilter(2.0f));
         // project_compute_fuzz clears this file name after reading the project, so the path only
         // has to survive the round trip through the file.
         model.mergingChain.append(new ConfSaveGPSSegmentFilter("out/merged.seg", true));
         block(model, new ConfDeformationMatchingFilter, new ConfDefaultMergeFilter);
         block(model, new ConfPositionalMatchingFilter, new ConfRobustMergeFilter);
     }},
    {"crossed_blocks",
     [](ApplicationModel& model) {
         twoTracks(model);
         block(model, new ConfPositionalMatchingFilter, new ConfDefaultMergeFilter);
         block(model, new ConfDeformationMatchingFilter, new ConfRobustMergeFilter).primaryTrackId =
             2;
     }},
    {"fine_subdivision",
     [](ApplicationModel& model) {
         twoTracks(model);
         // A fortieth of the value used in every_filter.
         model.mergingChain.append(new ConfSubdivideFilter(0.05f));
         model.matchingChain.append(new ConfClipStartFilter(1e4f, 5, 0, 100000));
         block(model, new ConfDeformationMatchingFilter, new ConfDefaultMergeFilter);
     }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: project_compute_seeds DIR\n");
        return 64;
    }
    for (const Seed& seed : kSeeds) {
        // A fresh model for each seed restarts the ids, which the fixed track ids in block()
        // depend on.
        ApplicationModel model;
        seed.fill(model);
        std::string path = std::string(argv[1]) + "/" + seed.name + ".gpr";
        // The folder must already exist, as fopen does not create it. An existing seed of the same
        // name is overwritten, and a failure leaves the seeds written before it in place.
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return 1;
        FILEArchiveDataSource target(file, true);
        // The project data is taken from the model and written out before the model shuts down.
        ProjectData data = projectDataOf(model);
        writeProject(model.filterPrototypes, data, target);
        model.shutdown();
    }
    return 0;
}
