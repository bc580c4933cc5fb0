/*
 * Keeps the tracks, the two global filter chains and the merging blocks, and turns them into
 * dialog contents and cached displays. An edit changes these lists, raises a dirty flag where a
 * dialog list is affected and ends in a rebuild, which refills the dirty lists and builds the
 * displays anew. The displays hold the same filter objects as the global chains, and each filter
 * carries a list of the caches that depend on it, so those lists must be reset before new displays
 * register. Reports and exports take a separate path: they compute in a temporary display manager
 * and register nothing with the filters. Items are addressed by id, because an entry may disappear
 * while a dialog is open.
 */
#include "app/application_model.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <utility>

#include "app/computation_guard.h"
#include "app/merge_report.h"
#include "app/evaluation/evaluation_plan.h"
#include "app/evaluation/jobs.h"
#include "app/model_changes.h"
#include "app/track_export.h"
#include "app/track_file.h"
#include "app/track_palette.h"
#include "app/track_paths.h"
#include "core/atomic_file.h"
#include "core/load_gps_segment.h"
#include "core/messages.h"
#include "core/save_gps_segment.h"
#include "core/segment_file.h"
#include "core/text.h"
#include "formats/gpx_writer.h"

const char* const kMatchingChainTitle =
    PW_TEXT("Aktivní filtry pro hledání odpovídajících si částí");
const char* const kMergingChainTitle = PW_TEXT("Aktivní filtry pro slučováni");
const char* const kEmptyTrackText = PW_TEXT("Trasa nemá žádný bod.");
const char* const kBlockReportCaption = PW_TEXT("Kvalita sloučení");
const char* const kIncompleteBlockText =
    PW_TEXT("Chybná konfigurace. Chybí nebo je špatná primární trasa či chybí filtry.");
const char* const kDeleteTracksCaption = PW_TEXT("Smazat záznamy");

namespace {

const char* const kBlocksDialogTitle = PW_TEXT("Konfigurace slučovacích bloků");
const char* const kTrackListTitle = PW_TEXT("Záznamy křivek");

// A fresh cache list for a filter of a chain or block, dropping every
// registration of earlier rebuilds.
void resetCaches(Filter* filter) {
    if (ConfigInterface* config = configOf(filter))
        config->setCaches(new ListOfInvalidatableCaches);
}

// Adds one cache to those that depend on the filter, making the list on first use. Registrations
// pile up, so a rebuild has to call resetCaches first or the caches of discarded displays stay
// registered. A filter without a configuration interface is skipped.
void registerCache(Filter* filter, InvalidatableCache* cache) {
    ConfigInterface* config = configOf(filter);
    if (config == nullptr)
        return;
    if (!config->caches())
        config->setCaches(new ListOfInvalidatableCaches);
    config->caches()->add(cache);
}

// Empties the existing list instead of replacing it, so a filter that something else still holds
// has no cache left to invalidate.
void clearCaches(Filter* filter) {
    ConfigInterface* config = configOf(filter);
    if (config != nullptr && config->caches())
        config->caches()->clear();
}

// A filter without a configuration interface gives an empty name, not a missing one, so the rows
// of a chain list keep the same positions as the filters in the chain.
std::string filterName(Filter* filter) {
    ConfigInterface* config = configOf(filter);
    return config != nullptr ? config->displayName() : std::string();
}

}  // namespace

// Builds the row text that parseItemLabelId reads back: id 7 and text "a.seg" give "7:a.seg".
std::string formatItemLabel(int32_t id, const std::string& text) {
    return std::to_string(id) + ":" + text;
}

