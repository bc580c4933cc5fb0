/*
 * Lays out and runs the dialog for setting up merging blocks. fillBlockList() and showBlock() put
 * data into the controls, while clicks, edits and buttons go out as calls on model_. The dialog
 * holds no block data beyond selectedBlockId_, the id it passes with calls about the shown block;
 * -1 stands for none.
 */
#include "ui/matching_config.h"
#include "ui/language.h"

#include "app/application_model.h"
#include "ui/list_view.h"

namespace {

using K = ControlKind;

// Each row gives id, kind, text, x, y, width, height and style. The methods below reach controls
// by named ids, so a number changed here must change in its constant too. The size leaves a margin
// of 7: the rightmost controls end at 206 + 119 = 325 of 332, and the bottom buttons at 211 + 14 =
// 225 of 232.
DialogTemplate buildTemplate() {
    DialogTemplate blocks;
    blocks.resourceId = 142;
    blocks.caption = "Konfigurace slučovacích bloků";
    // Narrow enough to dock beside the view on a small screen: the block
    // list is shorter than the controls of the block shown.
    blocks.width = 332;
    blocks.height = 232;
    blocks.controls = {
        {1032, K::ListView, "", 7, 7, 80, 198, 0},
        {1036, K::Button, "Přidat", 7, 211, 39, 14, 0},
        {1037, K::Button, "Smazat", 48, 211, 39, 14, 0},
        {kStaticId, K::Label, "Jméno:", 95, 9, 38, 10, 0},
        {1033, K::Edit, "", 137, 7, 150, 13, 0},
        {1019, K::Button, "Vybrat barvu", 95, 28, 60, 14, 0},
        {1040, K::Swatch, "", 159, 26, 18, 18, 0},
        {kStaticId, K::Label, "Filtr:", 182, 30, 22, 10, 0},
        {1029, K::Edit, "", 206, 28, 119, 13, StyleReadOnly},
        {1030, K::Button, "Vybrat filtr", 206, 45, 58, 14, 0},
        {1031, K::Button, "Nastavit filtr", 267, 45, 58, 14, 0},
        {kStaticId, K::Label, "Hlavni:", 95, 70, 38, 10, 0},
        {1024, K::Edit, "", 137, 68, 124, 13, StyleReadOnly},
        {1026, K::Button, "Vybrat křivku", 265, 67, 60, 14, 0},
        {kStaticId, K::Label, "Vedlejší:", 95, 88, 38, 10, 0},
        {1025, K::ListView, "", 137, 86, 124, 58, StyleMultiSelect},
        {1034, K::Button, "Přidat křivku", 265, 86, 60, 14, 0},
        {1035, K::Button, "Smazat křivku", 265, 104, 60, 14, 0},
        {1020, K::Button, "Vybrat barvu", 95, 156, 60, 14, 0},
        {1042, K::Swatch, "", 159, 154, 18, 18, 0},
        {kStaticId, K::Label, "Filtr:", 182, 158, 22, 10, 0},
        {1038, K::Edit, "", 206, 156, 119, 13, StyleReadOnly},
        {1039, K::Button, "Vybrat filtr", 206, 173, 58, 14, 0},
        {1041, K::Button, "Nastavit filtr", 267, 173, 58, 14, 0},
        {1049, K::Button, "Uložit výsledek", 95, 211, 70, 14, 0},
        {1050, K::Button, "Kvalita sloučení", 169, 211, 82, 14, 0},
        {1048, K::Button, "Přepočitat", 255, 211, 70, 14, 0},
    };
    return blocks;
}

}  // namespace

const DialogTemplate& CMatchingConfig::dialogTemplate() {
    // Built on the first call and kept from then on, so the reference handed to the base class
    // stays valid.
    static const DialogTemplate t = buildTemplate();
    return t;
}

CMatchingConfig::CMatchingConfig(ApplicationModel& model, QWidget* owner)
    : CBaseDialog(dialogTemplate(), owner), model_(model) {
    // Starts with the block's controls empty and disabled until a block is shown.
    showBlock(std::nullopt);
}

void CMatchingConfig::fillBlockList(const std::vector<std::string>& labels) {
    // Lives until the method returns and so spans all the list changes below.
    Quiet quiet(*this);
    CListView* list = listView(BlockListId);
    list->deleteAllItems();
    // The row text is also the key: onListClick() and onCommand() get the block id back from it
    // with parseItemLabelId(), so a label must carry its id in the form that function reads.
    for (size_t i = 0; i < labels.size(); ++i)
        list->insertItem(int(i), qs(labels[i]), 0);
}

