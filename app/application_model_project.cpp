// ApplicationModel's project operations: saving the model as a project file
// and loading one into it. The file format itself is in app/project_file.cpp.

#include <filesystem>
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

namespace {

// The absolute form of `path` (as given when that cannot be had).
std::string absolutePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

}  // namespace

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
    installProjectData(*this, std::move(read.data));
    ++changeCount_;
    markUnmodified();
    if (listener_ != nullptr)
        listener_->modelReplaced();
    rebuild(false);
    if (!missing.empty())
        ui_->reportMissingFiles(missing);
    requestRedraw();
    return true;
}