// Keeps what follows the last slash: "/data/a.seg" gives "a.seg". A path without a slash comes
// back whole, and one that ends in a slash gives an empty name.
std::string trackFileName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the number in front of the first colon, so colons in the path do no harm: "12:/x:y.seg"
// gives 12. Leading white space and one sign are accepted, reading stops at the first character
// that is not a digit, and a label without digits gives 0.
int32_t parseItemLabelId(const std::string& label) {
    size_t end = label.find(':');
    if (end == std::string::npos)
        end = label.size();
    size_t i = 0;
    while (i < end && std::isspace(static_cast<unsigned char>(label[i])))
        ++i;
    bool negative = false;
    if (i < end && (label[i] == '+' || label[i] == '-')) {
        negative = label[i] == '-';
        ++i;
    }
    // Saturates instead of overflowing on absurdly long numbers.
    int64_t value = 0;
    while (i < end && std::isdigit(static_cast<unsigned char>(label[i]))) {
        value = value * 10 + (label[i] - '0');
        // The cap is 2147483648, one above INT32_MAX, so that "-2147483648" still comes out
        // exactly; the same digits without the sign are clamped to 2147483647 at the end. Capping
        // on each digit also keeps the next multiplication by ten far inside the 64-bit range.
        if (value > int64_t{INT32_MAX} + 1)
            value = int64_t{INT32_MAX} + 1;
        ++i;
    }
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- lifecycle

ApplicationModel::ApplicationModel(UserInterface* ui)
    : displayManager(std::make_unique<DataToDisplayManager>()),
      fallbackUi_(std::make_unique<NullUserInterface>()) {
    // The chains live inside the model; holders must never delete them.
    matchingChain.addRef();
    mergingChain.addRef();
    setUserInterface(ui);
    installTrackFileReader();
}

ApplicationModel::~ApplicationModel() {
    // The windows may already be gone when the model dies; never call them here.
    ui_ = fallbackUi_.get();
    // shutdown still asks for the removal of every dialog flagged as open; with ui_ switched over,
    // those calls end in the fallback.
    shutdown();
}

// Null selects the fallback, so ui_ is never null and the other methods call it without a check.
// The object passed in must stay alive for as long as it is set.
void ApplicationModel::setUserInterface(UserInterface* ui) {
    ui_ = ui != nullptr ? ui : fallbackUi_.get();
}

// Empties the model without touching a window. Ids start again at 1 and all three dirty flags are
// raised, so the next rebuildDialogs refills every list; newProject calls rebuild for that reason.
void ApplicationModel::clear() {
    nextTrackId = nextBlockId = 1;
    blocksDirty = tracksDirty = chainsDirty = true;
    for (ProcessingFiltersList<GPSPoint>* list : {&matchingChain, &mergingChain}) {
        while (!list->empty()) {
            // The displays may still hold this filter after it leaves the chain, so its
            // registrations go first.
            clearCaches(list->front().get());
            list->pop_front();
        }
    }
    while (!blocks.empty()) {
        clearCaches(blocks.front().matchingFilter.get());
        clearCaches(blocks.front().mergingFilter.get());
        blocks.pop_front();
    }
    tracks.clear();
}

// Empties the model and the prototypes first, then closes the dialogs and finally drops the
// displays. The dialog flags are lowered, so a second call, such as the one from the destructor,
// does not destroy a dialog twice. Afterwards rebuildPipeline returns early because displayManager
// is null.
void ApplicationModel::shutdown() {
    clear();
    filterPrototypes.destroy();
    if (blocksDialog)
        ui_->destroyToolDialog(ToolDialog::Blocks);
    if (mergingChainDialog)
        ui_->destroyToolDialog(ToolDialog::MergingChain);
    if (matchingChainDialog)
        ui_->destroyToolDialog(ToolDialog::MatchingChain);
    if (trackListDialog)
        ui_->destroyToolDialog(ToolDialog::TrackList);
    blocksDialog = mergingChainDialog = matchingChainDialog = trackListDialog = false;
    displayManager.reset();
}

// Gives null for an id that no track has. The pointer leads into the list and is valid only while
// that track stays there, so look it up again after a dialog.
TrackRecord* ApplicationModel::findTrack(int32_t id) {
    for (TrackRecord& track : tracks)
        if (track.id == id)
            return &track;
    return nullptr;
}

// Same contract as findTrack: null for an unknown id, and a pointer that dies with the block.
MergingBlock* ApplicationModel::findBlock(int32_t id) {
    for (MergingBlock& block : blocks)
        if (block.id == id)
            return &block;
    return nullptr;
}

// ---------------------------------------------------------------- rebuild

void ApplicationModel::rebuild(bool dialogsOnly) {
    // The dialogs are brought up to date in both cases; with dialogsOnly set, the displays and
    // their cache registrations stay as they are.
    rebuildDialogs();
    if (!dialogsOnly)
        rebuildPipeline();
}

// Creates each dialog on first use, refills only the lists whose flag is raised and then shows all
// four. Creating a dialog raises its flag too, because the new window has no rows yet. Both chains
// share one flag, so a change in either refills both.
void ApplicationModel::rebuildDialogs() {
    if (!blocksDialog) {
        ui_->createToolDialog(ToolDialog::Blocks, kBlocksDialogTitle);
        blocksDialog = true;
        ui_->showBlock(std::nullopt);
        blocksDirty = true;
    }
    if (blocksDirty) {
        // The selection is read before the list is replaced and shown again afterwards. If that
        // block is gone by then, blockView yields nothing and the details stay blank.
        int32_t selected = ui_->selectedBlockId();
        ui_->showBlock(std::nullopt);
        // Each block goes in at the top, so the list shows the last block first.
        std::vector<std::string> labels;
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            labels.push_back(formatItemLabel(it->id, it->name));
        ui_->fillBlockList(labels);
        showBlock(selected);
        blocksDirty = false;
    }
    ui_->showToolDialog(ToolDialog::Blocks);

    if (!trackListDialog) {
        ui_->createToolDialog(ToolDialog::TrackList, kTrackListTitle);
        trackListDialog = true;
        tracksDirty = true;
    }
    if (tracksDirty) {
        // Unlike the blocks, the tracks are listed in stored order.
        std::vector<std::string> labels;
        for (const TrackRecord& track : tracks)
            labels.push_back(formatItemLabel(track.id, track.path));
        ui_->fillTrackList(labels);
        tracksDirty = false;
    }
    ui_->showToolDialog(ToolDialog::TrackList);

    if (!matchingChainDialog) {
        ui_->createToolDialog(ToolDialog::MatchingChain, kMatchingChainTitle);
        matchingChainDialog = true;
        chainsDirty = true;
    }
    if (!mergingChainDialog) {
        ui_->createToolDialog(ToolDialog::MergingChain, kMergingChainTitle);
        mergingChainDialog = true;
        chainsDirty = true;
    }
    if (chainsDirty) {
        for (ChainIndex index : {ChainIndex::Matching, ChainIndex::Merging}) {
            std::vector<std::string> names;
            for (auto& filter : chain(index))
                names.push_back(filterName(filter.get()));
            ui_->fillChainList(index, names);
        }
        chainsDirty = false;
    }
    ui_->showToolDialog(ToolDialog::MatchingChain);
    ui_->showToolDialog(ToolDialog::MergingChain);
}

// Takes the grid of the first track whose file has a non-zero one: files with 0, 5 and 7 give 5,
// and no such file gives 0. The answer is remembered together with the list of paths, so the files
// are asked again only when a path or the order differs, or after rebuildPipeline has dropped the
// remembered list.
int ApplicationModel::projectGrid() const {
    std::vector<std::string> paths;
    for (const TrackRecord& track : tracks)
        paths.push_back(track.path);
    if (projectGridPaths_ && *projectGridPaths_ == paths)
        return projectGrid_;
    projectGrid_ = 0;
    for (const std::string& path : paths)
        if ((projectGrid_ = trackFileGrid(path)) != 0)
            break;
    projectGridPaths_ = std::move(paths);
    return projectGrid_;
}

// The file's own grid only decides whether a grid applies at all; the value returned is the one
// shared by the project. With a project grid of 5, a file with 7 gives 5 and a file with 0 gives
// 0.
int ApplicationModel::trackGrid(const TrackRecord& track) const {
    return trackFileGrid(track.path) != 0 ? projectGrid() : 0;
}

// The grid follows the primary track of the block; an unknown block or a missing primary gives 0.
int ApplicationModel::blockGrid(int32_t blockId) {
    MergingBlock* block = findBlock(blockId);
    TrackRecord* primary = block ? findTrack(block->primaryTrackId) : nullptr;
    return primary ? trackGrid(*primary) : 0;
}

// An unnamed or unknown block is exported under its id, for example "3", so the name is never
// empty.
std::string ApplicationModel::blockExportName(int32_t blockId) {
    MergingBlock* block = findBlock(blockId);
    if (block == nullptr || block->name.empty())
        return std::to_string(blockId);
    return block->name;
}

// Replaces all displays in three stages: reset the registrations of the chain filters, build a
// pair of displays per track, then assemble the blocks from those pairs. The order matters, since
// blocks look up the track displays and every stage adds registrations to the lists that were
// reset before it.
void ApplicationModel::rebuildPipeline() {
    projectGridPaths_.reset();  // the files may have changed since
    if (!displayManager)
        return;
    // The outputs of one track after the matching chain and after the merging chain. They are kept
    // by track id so that blocks reuse the displays made for the tracks instead of making their
    // own.
    struct TrackDisplays {
        DisplayCacheHolder matching;
        DisplayCacheHolder merging;
    };
    std::map<int32_t, TrackDisplays> displays;

    for (auto* list : {&matchingChain, &mergingChain})
        for (auto& filter : *list)
            resetCaches(filter.get());

    displayManager->clearTrackDisplays();
    const int grid = projectGrid();
    for (const TrackRecord& track : tracks) {
        TrackDisplays pair;
        for (ChainIndex index : {ChainIndex::Matching, ChainIndex::Merging}) {
            ProcessingFiltersList<GPSPoint>& global = chain(index);
            RefCounterHolder<ProcessingFiltersList<GPSPoint>> perTrack(
                new ProcessingFiltersList<GPSPoint>);
            auto* loader = new LoadGPSSegmentFilter(track.path);
            // Reported once, at load; painting does not ask again.
            loader->reportFailure = missingAtLoad_.count(track.path) == 0;
            loader->grid = grid;
            perTrack->append(loader);
            // The very filter objects of the global chain: never copies.
            for (auto& filter : global)
                perTrack->push_back(filter);
            DisplayCacheHolder display = displayManager->makeDisplay(perTrack.get());
            // Each filter of the chain ends up with one cache per track, so a change of its
            // settings can invalidate every track display that it feeds.
            for (auto& filter : global)
                registerCache(filter.get(), display.get());
            (index == ChainIndex::Matching ? pair.matching : pair.merging) = display;
        }
        displayManager->addTrackDisplay(pair.matching.get(), track.colour,
                                        trackFileName(track.path));
        displays[track.id] = pair;
    }

    displayManager->clearBlockDisplays();
    // Once for all blocks: a filter that two blocks share keeps the caches of both.
    for (const MergingBlock& block : blocks) {
        // This must be complete before the loop below registers anything. Resetting inside that
        // loop would wipe what an earlier block had just added to a shared filter.
        resetCaches(block.mergingFilter.get());
        resetCaches(block.matchingFilter.get());
    }
    for (const MergingBlock& block : blocks) {
        // A block without a matching filter gets no display, whereas a missing merging filter is
        // tolerated and merely not registered.
        if (!block.matchingFilter)
            continue;
        BlockDisplay shown;
        shown.matchingFilter = block.matchingFilter;
        shown.mergingFilter = block.mergingFilter;
        shown.mergedCache = new InvalidableGPSPointBufferHolder;
        shown.matchColour = block.matchColour;
        shown.mergedColour = block.mergedColour;
        shown.name = block.name;
        // The merged result depends on both filters of the block and on both global chains, so it
        // is registered with all of them.
        InvalidatableCache* merged = shown.mergedCache.get();
        if (block.mergingFilter)
            registerCache(block.mergingFilter.get(), merged);
        registerCache(block.matchingFilter.get(), merged);
        for (auto* list : {&matchingChain, &mergingChain})
            for (auto& filter : *list)
                registerCache(filter.get(), merged);

        // A primary id without a track, such as the -1 left by deleteTracks, finds nothing here;
        // the secondaries then stay empty and the block is not added below.
        auto primary = displays.find(block.primaryTrackId);
        if (primary != displays.end()) {
            shown.primaryMatchingDisplay = primary->second.matching;
            shown.primaryMergingDisplay = primary->second.merging;
            for (int32_t secondaryId : block.secondaryTrackIds) {
                auto secondary = displays.find(secondaryId);
                if (secondary == displays.end())
                    continue;
                SecondaryEntry entry;
                entry.matchingDisplay = secondary->second.matching;
                entry.mergingDisplay = secondary->second.merging;
                entry.correspondenceCache = new InvalidableCBufferHolder;
                InvalidatableCache* correspondences = entry.correspondenceCache.get();
                // Correspondences depend only on the matching filter and the matching chain. They
                // are not registered on the merging side, so a change there leaves them valid and
                // only the merged result has to be computed again.
                registerCache(block.matchingFilter.get(), correspondences);
                for (auto& filter : matchingChain)
                    registerCache(filter.get(), correspondences);
                shown.secondaries.push_back(entry);
            }
        }
        // A block is displayed only when its primary and at least one secondary have displays.
        if (!shown.secondaries.empty())
            displayManager->addBlockDisplay(shown);
    }
}

// ---------------------------------------------------------------- tracks

void ApplicationModel::addTracks() {
    // addTrackFiles opens a scope of its own under the same title, since it can also be called
    // without the dialog. A cancelled dialog gives no paths and adds nothing.
    ChangeScope change(*this, PW_TEXT("Přidání záznamů"));
    addTrackFiles(ui_->openFiles("seg", kTrackFileFilter, true));
}

// Adds one track per path, in the given order. Paths are not compared with those already loaded,
// so a repeated path becomes a further track with its own id and colour. An empty list returns
// before any change is opened.
void ApplicationModel::addTrackFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    std::vector<COLORREF> used;
    for (const TrackRecord& track : tracks)
        used.push_back(track.colour);
    ChangeScope change(*this, PW_TEXT("Přidání záznamů"));
    for (const std::string& path : paths) {
        // When the ids run out, the tracks added so far stay and the remaining paths are dropped.
        if (nextTrackId == kIdsExhausted)
            break;
        TrackRecord track;
        track.id = nextTrackId++;
        track.path = path;
        // Each new track its own colour; loaded tracks keep theirs.
        track.colour = nextTrackColour(used);
        // Recorded at once, so that the next file in the same batch takes this colour into account
        // too.
        used.push_back(track.colour);
        tracks.push_back(track);
    }
    tracksDirty = true;
    rebuild(false);
    requestRedraw();
}

