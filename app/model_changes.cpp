/*
 * Detects whether an operation altered the project content of the model, and puts an earlier
 * content back. The outermost ChangeScope takes a snapshot at its start and another at its end,
 * and hands the pair to the listener when sameContent finds a difference. restoreModelState goes
 * the other way and writes such a snapshot into the model without opening a scope.
 */
#include "app/model_changes.h"

#include <algorithm>

namespace {

// Compares pointers, so two filters with equal parameters still differ. Lists of unequal length
// are unequal.
template <class Holder>
bool sameObjects(const std::vector<Holder>& a, const std::vector<Holder>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Holder& x, const Holder& y) { return x.get() == y.get(); });
}

bool sameBlock(const MergingBlock& a, const MergingBlock& b) {
    return a.id == b.id && a.name == b.name && a.matchColour == b.matchColour &&
           a.mergedColour == b.mergedColour && a.matchingFilter.get() == b.matchingFilter.get() &&
           a.mergingFilter.get() == b.mergingFilter.get() && a.primaryTrackId == b.primaryTrackId &&
           a.secondaryTrackIds == b.secondaryTrackIds;
}

bool sameTrack(const TrackRecord& a, const TrackRecord& b) {
    return a.id == b.id && a.path == b.path && a.colour == b.colour;
}

// Drops what earlier rebuilds registered with a filter that may leave the model.
void forgetCaches(Filter* filter) {
    ConfigInterface* config = configOf(filter);
    if (config != nullptr && config->caches())
        config->caches()->clear();
}

}  // namespace

bool sameContent(const ProjectData& a, const ProjectData& b) {
    return a.nextTrackId == b.nextTrackId && a.nextBlockId == b.nextBlockId &&
           sameObjects(a.matchingChain, b.matchingChain) &&
           sameObjects(a.mergingChain, b.mergingChain) &&
           std::equal(a.blocks.begin(), a.blocks.end(), b.blocks.begin(), b.blocks.end(),
                      sameBlock) &&
           std::equal(a.tracks.begin(), a.tracks.end(), b.tracks.begin(), b.tracks.end(),
                      sameTrack);
}

void restoreModelState(ApplicationModel& model, const ProjectData& state) {
    // Caches are cleared while the model still holds the filters; after list->clear() the model
    // could no longer reach them.
    for (auto* list : {&model.matchingChain, &model.mergingChain}) {
        for (auto& filter : *list)
            forgetCaches(filter.get());
        list->clear();
    }
    for (MergingBlock& block : model.blocks) {
        forgetCaches(block.matchingFilter.get());
        forgetCaches(block.mergingFilter.get());
    }
    model.nextTrackId = state.nextTrackId;
    model.nextBlockId = state.nextBlockId;
    for (const auto& filter : state.matchingChain)
        model.matchingChain.push_back(filter);
    for (const auto& filter : state.mergingChain)
        model.mergingChain.push_back(filter);
    model.blocks = state.blocks;
    model.tracks = state.tracks;
    // Nothing here works out which parts differ from the old content, so all three are marked
    // before the rebuild.
    model.blocksDirty = model.tracksDirty = model.chainsDirty = true;
    ++model.changeCount_;
    model.rebuild(false);
    model.requestRedraw();
}

ChangeScope::ChangeScope(ApplicationModel& model, std::string description, std::string mergeKey)
    : model_(model), outermost_(model.changeDepth_++ == 0) {
    // A nested scope takes no snapshot, and its description and key are dropped.
    if (!outermost_)
        return;
    change_.description = std::move(description);
    change_.mergeKey = std::move(mergeKey);
    change_.before = projectDataOf(model_);
}

ChangeScope::~ChangeScope() {
    // Each scope lowers the depth, nested ones included. It is lowered before the listener runs,
    // so a scope opened in modelChanged can be outermost again.
    --model_.changeDepth_;
    if (!outermost_)
        return;
    change_.after = projectDataOf(model_);
    if (sameContent(change_.before, change_.after))
        return;
    // Counted before the call, and also when there is no listener.
    ++model_.changeCount_;
    if (model_.listener_ != nullptr)
        model_.listener_->modelChanged(change_);
}
