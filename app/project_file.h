#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "app/application_model.h"
#include "core/archive.h"

// Project files (*.gpr): one archive holding the id counters, both global
// chains with their parameters, the merging blocks with their filters, and the
// tracks by path. The class table lists the nine catalogue classes, and a
// later catalogue class only when the project holds a filter of it.

// What a project file holds, apart from the model it is read into: a load
// fills one of these completely before the model is touched.
struct ProjectData {
    int32_t nextTrackId = 1;
    int32_t nextBlockId = 1;
    std::vector<RefCounterHolder<ProcessingFilter<GPSPoint>>> matchingChain;
    std::vector<RefCounterHolder<ProcessingFilter<GPSPoint>>> mergingChain;
    std::list<MergingBlock> blocks;
    std::list<TrackRecord> tracks;
};

// The model's content (sharing its filter objects).
ProjectData projectDataOf(ApplicationModel& model);
// Replaces the model's content with `data` (after clearing the model).
void installProjectData(ApplicationModel& model, ProjectData data);

// Writes the class table and payload; throws ArchiveError when a write fails.
void writeProject(const FilterCatalogue& catalogue, ProjectData& data, ArchiveDataSource& target);

struct ProjectReadResult {
    bool ok = false;
    std::string caption;  // of the message to show when not ok
    std::string text;
    ProjectData data;
    // Each track's path as the file holds it, in track order (`data` holds
    // them resolved).
    std::vector<std::string> storedTrackPaths;
};

// Reads a whole project; on any fault `ok` is false with a message and
// `data` must be discarded. Relative track paths are resolved against
// `projectFolder` (when not empty).
ProjectReadResult readProject(const FilterCatalogue& catalogue, ArchiveDataSource& source,
                              const std::string& projectFolder);

// The filter parameters of `data` whose values no dialog could have produced,
// one text each ("Zjemnění: 6e-06 (rozsah 0.01 až 100000)"), in the order of
// the chains and the blocks. Such values are loaded and kept as they are:
// files may rely on them.
std::vector<std::string> parametersOutOfRange(const ProjectData& data);
// The one warning that lists them.
std::string parametersOutOfRangeText(const std::vector<std::string>& found);

// Message texts.
extern const char* const kProjectCreateFailedText;      // "Vytvoření souboru selhalo"
extern const char* const kProjectCreateFailedCaption;   // "Chyba"
extern const char* const kProjectOpenFailedText;        // "Otevření souboru selhalo"
extern const char* const kProjectOpenFailedCaption;     // "Error"
extern const char* const kParametersOutOfRangeCaption;  // "Varování"