// Narrows the ids to existing tracks, asks, detaches the tracks from the blocks and only then
// removes them. The references go before the tracks, so no block is left pointing at a deleted id.
void ApplicationModel::deleteTracks(const std::vector<int32_t>& ids) {
    if (ids.empty())
        return;
    // Only ids of existing tracks count; others leave the blocks alone.
    std::vector<int32_t> found;
    for (int32_t id : ids)
        if (findTrack(id) != nullptr)
            found.push_back(id);
    // Asked before the scope opens, so a refusal leaves the model untouched.
    if (!confirmTrackDeletion(found))
        return;
    ChangeScope change(*this, PW_TEXT("Smazání záznamů"));
    auto given = [&found](int32_t id) {
        return std::find(found.begin(), found.end(), id) != found.end();
    };
    for (MergingBlock& block : blocks) {
        if (given(block.primaryTrackId)) {
            // The value -1 marks a block without a primary track.
            block.primaryTrackId = -1;
            blocksDirty = true;
        }
        auto& secondaries = block.secondaryTrackIds;
        // remove_if moves the surviving ids to the front and returns where they end. If that is
        // the end of the vector nothing matched, and the block list needs no refill on this
        // account.
        auto kept = std::remove_if(secondaries.begin(), secondaries.end(), given);
        if (kept != secondaries.end()) {
            secondaries.erase(kept, secondaries.end());
            blocksDirty = true;
        }
    }
    tracks.remove_if([&given](const TrackRecord& track) { return given(track.id); });
    tracksDirty = true;
    rebuild(false);
    requestRedraw();
}

