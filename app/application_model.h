#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/display_manager.h"
#include "app/filter_catalogue.h"
#include "app/merging_block.h"
#include "app/track_record.h"
#include "app/user_interface.h"
#include "filters/processing_filters_list.h"

class ModelChangeListener;
struct ProjectData;

// "%d:%s": the text of a list row showing a track or block.
std::string formatItemLabel(int32_t id, const std::string& text);
// The id of a list row: the text before the first ':' read like atoi.
int32_t parseItemLabelId(const std::string& label);
// The file name of a track's path without its folders, as the legend and the
// track list show it.
std::string trackFileName(const std::string& path);

// A counter at this value has no fresh id left: it is never handed out.
constexpr int32_t kIdsExhausted = INT32_MAX;

// The whole state of the desktop program: tracks, merging blocks, the two
// global filter chains, the catalogue of filter prototypes, the tool dialogs
// (through the user interface) and the display manager. Every change ends in
// `rebuild`, which refreshes the tool dialogs and rewires the lazily evaluated
// display pipeline; nothing is computed before it is drawn.
class ApplicationModel {
  public:
    // `ui` is not owned; without one, messages go to the core message sink and
    // dialogs are cancelled.
    explicit ApplicationModel(UserInterface* ui = nullptr);
    ~ApplicationModel();
    ApplicationModel(const ApplicationModel&) = delete;
    ApplicationModel& operator=(const ApplicationModel&) = delete;

    void setUserInterface(UserInterface* ui);
    UserInterface& ui() const { return *ui_; }

    // Refreshes the tool dialogs; unless `dialogsOnly`, rebuilds the display
    // pipeline and registers every cache with the filters it depends on.
    void rebuild(bool dialogsOnly);
    // Empties the model (counters back to 1, all dirty); the display keeps the
    // previous pipeline until the next rebuild.
    void clear();
    // Empties the model and destroys the prototypes, tool dialogs and display manager.
    void shutdown();

    TrackRecord* findTrack(int32_t id);
    MergingBlock* findBlock(int32_t id);

    // Tracks ("Záznamy křivek").
    void addTracks();
    void deleteTracks(const std::vector<int32_t>& ids);
    void configureTrack(int32_t id);
    // Restarts the frame's refresh timer.
    void requestRedraw();

    // Chain edits (chain dialogs); positions count from 0.
    void addFilter(ChainIndex chainIndex);
    void moveFilterUp(ChainIndex chainIndex, int position);
    void moveFilterDown(ChainIndex chainIndex, int position);
    void deleteFilter(ChainIndex chainIndex, int position);
    void configureFilter(ChainIndex chainIndex, int position);
    // The prototype of family `kind` the user picks, or null.
    ConfigInterface* chooseFilter(ConfigInterface::Kind kind);

    // Blocks ("Konfigurace slučovacích bloků"); `id` is the dialog's shown block.
    void showBlock(int32_t id);
    std::optional<BlockView> blockView(int32_t id);
    void addBlock();
    void deleteBlock(int32_t id);
    void setBlockName(int32_t id, const std::string& name);
    void chooseMatchColour(int32_t id);
    void chooseMergedColour(int32_t id);
    void chooseMatchingFilter(int32_t id);
    void chooseMergingFilter(int32_t id);
    void configureMatchingFilter(int32_t id);
    void configureMergingFilter(int32_t id);
    void choosePrimaryTrack(int32_t id);
    void addSecondaryTracks(int32_t id);
    void removeSecondaryTracks(int32_t id, const std::vector<int32_t>& trackIds);
    // "Uložit výsledek": merges the block afresh and asks where to save it
    // (a segment file, or GPX for map tools).
    void saveBlockResult(int32_t id);
    // The message of a block without a result: kIncompleteBlockText, and after
    // it the cause when one is known (the primary track could not be read or
    // has no point, or a chain left none of it).
    std::string incompleteBlockText(int32_t blockId);
    // "Kvalita sloučení": the block's quality report (app/merge_report.h),
    // computed afresh, in a window.
    void showBlockReport(int32_t id);
    // "Přepočitat": rebuilds the whole pipeline.
    void recomputeBlocks();

    // The merged track of a block computed from the segment files, independent
    // of every cache; empty when the block is incomplete or merges to nothing.
    RefCounterHolder<Buffer<GPSPoint>> computeMergedTrack(int32_t blockId);
    // A track's output of one chain (chain index as above), computed afresh.
    // A track's points as loaded (any track file, in the project's grid), before any filter.
    RefCounterHolder<Buffer<GPSPoint>> loadTrackPoints(const TrackRecord& track);
    RefCounterHolder<Buffer<GPSPoint>> computeTrackOutput(const TrackRecord& track,
                                                          ChainIndex chainIndex);
    ProcessingFiltersList<GPSPoint>& chain(ChainIndex chainIndex) {
        return chainIndex == ChainIndex::Merging ? mergingChain : matchingChain;
    }

    // The grid every track is drawn and matched in: the EPSG code (core/grid.h)
    // of the first track in the list whose file's first point carries one; 0
    // when none does. Cheap to call often: the files are looked at again only
    // when the list of tracks changes or the pipeline is rebuilt.
    int projectGrid() const;
    // The grid a track's points are in once loaded: the project's when the
    // track's file carries one, 0 when it carries none.
    int trackGrid(const TrackRecord& track) const;
    // The grid of a block's merged track: its primary track's (0: none, unknown).
    int blockGrid(int32_t blockId);
    // The name of a block's merged track in an export: the block's name, or its id.
    std::string blockExportName(int32_t blockId);
    // "Uložit jako GPX": writes a track's merging-chain output as GPX where the user chooses.
    void saveTrackAsGpx(int32_t id);