// Resets everything first and then fills in the block, so nothing of the previous block can
// remain, and an empty optional simply leaves the cleared, disabled state.
void CMatchingConfig::showBlock(const std::optional<BlockView>& block) {
    Quiet quiet(*this);
    selectedBlockId_ = -1;
    listView(SecondaryListId)->deleteAllItems();
    for (int id : {PrimaryId, MatchingFilterNameId, MergingFilterNameId, NameId})
        setControlText(id, QString());
    swatch(MatchSwatchId)->setColour(std::nullopt);
    swatch(MergedSwatchId)->setColour(std::nullopt);
    // The block list and the buttons for adding, deleting and recomputing are not in this list,
    // because they work without a shown block.
    for (int id : {NameId, MatchColourId, MatchSwatchId, MatchingFilterNameId, ChooseMatchingId,
                   ConfigureMatchingId, PrimaryId, ChoosePrimaryId, SecondaryListId, AddSecondaryId,
                   RemoveSecondaryId, MergedColourId, MergedSwatchId, MergingFilterNameId,
                   ChooseMergingId, ConfigureMergingId, SaveResultId, ReportId})
        enableControl(id, false);
    if (!block)
        return;
    selectedBlockId_ = block->id;
    setControlText(PrimaryId, qs(block->primaryLabel));
    CListView* secondaries = listView(SecondaryListId);
    for (size_t i = 0; i < block->secondaryLabels.size(); ++i)
        secondaries->insertItem(int(i), qs(block->secondaryLabels[i]), 0);
    // A block may have no filter chosen yet; the name field then stays empty from the reset above.
    // Filter names pass through uiText(), unlike the block's name and the track labels.
    if (block->matchingFilterName)
        setControlText(MatchingFilterNameId, uiText(qs(*block->matchingFilterName)));
    if (block->mergingFilterName)
        setControlText(MergingFilterNameId, uiText(qs(*block->mergingFilterName)));
    setControlText(NameId, qs(block->name));
    // RemoveSecondaryId is left out on purpose of this list: it stays disabled until the secondary
    // list is clicked.
    for (int id : {NameId, ChoosePrimaryId, MergedColourId, ChooseMergingId, ChooseMatchingId,
                   MatchColourId, AddSecondaryId, MergingFilterNameId, MergedSwatchId,
                   MatchSwatchId, MatchingFilterNameId, SecondaryListId, PrimaryId})
        enableControl(id, true);
    // A filter can be configured once it is chosen, while saving and the report need both. With
    // just a matching filter, ConfigureMatchingId is enabled and ConfigureMergingId, SaveResultId
    // and ReportId stay disabled.
    enableControl(ConfigureMatchingId, block->matchingFilterName.has_value());
    enableControl(ConfigureMergingId, block->mergingFilterName.has_value());
    enableControl(SaveResultId,
                  block->matchingFilterName.has_value() && block->mergingFilterName.has_value());
    enableControl(ReportId,
                  block->matchingFilterName.has_value() && block->mergingFilterName.has_value());
    swatch(MatchSwatchId)->setColour(block->matchColour);
    swatch(MergedSwatchId)->setColour(block->mergedColour);
}

// Clicking a block asks the model to show it and does not touch the controls directly. If no row
// is selected, the current block stays.
void CMatchingConfig::onListClick(int id, int) {
    if (id == BlockListId) {
        int row = listView(BlockListId)->firstSelected();
        if (row >= 0)
            model_.showBlock(parseItemLabelId(listView(BlockListId)->itemText(row).toStdString()));
    } else if (id == SecondaryListId) {
        // Undoes the disabling in showBlock(), which applies again whenever a block is shown.
        enableControl(RemoveSecondaryId, true);
    }
}

void CMatchingConfig::onEditChanged(int id) {
    // Each change of the name goes straight to the model, without a confirming button. The check
    // keeps edits from being sent with the id -1 when no block is shown.
    if (id == NameId && blockShown())
        model_.setBlockName(selectedBlockId_, controlText(NameId).toStdString());
}

// Works in two stages: commands that need no shown block are handled and return first, then those
// that act on the shown block. Ids known to neither stage go to the base class.
void CMatchingConfig::onCommand(int id) {
    int32_t block = selectedBlockId_;
    switch (id) {
        case AddBlockId:
            model_.addBlock();
            return;
        case DeleteBlockId: {
            CListView* list = listView(BlockListId);
            // Deletes the block selected in the list, which is looked up afresh and need not be
            // the one in selectedBlockId_. Without a selection nothing happens.
            int row = list->firstSelected();
            if (row >= 0)
                model_.deleteBlock(parseItemLabelId(list->itemText(row).toStdString()));
            return;
        }
        case RecomputeId:
            model_.recomputeBlocks();
            return;
        default:
            break;
    }
    // From here on the commands pass the block's id to the model, so without a shown block they go
    // to the base class instead.
    if (!blockShown()) {
        CBaseDialog::onCommand(id);
        return;
    }
    switch (id) {
        case MatchColourId:
            model_.chooseMatchColour(block);
            break;
        case MergedColourId:
            model_.chooseMergedColour(block);
            break;
        case ChooseMatchingId:
            model_.chooseMatchingFilter(block);
            break;
        case ChooseMergingId:
            model_.chooseMergingFilter(block);
            break;
        case ConfigureMatchingId:
            model_.configureMatchingFilter(block);
            break;
        case ConfigureMergingId:
            model_.configureMergingFilter(block);
            break;
        case ChoosePrimaryId:
            model_.choosePrimaryTrack(block);
            break;
        case AddSecondaryId:
            model_.addSecondaryTracks(block);
            break;
        case RemoveSecondaryId: {
            CListView* list = listView(SecondaryListId);
            // The list allows multiple selection, so the ids of all selected rows are gathered and
            // removed in one call.
            model_.removeSecondaryTracks(block, rowIds(*list, list->selectedRows()));
            break;
        }
        case SaveResultId:
            model_.saveBlockResult(block);
            break;
        case ReportId:
            model_.showBlockReport(block);
            break;
        default:
            CBaseDialog::onCommand(id);
    }
}