// Collects one line for each use of the given tracks and asks only if there is one. Deleting
// tracks 5 and 7 from a block with primary 5 and secondaries 6 and 7 lists two lines for it.
// Without any use the answer is true and no question appears.
bool ApplicationModel::confirmTrackDeletion(const std::vector<int32_t>& ids) {
    auto given = [&ids](int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    std::string uses;
    for (const MergingBlock& block : blocks) {
        std::string label = formatItemLabel(block.id, block.name);
        if (given(block.primaryTrackId))
            uses += "\n" + text::format(PW_TEXT("„%1“: primární trasa %2"),
                                        {label, std::to_string(block.primaryTrackId)});
        for (int32_t secondary : block.secondaryTrackIds)
            if (given(secondary))
                uses += "\n" + text::format(PW_TEXT("„%1“: sekundární trasa %2"),
                                            {label, std::to_string(secondary)});
    }
    if (uses.empty())
        return true;
    return ui_->askYesNo(
        text::translate(kDeleteTracksCaption),
        text::format(PW_TEXT("Mazané záznamy používají slučovací bloky:%1\n\nBloky o ně "
                             "přijdou. Smazat je přesto?"),
                     {uses}));
}

// Points a track at another file. The id stays the same, so the blocks that use the track keep
// their references.
void ApplicationModel::relinkTrack(int32_t id) {
    if (findTrack(id) == nullptr)
        return;
    std::vector<std::string> chosen = ui_->openFiles("seg", kTrackFileFilter, false);
    // Looked up again because the track may have been removed while the dialog was open; the first
    // check only avoids opening a dialog for an unknown id.
    TrackRecord* track = findTrack(id);
    if (chosen.empty() || track == nullptr)
        return;
    ChangeScope change(*this, PW_TEXT("Nalezení souboru"));
    track->path = chosen.front();
    tracksDirty = true;
    // The rows of the blocks dialog show the path too.
    blocksDirty = true;
    rebuild(false);
    requestRedraw();
}

// Starts an empty project. The listener is told after the state is cleared and before the rebuild,
// so it meets an empty model. changeCount_ goes on counting instead of starting again.
void ApplicationModel::newProject() {
    clear();
    projectPath_.clear();
    storedPaths_.clear();
    missingAtLoad_.clear();
    ++changeCount_;
    markUnmodified();
    if (listener_ != nullptr)
        listener_->modelReplaced();
    rebuild(false);
    requestRedraw();
}

std::string ApplicationModel::projectFolder() const {
    return projectPath_.empty() ? std::string() : pathDirectory(projectPath_);
}

void ApplicationModel::configureTrack(int32_t id) {
    ChangeScope change(*this, PW_TEXT("Barva záznamu"));
    if (TrackRecord* track = findTrack(id)) {
        if (std::optional<COLORREF> colour = ui_->configureTrackColour(track->colour))
            track->colour = *colour;
    }
    tracksDirty = true;
    // The displays receive the colour only through addTrackDisplay, so the pipeline has to be
    // rebuilt as well as the dialogs.
    rebuild(false);
    requestRedraw();
}

void ApplicationModel::requestRedraw() {
    ui_->scheduleRefresh();
}

// ---------------------------------------------------------------- chains

ConfigInterface* ApplicationModel::chooseFilter(ConfigInterface::Kind kind) {
    // choices and names run in parallel, so the row index that comes back from the dialog picks
    // the matching prototype.
    std::vector<ConfigInterface*> choices = filterPrototypes.prototypesOfKind(kind);
    std::vector<std::string> names;
    for (ConfigInterface* prototype : choices)
        names.push_back(prototype->displayName());
    int chosen = ui_->chooseFilter(names);
    // An index outside the list, including a negative one, counts as no choice. What is returned
    // otherwise is the shared prototype, which callers must clone and never put into a chain or
    // block.
    if (chosen < 0 || chosen >= static_cast<int>(choices.size()))
        return nullptr;
    return choices[static_cast<size_t>(chosen)];
}

void ApplicationModel::addFilter(ChainIndex chainIndex) {
    ChangeScope change(*this, PW_TEXT("Přidání filtru"));
    ConfigInterface* prototype = chooseFilter(ConfigInterface::KindProcessing);
    if (prototype == nullptr)
        return;
    // Each entry gets its own clone, so the same kind of filter can appear several times with
    // different settings. A prototype that yields no processing filter adds nothing.
    ProcessingFilter<GPSPoint>* clone = prototype->cloneProcessingFilter();
    if (clone == nullptr)
        return;
    chain(chainIndex).append(clone);
    chainsDirty = true;
    rebuild(false);
    requestRedraw();
}

namespace {
// Does no range check: callers must first make sure that the position lies within the list.
auto chainEntry(ProcessingFiltersList<GPSPoint>& list, int position) {
    return std::next(list.begin(), position);
}
// Swaps the references, not the filters. The extra holder keeps the first filter alive while its
// slot is overwritten; without it the reference count could drop to zero halfway.
void exchangeFilters(RefCounterHolder<ProcessingFilter<GPSPoint>>& a,
                     RefCounterHolder<ProcessingFilter<GPSPoint>>& b) {
    RefCounterHolder<ProcessingFilter<GPSPoint>> held = a;
    a = b;
    b = held;
}
}  // namespace

// The first filter has nothing above it, so in a chain of three the valid positions are 1 and 2.
// The per-track chains hold their own sequence of filters, so the new order takes effect only with
// the rebuild.
void ApplicationModel::moveFilterUp(ChainIndex chainIndex, int position) {
    ChangeScope change(*this, PW_TEXT("Přesun filtru"));
    ProcessingFiltersList<GPSPoint>& list = chain(chainIndex);
    if (position <= 0 || position >= static_cast<int>(list.size()))
        return;
    exchangeFilters(*chainEntry(list, position - 1), *chainEntry(list, position));
    chainsDirty = true;
    rebuild(false);
    requestRedraw();
}

void ApplicationModel::moveFilterDown(ChainIndex chainIndex, int position) {
    ChangeScope change(*this, PW_TEXT("Přesun filtru"));
    ProcessingFiltersList<GPSPoint>& list = chain(chainIndex);
    // The size becomes a signed number before 1 is subtracted. For an empty chain the limit is
    // then -1 and every position is refused, where an unsigned size would wrap to a huge limit. In
    // a chain of three, positions 0 and 1 pass.
    if (position < 0 || position >= static_cast<int>(list.size()) - 1)
        return;
    exchangeFilters(*chainEntry(list, position), *chainEntry(list, position + 1));
    chainsDirty = true;
    rebuild(false);
    requestRedraw();
}

void ApplicationModel::deleteFilter(ChainIndex chainIndex, int position) {
    ChangeScope change(*this, PW_TEXT("Smazání filtru"));
    ProcessingFiltersList<GPSPoint>& list = chain(chainIndex);
    if (position < 0 || position >= static_cast<int>(list.size()))
        return;
    auto entry = chainEntry(list, position);
    // The filter lives on in the per-track chains until the rebuild below;
    // it must not invalidate anything meanwhile.
    clearCaches(entry->get());
    list.erase(entry);
    chainsDirty = true;
    rebuild(false);
    requestRedraw();
}

// No rebuild follows: the per-track chains hold this very filter object, so new settings are
// visible to them, and the caches registered with it are the ones that have to be invalidated.
void ApplicationModel::configureFilter(ChainIndex chainIndex, int position) {
    ProcessingFiltersList<GPSPoint>& list = chain(chainIndex);
    if (position < 0 || position >= static_cast<int>(list.size()))
        return;
    if (ConfigInterface* config = configOf(chainEntry(list, position)->get()))
        config->showConfiguration(ui_);
}

// ---------------------------------------------------------------- blocks

std::optional<BlockView> ApplicationModel::blockView(int32_t id) {
    // The id -1 means that nothing is selected. It is treated like an unknown id, and both make
    // showBlock clear the details.
    if (id == -1)
        return std::nullopt;
    MergingBlock* block = findBlock(id);
    if (block == nullptr)
        return std::nullopt;
    // The view carries labels and colours by value and no pointers, so the window can keep it
    // while the model changes. A missing track or filter leaves its field at the default.
    BlockView view;
    view.id = block->id;
    view.name = block->name;
    view.matchColour = block->matchColour;
    view.mergedColour = block->mergedColour;
    TrackRecord* primary = findTrack(block->primaryTrackId);
    if (primary != nullptr && primary->id != 0)
        view.primaryLabel = formatItemLabel(primary->id, primary->path);
    // Each secondary goes in at the top of its list: the list shows them reversed.
    for (int32_t secondaryId : block->secondaryTrackIds)
        if (TrackRecord* track = findTrack(secondaryId))
            view.secondaryLabels.insert(view.secondaryLabels.begin(),
                                        formatItemLabel(track->id, track->path));
    if (block->matchingFilter)
        view.matchingFilterName = filterName(block->matchingFilter.get());
    if (block->mergingFilter)
        view.mergingFilterName = filterName(block->mergingFilter.get());
    return view;
}

void ApplicationModel::showBlock(int32_t id) {
    ui_->showBlock(blockView(id));
}

void ApplicationModel::addBlock() {
    ChangeScope change(*this, PW_TEXT("Přidání bloku"));
    // Once the ids are used up no block is added, so an id is never given out twice.
    if (nextBlockId == kIdsExhausted)
        return;
    MergingBlock block;
    block.id = nextBlockId++;
    // A new block matches by position and merges robustly.
    for (ConfigInterface* prototype : filterPrototypes.prototypes()) {
        // The prototypes are recognised by their class name. If either name changed, new blocks
        // would start without that filter, and a block without a matching filter is left out of
        // the displays.
        if (std::string(prototype->className()) == "ConfPositionalMatchingFilter")
            block.matchingFilter = prototype->cloneMatchingFilter();
        if (std::string(prototype->className()) == "ConfRobustMergeFilter")
            block.mergingFilter = prototype->cloneMergingFilter();
    }
    blocks.push_back(block);
    markBlocksChanged();
    refreshDialogs();
}

void ApplicationModel::deleteBlock(int32_t id) {
    ChangeScope change(*this, PW_TEXT("Smazání bloku"));
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        if (it->id == id) {
            // Erasing invalidates the iterator, so the loop has to end here.
            blocks.erase(it);
            break;
        }
    }
    markBlocksChanged();
    refreshDialogs();
}