    // Project files; both report failures in message boxes and return false.
    // A failed load leaves the model as it was. Both make `path` the
    // project's file. Saving stores the paths of tracks in or below the
    // target's folder relative to it, others as given; saved into the folder
    // it was read from, a path the user did not change is written back as
    // read. Relative paths read are resolved against the file's folder. Loading reports
    // every track file that is missing in one message.
    bool saveProject(const std::string& path);
    bool loadProject(const std::string& path);

    // Save filters that came with the loaded project and would write outside
    // its folder and the folders below it (decided on the paths with ".." and
    // symbolic links resolved): they are held and write nothing until the
    // user allows them. Loading asks the user interface once
    // (UserInterface::allowSaveFilters). Filters made in this session are
    // never held.
    struct HeldSaveFilter {
        std::vector<std::string> targets;  // as resolved for each track
    };
    std::vector<HeldSaveFilter> heldSaveFilters();
    // Lets every held save filter write.
    void allowSaveFilters();

    // "Nový projekt": empties the model and forgets the project's file.
    void newProject();
    // Adds one track per file, in order (files dropped on the window).
    void addTrackFiles(const std::vector<std::string>& paths);
    // "Najít soubor…": points a track at another file the user picks.
    void relinkTrack(int32_t id);

    // The project's file (absolute; empty for a new project) and its folder.
    const std::string& projectPath() const { return projectPath_; }
    std::string projectFolder() const;
    // The track files found missing at the last load.
    const std::set<std::string>& missingFiles() const { return missingAtLoad_; }

    // Unsaved changes: every change of the content counts one, loading,
    // saving and starting a new project mark the count as saved.
    bool isModified() const { return changeCount_ != savedChangeCount_; }
    uint64_t changeCount() const { return changeCount_; }
    void markUnmodified() { savedChangeCount_ = changeCount_; }
    // Counts a change made outside the model's operations (a filter's parameters).
    void noteChange() { ++changeCount_; }
    // Told of every change (not owned; null for none).
    void setChangeListener(ModelChangeListener* listener) { listener_ = listener; }
    ModelChangeListener* changeListener() const { return listener_; }

    int32_t nextTrackId = 1;
    int32_t nextBlockId = 1;
    FilterCatalogue filterPrototypes;
    std::list<MergingBlock> blocks;
    ProcessingFiltersList<GPSPoint> matchingChain;
    ProcessingFiltersList<GPSPoint> mergingChain;
    std::list<TrackRecord> tracks;
    // Whether each tool dialog has been created (the windows live in the user interface).
    bool matchingChainDialog = false;
    bool mergingChainDialog = false;
    bool trackListDialog = false;
    bool blocksDialog = false;
    std::unique_ptr<DataToDisplayManager> displayManager;
    bool blocksDirty = true;
    bool tracksDirty = true;
    bool chainsDirty = true;

  private:
    // Resolves the loaded save filters' relative targets against the
    // project's folder and holds those that write outside it.
    void holdForeignSaveFilters();
    // A display over the track's own chain of `chainIndex`: its segment file,
    // then the filters of that global chain.
    DisplayCacheHolder makeTrackDisplay(DataToDisplayManager& manager, const TrackRecord& track,
                                        ChainIndex chainIndex);
    void rebuildDialogs();
    void rebuildPipeline();
    void refreshDialogs() { rebuild(true); }
    void markBlocksChanged() { blocksDirty = true; }
    // The labels of all tracks, top first, as the track choice dialog shows them.
    std::vector<std::string> trackChoiceRows() const;
    std::vector<int32_t> chosenTrackIds();

    // The track paths `projectGrid_` was found for.
    mutable std::optional<std::vector<std::string>> projectGridPaths_;
    mutable int projectGrid_ = 0;
    // Whether deleting these tracks may go ahead: asks first when one of
    // them is a block's primary or secondary track.
    bool confirmTrackDeletion(const std::vector<int32_t>& ids);
    // The path to store for a track in a project file in `targetFolder`.
    std::string storedTrackPath(const TrackRecord& track, const std::string& targetFolder) const;

    std::unique_ptr<UserInterface> fallbackUi_;
    UserInterface* ui_ = nullptr;

    friend class ChangeScope;
    friend void restoreModelState(ApplicationModel& model, const ProjectData& state);
    std::string projectPath_;
    // What the last file read or written holds for each track, by (id,
    // resolved path): the exact text, kept so that it is written back as read.
    std::map<std::pair<int32_t, std::string>, std::string> storedPaths_;
    std::set<std::string> missingAtLoad_;
    uint64_t changeCount_ = 0;
    uint64_t savedChangeCount_ = 0;
    int changeDepth_ = 0;
    ModelChangeListener* listener_ = nullptr;
};

// Titles of the two chain dialogs, by chain index.
extern const char* const kMatchingChainTitle;
extern const char* const kMergingChainTitle;
// Caption of the window of a block's quality report.
extern const char* const kBlockReportCaption;
// Message of "Uložit výsledek" when the block gives no merged track.
extern const char* const kIncompleteBlockText;
// Message of "Uložit jako GPX" when the track's output holds no point.
extern const char* const kEmptyTrackText;
// Caption of the question before deleting tracks that blocks use.
extern const char* const kDeleteTracksCaption;
