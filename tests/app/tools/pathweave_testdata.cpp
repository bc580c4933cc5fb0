// Writes the files the command-line tests, the demo and the benchmark work
// on: synthetic recordings of one route, projects over segment files (through
// the model's own project writer), and a check of a written segment file.
//
//   pathweave_testdata tracks DIR COUNT POINTS
//   pathweave_testdata project OUT.gpr [--relative] [--empty-block] [--new-filters]
//                      [--save-filter=TARGET] [--shared] [--half-window=N] PRIMARY.seg
//                      [SECONDARY.seg...]
// (--new-filters: positional matching and robust merge; --save-filter: a save
// filter to TARGET at the end of the merging chain; --shared: one filter object
// in both chains; --half-window: a moving average of that half window in the
// matching chain.)
//   pathweave_testdata check-seg FILE.seg MIN_POINTS

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/application_model.h"
#include "core/segment_file.h"
#include "filters/plavouci_prumer.h"
#include "filters/save_gps_segment.h"

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: pathweave_testdata tracks DIR COUNT POINTS\n"
        "       pathweave_testdata project OUT.gpr [--relative] [--empty-block] [--new-filters] "
        "[--save-filter=TARGET] [--shared] [--half-window=N] PRIMARY.seg [SECONDARY.seg...]\n"
        "       pathweave_testdata check-seg FILE.seg MIN_POINTS\n");
    return 64;
}

// Deterministic noise in [-1, 1].
double noise(uint64_t& state) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 52) - 1.0;
}

// Recordings of one winding route about 3 m apart per point, each with its own
// offset and jitter, as a GPS receiver would give them.
int writeTracks(const std::string& dir, int count, int points) {
    std::filesystem::create_directories(dir);
    for (int t = 0; t < count; ++t) {
        uint64_t state = 12345u + 977u * static_cast<uint64_t>(t);
        double offsetEast = 3.0 * noise(state), offsetNorth = 3.0 * noise(state);
        GPSPointBuffer track;
        for (int i = 0; i < points; ++i) {
            double s = 3.0 * i;
            GPSPoint p;
            p.setUtm(5400000.0 + 300.0 * std::sin(s / 700.0) + offsetNorth + 1.5 * noise(state),
                     450000.0 + s + 120.0 * std::sin(s / 230.0) + offsetEast + 1.5 * noise(state),
                     200.0 + 30.0 * std::sin(s / 1500.0) + 2.0 * noise(state));
            track.push_back(p);
        }
        char name[64];
        std::snprintf(name, sizeof name, "track_%02d.seg", t + 1);
        std::string path = (std::filesystem::path(dir) / name).string();
        if (!writeSegmentFile(path, track)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

int writeProject(int argc, char** argv) {
    std::string out;
    bool relative = false, emptyBlock = false, newFilters = false, shared = false;
    std::vector<std::string> saveTargets;  // save filters at the end of the merging chain
    std::optional<int32_t> halfWindow;
    std::vector<std::string> tracks;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--relative")
            relative = true;
        else if (a == "--empty-block")
            emptyBlock = true;
        else if (a == "--new-filters")
            newFilters = true;
        else if (a == "--shared")
            shared = true;
        else if (a.rfind("--save-filter=", 0) == 0)
            saveTargets.push_back(a.substr(14));
        else if (a.rfind("--half-window=", 0) == 0)
            halfWindow = std::atoi(a.c_str() + std::strlen("--half-window="));
        else if (out.empty())
            out = a;
        else
            tracks.push_back(a);
    }
    if (out.empty() || tracks.empty())
        return usage();
    std::filesystem::path folder = std::filesystem::absolute(out).parent_path();

    ApplicationModel model;
    const COLORREF palette[] = {0x00FFFF, 0x00A0FF, 0xFFA000, 0x60FF60, 0xFF60FF, 0x8080FF};
    int n = 0;
    for (const std::string& path : tracks) {
        TrackRecord track;
        track.id = model.nextTrackId++;
        std::filesystem::path absolute = std::filesystem::absolute(path);
        track.path =
            relative ? std::filesystem::relative(absolute, folder).string() : absolute.string();
        track.colour = palette[n++ % std::size(palette)];
        model.tracks.push_back(track);
    }
    const auto& prototypes = model.filterPrototypes.prototypes();
    MergingBlock block;
    block.id = model.nextBlockId++;
    block.name = "demo";
    block.matchColour = 0x606060;
    block.mergedColour = 0xFFFFFF;
    block.primaryTrackId = model.tracks.front().id;
    for (auto it = std::next(model.tracks.begin()); it != model.tracks.end(); ++it)
        block.secondaryTrackIds.push_back(it->id);
    block.matchingFilter = prototypes[newFilters ? 9 : 7]->cloneMatchingFilter();
    block.mergingFilter = prototypes[newFilters ? 10 : 8]->cloneMergingFilter();
    model.blocks.push_back(block);
    if (shared) {
        RefCounterHolder<ProcessingFilter<GPSPoint>> near(prototypes[4]->cloneProcessingFilter());
        model.matchingChain.push_back(near);
        model.mergingChain.push_back(near);
    }
    for (const std::string& target : saveTargets)
        model.mergingChain.append(new ConfSaveGPSSegmentFilter(target, false));
    if (halfWindow)
        model.matchingChain.append(new ConfPlavouciPrumerFilter(*halfWindow));
    if (emptyBlock) {
        MergingBlock empty;
        empty.id = model.nextBlockId++;
        empty.primaryTrackId = model.tracks.front().id;
        model.blocks.push_back(empty);
    }
    return model.saveProject(out) ? 0 : 1;
}

int checkSegment(const std::string& path, long minPoints) {
    GPSPointBuffer points;
    SegmentReadResult read = readSegmentFile(path, points);
    if (!read.ok) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), read.error.c_str());
        return 1;
    }
    std::printf("%zu points\n", points.size());
    return static_cast<long>(points.size()) >= minPoints ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    if (command == "tracks" && argc == 5)
        return writeTracks(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (command == "project")
        return writeProject(argc, argv);
    if (command == "check-seg" && argc == 4)
        return checkSegment(argv[2], std::atol(argv[3]));
    return usage();
}