void ApplicationModel::setBlockName(int32_t id, const std::string& name) {
    // The scope also gets a key made from the block id, such as "name:3", so renames of one block
    // share a key while those of different blocks do not.
    ChangeScope change(*this, PW_TEXT("Přejmenování bloku"), "name:" + std::to_string(id));
    if (MergingBlock* block = findBlock(id))
        block->name = name;
}

void ApplicationModel::chooseMatchColour(int32_t id) {
    ChangeScope change(*this, PW_TEXT("Barva bloku"));
    MergingBlock* block = findBlock(id);
    if (block == nullptr)
        return;
    // A cancelled dialog returns no colour and leaves the block as it was.
    if (std::optional<COLORREF> colour = ui_->chooseColour(block->matchColour)) {
        block->matchColour = *colour;
        showBlock(id);  // repaints the swatches
        refreshDialogs();
    }
}

void ApplicationModel::chooseMergedColour(int32_t id) {
    ChangeScope change(*this, PW_TEXT("Barva bloku"));
    MergingBlock* block = findBlock(id);
    if (block == nullptr)
        return;
    if (std::optional<COLORREF> colour = ui_->chooseColour(block->mergedColour)) {
        block->mergedColour = *colour;
        showBlock(id);
        refreshDialogs();
    }
}

