// ApplicationModel's project operations: saving the model as a project file
// and loading one into it. The file format itself is in app/project_file.cpp.

#include <algorithm>
#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/application_model.h"
#include "app/model_changes.h"
#include "app/project_file.h"
#include "app/track_paths.h"
#include "core/atomic_file.h"
#include "core/save_gps_segment.h"

namespace {

// The absolute form of `path` (as given when that cannot be had).
std::string absolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// `path` absolute, with "." and ".." folded and the symbolic links of its
// existing part followed: what a write to it would reach.
std::filesystem::path resolvedPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        absolute = path;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return (error ? absolute : resolved).lexically_normal();
}

// Whether `path` is `folder` or lies below it, component by component.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty() && std::next(f) == folder.end())
            break;  // the empty last component of a folder ending in '/'
        if (p == path.end() || *p != *f)
            return false;
    }
    return true;
}

// Every save filter of the chains, once each (a filter may sit in both).
std::vector<SaveGPSSegmentFilter*> saveFiltersOf(ApplicationModel& model) {
    std::vector<SaveGPSSegmentFilter*> filters;
    for (auto* chain : {&model.matchingChain, &model.mergingChain})
        for (auto& filter : *chain)
            if (auto* save = dynamic_cast<SaveGPSSegmentFilter*>(filter.get()))
                if (std::find(filters.begin(), filters.end(), save) == filters.end())
                    filters.push_back(save);
    return filters;
}

// The files a save filter writes: one per track (the track's file name when
// it writes into a folder), or its own file when there is no track.
std::vector<std::string> saveTargets(const SaveGPSSegmentFilter& filter,
                                     const std::list<TrackRecord>& tracks) {
    std::vector<std::string> targets;
    for (const TrackRecord& track : tracks) {
        std::string target = filter.targetFor(trackFileName(track.path));
        if (!target.empty() && std::find(targets.begin(), targets.end(), target) == targets.end())
            targets.push_back(target);
    }
    if (tracks.empty() && !filter.targetFor(std::string()).empty())
        targets.push_back(filter.usePathOnly ? filter.targetFor("*") : filter.targetFor(""));
    return targets;
}

}  // namespace

void ApplicationModel::holdForeignSaveFilters() {
    const std::filesystem::path folder = resolvedPath(projectFolder());
    for (SaveGPSSegmentFilter* filter : saveFiltersOf(*this)) {
        filter->baseFolder = projectFolder();
        filter->held = false;
        for (const std::string& target : saveTargets(*filter, tracks))
            if (!isInside(resolvedPath(target), folder))
                filter->held = true;
    }
}

std::vector<ApplicationModel::HeldSaveFilter> ApplicationModel::heldSaveFilters() {
    std::vector<HeldSaveFilter> held;
    for (SaveGPSSegmentFilter* filter : saveFiltersOf(*this)) {
        if (!filter->held)
            continue;
        HeldSaveFilter entry;
        for (const std::string& target : saveTargets(*filter, tracks))
            entry.targets.push_back(resolvedPath(target).string());
        held.push_back(std::move(entry));
    }
    return held;
}

void ApplicationModel::allowSaveFilters() {
    for (SaveGPSSegmentFilter* filter : saveFiltersOf(*this))
        filter->held = false;
}

std::string ApplicationModel::storedTrackPath(const TrackRecord& track,
                                              const std::string& targetFolder) const {
    // Saved where it was read, a path the user did not touch keeps its text,
    // so that such a project comes out byte for byte as it was read.
    auto read = storedPaths_.find({track.id, track.path});
    if (read != storedPaths_.end() && targetFolder == projectFolder())
        return read->second;
    if (std::optional<std::string> relative = pathBelowFolder(track.path, targetFolder))
        return *relative;
    return track.path;
}

bool ApplicationModel::saveProject(const std::string& path) {
    std::string target = absolutePath(path);
    std::string targetFolder = pathDirectory(target);
    ProjectData data = projectDataOf(*this);
    std::map<std::pair<int32_t, std::string>, std::string> stored;
    for (TrackRecord& track : data.tracks) {
        std::string text = storedTrackPath(track, targetFolder);
        stored[{track.id, track.path}] = text;
        track.path = text;
    }
    AtomicFile file(path);
    FILE* stream = file.open();
    if (stream == nullptr) {
        ui_->messageBox(kProjectCreateFailedCaption, kProjectCreateFailedText);
        return false;
    }
    bool written = true;
    {
        FILEArchiveDataSource target(stream, false);
        try {
            writeProject(filterPrototypes, data, target);
        } catch (const std::exception&) {
            written = false;
        }
    }
    // The previous file stays in place unless every byte reached the new one.
    if (!file.commit(written)) {
        ui_->messageBox(kProjectCreateFailedCaption, kProjectCreateFailedText);
        return false;
    }
    projectPath_ = target;
    storedPaths_ = std::move(stored);
    markUnmodified();
    if (listener_ != nullptr)
        listener_->modelSaved();
    return true;
}

bool ApplicationModel::loadProject(const std::string& path) {
    std::error_code error;
    FILE* stream =
        std::filesystem::is_directory(path, error) ? nullptr : std::fopen(path.c_str(), "rb");
    if (stream == nullptr) {
        ui_->messageBox(kProjectOpenFailedCaption, kProjectOpenFailedText);
        return false;
    }
    ProjectReadResult read;
    std::string source = absolutePath(path);
    {
        FILEArchiveDataSource input(stream, true);
        read = readProject(filterPrototypes, input, pathDirectory(source));
    }
    if (!read.ok) {
        ui_->messageBox(read.caption, read.text);
        return false;
    }
    projectPath_ = source;
    storedPaths_.clear();
    missingAtLoad_.clear();
    std::vector<std::string> missing;
    size_t index = 0;
    for (const TrackRecord& track : read.data.tracks) {
        storedPaths_[{track.id, track.path}] = read.storedTrackPaths[index++];
        if (track.path.empty() || missingAtLoad_.count(track.path) != 0)
            continue;
        if (!std::filesystem::exists(track.path, error)) {
            missingAtLoad_.insert(track.path);
            missing.push_back(track.path);
        }
    }
    std::vector<std::string> outOfRange = parametersOutOfRange(read.data);
    installProjectData(*this, std::move(read.data));
    ++changeCount_;
    markUnmodified();
    if (listener_ != nullptr)
        listener_->modelReplaced();
    // Before anything is computed: a project someone sent writes nothing
    // outside its folder unless the user says so.
    holdForeignSaveFilters();
    std::vector<std::string> heldTargets;
    for (const HeldSaveFilter& held : heldSaveFilters())
        heldTargets.insert(heldTargets.end(), held.targets.begin(), held.targets.end());
    if (!heldTargets.empty() && ui_->allowSaveFilters(heldTargets))
        allowSaveFilters();
    rebuild(false);
    if (!missing.empty())
        ui_->reportMissingFiles(missing);
    if (!outOfRange.empty())
        ui_->messageBox(kParametersOutOfRangeCaption, parametersOutOfRangeText(outOfRange));
    requestRedraw();
    return true;
}