void ApplicationModel::chooseMatchingFilter(int32_t id) {
    ChangeScope change(*this, PW_TEXT("Filtr bloku"));
    // Checked before the dialog, so that no choice is offered for a block that does not exist.
    if (findBlock(id) == nullptr)
        return;
    ConfigInterface* prototype = chooseFilter(ConfigInterface::KindMatching);
    // The dialog may have run an event loop; look the block up again.
    MergingBlock* block = findBlock(id);
    if (prototype != nullptr && block != nullptr) {
        // The block gets its own clone, and assigning it releases the hold on the former filter.
        // If the choice is cancelled or the clone is null, the former filter stays.
        if (MatchingFilter<GPSPoint>* clone = prototype->cloneMatchingFilter())
            block->matchingFilter = clone;
    }
    markBlocksChanged();
    refreshDialogs();
}

void ApplicationModel::chooseMergingFilter(int32_t id) {
    ChangeScope change(*this, PW_TEXT("Filtr bloku"));
    if (findBlock(id) == nullptr)
        return;
    ConfigInterface* prototype = chooseFilter(ConfigInterface::KindMerging);
    MergingBlock* block = findBlock(id);
    if (prototype != nullptr && block != nullptr) {
        // As with the matching filter, a null clone leaves the present one in place.
        if (MergingFilter<GPSPoint>* clone = prototype->cloneMergingFilter())
            block->mergingFilter = clone;
    }
    refreshDialogs();
    showBlock(ui_->selectedBlockId());
}

void ApplicationModel::configureMatchingFilter(int32_t id) {
    MergingBlock* block = findBlock(id);
    if (block == nullptr || !block->matchingFilter)
        return;
    if (ConfigInterface* config = configOf(block->matchingFilter.get()))
        config->showConfiguration(ui_);
}

void ApplicationModel::configureMergingFilter(int32_t id) {
    MergingBlock* block = findBlock(id);
    if (block == nullptr || !block->mergingFilter)
        return;
    if (ConfigInterface* config = configOf(block->mergingFilter.get()))
        config->showConfiguration(ui_);
}

// Lists the newest track first, in the label form that chosenTrackIds can turn back into ids.
std::vector<std::string> ApplicationModel::trackChoiceRows() const {
    std::vector<std::string> rows;
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it)
        rows.push_back(formatItemLabel(it->id, it->path));
    return rows;
}

// The dialog deals in row texts, so the ids are parsed out of the chosen rows and keep their
// order. The result is empty when nothing was chosen.
std::vector<int32_t> ApplicationModel::chosenTrackIds() {
    std::vector<int32_t> ids;
    for (const std::string& row : ui_->chooseTracks(trackChoiceRows()))
        ids.push_back(parseItemLabelId(row));
    return ids;
}

void ApplicationModel::choosePrimaryTrack(int32_t id) {
    ChangeScope change(*this, PW_TEXT("Primární trasa bloku"));
    if (findBlock(id) == nullptr)
        return;
    std::vector<int32_t> chosen = chosenTrackIds();
    MergingBlock* block = findBlock(id);
    if (chosen.empty() || block == nullptr)
        return;
    // A block has a single primary, so the first row counts when several were chosen.
    block->primaryTrackId = chosen.front();
    markBlocksChanged();
    refreshDialogs();
}

void ApplicationModel::addSecondaryTracks(int32_t id) {
    ChangeScope change(*this, PW_TEXT("Přidání sekundárních tras"));
    if (findBlock(id) == nullptr)
        return;
    std::vector<int32_t> chosen = chosenTrackIds();
    // The block is looked up afresh after the dialog. The chosen ids go behind the present ones in
    // the order of the dialog, without a comparison with the primary or with ids already listed.
    if (MergingBlock* block = findBlock(id))
        block->secondaryTrackIds.insert(block->secondaryTrackIds.end(), chosen.begin(),
                                        chosen.end());
    markBlocksChanged();
    refreshDialogs();
}

// Removes every occurrence of each given id: taking 4 out of 4, 5, 4 leaves 5. Ids that the block
// does not use have no effect.
void ApplicationModel::removeSecondaryTracks(int32_t id, const std::vector<int32_t>& trackIds) {
    ChangeScope change(*this, PW_TEXT("Odebrání sekundárních tras"));
    MergingBlock* block = findBlock(id);
    if (block == nullptr)
        return;
    auto& secondaries = block->secondaryTrackIds;
    for (int32_t trackId : trackIds)
        secondaries.erase(std::remove(secondaries.begin(), secondaries.end(), trackId),
                          secondaries.end());
    markBlocksChanged();
    refreshDialogs();
}

// The full rebuild creates new loaders and empty caches and looks up the grid again, so the
// results are computed from the current contents of the files.
void ApplicationModel::recomputeBlocks() {
    markBlocksChanged();
    rebuild(false);
    requestRedraw();
}

// Gives the points of the file at the project grid, before any chain has worked on them. Failures
// are not reported here, so the caller has to judge by the result.
RefCounterHolder<Buffer<GPSPoint>> ApplicationModel::loadTrackPoints(const TrackRecord& track) {
    LoadGPSSegmentFilter loader(track.path);
    loader.addRef();  // lives on the stack; no holder may delete it
    loader.grid = projectGrid();
    loader.reportFailure = false;
    // The loader is the source of a chain and reads from its path, hence the empty input.
    return loader.process({});
}

namespace {

// Runs the evaluation pipeline over displays built for one computation and
// registered with no filter, so that nothing the window shows is touched.
void evaluateScratch(DataToDisplayManager& scratch, bool everyMergedTrack, bool tracksOnly) {
    evaluation::RunOptions options;
    options.jobs = evaluation::jobs();
    evaluation::GatherOptions gather;
    gather.everyMergedTrack = everyMergedTrack;
    gather.tracksOnly = tracksOnly;
    // The callers read their result buffers as soon as this returns, so the evaluation has to be
    // complete by then.
    evaluation::evaluateNow(scratch, options, gather);
}

}  // namespace

// Lines up the loader and the filters of the chain as rebuildPipeline does, but registers no cache
// with the filters, so the lists that serve the window stay unchanged. reportFailure keeps its
// default, so a file that cannot be read is reported.
DisplayCacheHolder ApplicationModel::makeTrackDisplay(DataToDisplayManager& manager,
                                                      const TrackRecord& track,
                                                      ChainIndex chainIndex) {
    RefCounterHolder<ProcessingFiltersList<GPSPoint>> perTrack(new ProcessingFiltersList<GPSPoint>);
    auto* loader = new LoadGPSSegmentFilter(track.path);
    loader->grid = projectGrid();
    perTrack->append(loader);
    for (auto& filter : chain(chainIndex))
        perTrack->push_back(filter);
    return manager.makeDisplay(perTrack.get());
}

RefCounterHolder<Buffer<GPSPoint>> ApplicationModel::computeTrackOutput(const TrackRecord& track,
                                                                        ChainIndex chainIndex) {
    DataToDisplayManager scratch;
    DisplayCacheHolder display = makeTrackDisplay(scratch, track, chainIndex);
    // The colour has no effect, since the scratch manager is only evaluated and never painted.
    scratch.addTrackDisplay(display.get(), kColourWhite);
    evaluateScratch(scratch, false, true);
    // The returned holder keeps its own reference to the buffer, which therefore outlives the
    // scratch manager.
    return display->display->outputBuffer;
}

// Computes the merged result of a block from the files, independently of what the window has
// cached. An empty holder means that the block, its primary track or one of its filters is
// missing; saveBlockResult then asks incompleteBlockText for the wording.
RefCounterHolder<Buffer<GPSPoint>> ApplicationModel::computeMergedTrack(int32_t blockId) {
    MergingBlock* block = findBlock(blockId);
    if (block == nullptr)
        return {};
    TrackRecord* primary = findTrack(block->primaryTrackId);
    if (primary == nullptr || !block->matchingFilter || !block->mergingFilter)
        return {};
    // The block's displays as the window's pipeline builds them, one pair
    // per track, fresh from the segment files.
    DataToDisplayManager scratch;
    std::map<int32_t, std::pair<DisplayCacheHolder, DisplayCacheHolder>> displays;
    // Makes the pair for a track on first use and hands out the same pair afterwards. With primary
    // 1 and secondaries 2, 3, 2 only three pairs are built, so no chain is set up twice for one
    // track.
    auto displaysOf = [&](const TrackRecord& track) {
        auto found = displays.find(track.id);
        if (found == displays.end())
            found =
                displays
                    .emplace(track.id,
                             std::make_pair(makeTrackDisplay(scratch, track, ChainIndex::Matching),
                                            makeTrackDisplay(scratch, track, ChainIndex::Merging)))
                    .first;
        return found->second;
    };
    BlockDisplay shown;
    shown.matchingFilter = block->matchingFilter;
    shown.mergingFilter = block->mergingFilter;
    shown.mergedCache = new InvalidableGPSPointBufferHolder;
    std::tie(shown.primaryMatchingDisplay, shown.primaryMergingDisplay) = displaysOf(*primary);
    for (int32_t secondaryId : block->secondaryTrackIds) {
        TrackRecord* found = findTrack(secondaryId);
        if (found == nullptr)
            continue;
        SecondaryEntry entry;
        std::tie(entry.matchingDisplay, entry.mergingDisplay) = displaysOf(*found);
        entry.correspondenceCache = new InvalidableCBufferHolder;
        shown.secondaries.push_back(entry);
    }
    // Added even when no secondary was found, whereas rebuildPipeline leaves such blocks out.
    scratch.addBlockDisplay(shown);
    evaluateScratch(scratch, true, false);
    // The evaluation fills the cache that shown still refers to, so the result is picked up here
    // and kept alive by the returned holder.
    return PointBufferHolder(shown.mergedCache->holder.get());
}

// Explains why a block gave no result. Beyond the general sentence it repeats the steps on the
// primary track: load the file, check for points, then run the matching and the merging chain. The
// first step that fails supplies the cause; if none does, the sentence stands alone.
std::string ApplicationModel::incompleteBlockText(int32_t blockId) {
    std::string sentence = text::translate(kIncompleteBlockText);
    MergingBlock* block = findBlock(blockId);
    TrackRecord* primary = block != nullptr ? findTrack(block->primaryTrackId) : nullptr;
    // Without a primary track or filters the sentence says it all.
    if (primary == nullptr || !block->matchingFilter || !block->mergingFilter)
        return sentence;
    const TrackRecord track = *primary;
    const std::string name = trackFileName(track.path);
    // Looked at quietly: whatever failed was reported while the result was computed.
    bool unreadable = false;
    // The sink refers to the local flag, so the previous sink has to be restored before this
    // method returns. Any new exit between here and that call must restore it as well.
    MessageSink previous = setMessageSink(
        [&unreadable](const std::string&, const std::string&) { unreadable = true; });
    std::string cause;
    LoadGPSSegmentFilter loader(track.path);  // reports a failure, to the sink above
    loader.addRef();                          // lives on the stack; no holder may delete it
    loader.grid = projectGrid();
    PointBufferHolder points = loader.process({});
    if (unreadable || !points) {
        cause = text::format("Primární trasu „%1“ se nepodařilo načíst.", {name});
    } else if (points->empty()) {
        cause = text::format("Primární trasa „%1“ nemá žádný bod.", {name});
    } else {
        for (ChainIndex index : {ChainIndex::Matching, ChainIndex::Merging}) {
            PointBufferHolder out = computeTrackOutput(track, index);
            if (!out || out->empty()) {
                cause = index == ChainIndex::Matching
                            ? text::format(
                                  "Filtry pro hledání odpovídajících si částí nenechaly "
                                  "z primární trasy „%1“ žádný bod.",
                                  {name})
                            : text::format(
                                  "Filtry pro slučování nenechaly z primární trasy „%1“ "
                                  "žádný bod.",
                                  {name});
                // One cause is enough, and the matching chain is tested first, so it is the one
                // named when both chains leave nothing.
                break;
            }
        }
    }
    setMessageSink(std::move(previous));
    return cause.empty() ? sentence : sentence + " " + cause;
}

// Computes the report under the guard and shows it as a table. There are two ways to fail: a guard
// that returns false has already told the user, while a report that is not ok is explained through
// incompleteBlockText.
void ApplicationModel::showBlockReport(int32_t id) {
    if (id == -1 || findBlock(id) == nullptr)
        return;
    MergeReport report;
    ComputationGuard guard;
    if (!guard.run([&] { report = blockReport(*this, id); }))
        return;  // reported by the guard
    if (!report.ok) {
        ui_->messageBox("", incompleteBlockText(id));
        return;
    }
    ui_->showReport(kBlockReportCaption, reportTable(report));
}

// The result is computed before a file name is asked for, so the user never picks a file for a
// result that turns out to be empty.
void ApplicationModel::saveBlockResult(int32_t id) {
    if (id == -1 || findBlock(id) == nullptr)
        return;
    PointBufferHolder result;
    ComputationGuard guard;
    if (!guard.run([&] { result = computeMergedTrack(id); }))
        return;  // reported by the guard
    if (!result || result->empty()) {
        ui_->messageBox("", incompleteBlockText(id));
        return;
    }
    std::optional<std::string> path = ui_->saveFile("seg", kResultFileFilter);
    if (!path)
        return;
    // The name that the user chose decides the format. Names that are not GPX go through the
    // segment saver; GPX output also needs the block's export name and grid.
    if (!isGpxOutputName(*path)) {
        SaveGPSSegmentFilter saver(*path, false);
        saver.addRef();  // lives on the stack; no holder may delete it
        saver.process(result);
        return;
    }
    std::string reason;
    if (!writeTrackFile(*path, *result, blockExportName(id), blockGrid(id), reason))
        ui_->messageBox("Error", segmentSaveFailedText(*path, reason));
}

// Exports what the merging chain leaves of the track, not the raw file contents. As with block
// results, the computation and the check for points come before the file dialog.
void ApplicationModel::saveTrackAsGpx(int32_t id) {
    TrackRecord* found = findTrack(id);
    if (found == nullptr)
        return;
    // A copy, because the list entry may be gone by the time the computation and the file dialog
    // have finished, and the path is still needed for the name and the grid.
    TrackRecord track = *found;
    PointBufferHolder output;
    ComputationGuard guard;
    if (!guard.run([&] { output = computeTrackOutput(track, ChainIndex::Merging); }))
        return;  // reported by the guard
    if (!output || output->empty()) {
        ui_->messageBox("", kEmptyTrackText);
        return;
    }
    std::optional<std::string> path = ui_->saveFile("gpx", kGpxFileFilter);
    if (!path)
        return;
    std::string reason;
    if (!writeTrackFile(*path, *output, trackExportName(track.path), trackGrid(track), reason))
        ui_->messageBox("Error", segmentSaveFailedText(*path, reason));
}
