/*
 * Describes the dialogs as static templates and connects their controls to the application model.
 * A constructor fetches its template from toolDialogTemplate() and hands it to CBaseDialog. After
 * that, onCommand() and the list handlers turn the user's actions into model calls, while fill(),
 * fillBlockList() and showBlock() bring content back into the controls. The two selection dialogs
 * and the colour dialog know no model and keep the user's choice in a member. Rows that stand for
 * tracks or blocks are tied to the model by their text, from which the id is parsed, so their
 * labels must keep that format.
 */
#include "ui/tool_dialogs.h"

#include <QLineEdit>
#include <map>

#include "app/application_model.h"
#include "ui/list_view.h"
#include "ui/platform.h"

namespace {

using K = ControlKind;

// A control row reads id, kind, text, left, top, width, height and style flags, in the units of
// the dialog's own width and height. In dialog 131 the buttons start at 233 and are 50 wide, so
// they end at 283 and leave a margin of 7 in the width of 290, the same as to the left of the
// list.
std::map<int, DialogTemplate> buildTemplates() {
    std::map<int, DialogTemplate> t;

    DialogTemplate chain;
    chain.resourceId = 131;
    chain.caption = "Aktivní filtry";
    // Wide enough for the longer of the two titles the model gives it.
    chain.width = 290;
    // The list starts at 7 and is 108 high, so it ends at 115, and 7 more make 122. Changing one
    // of these numbers means changing the others.
    chain.height = 122;
    chain.closeButton = false;
    chain.controls = {
        {1004, K::ListView, "", 7, 7, 220, 108, 0},
        {1005, K::Button, "Nahoru", 233, 7, 50, 14, 0},
        {1006, K::Button, "Dolů", 233, 25, 50, 14, 0},
        {1007, K::Button, "Přidat", 233, 61, 50, 14, 0},
        {1008, K::Button, "Smazat", 233, 79, 50, 14, 0},
    };
    t[131] = chain;

    DialogTemplate select;
    select.resourceId = 132;
    select.caption = "Výběr filtru";
    select.width = 186;
    select.height = 136;
    // Control ids are unique within one dialog at most: 1008 is the list here but the Smazat
    // button in 131 and 138. An id has a meaning only together with its dialog's own constants.
    select.controls = {
        {1008, K::ListView, "", 7, 7, 172, 100, 0},
        {kIdOk, K::DefaultButton, "Vybrat", 75, 115, 50, 14, 0},
        {kIdCancel, K::Button, "Zrušit", 129, 115, 50, 14, 0},
    };
    t[132] = select;

    DialogTemplate tracks;
    tracks.resourceId = 138;
    tracks.caption = "Záznamy křivek";
    tracks.width = 421;
    tracks.height = 210;
    tracks.closeButton = false;  // a caption without a system menu
    // The list ends at 9 + 178 = 187, directly above the button row at 188. The buttons are 50
    // wide with gaps of 2, hence 7, 59 and 111.
    tracks.controls = {
        {1013, K::ListView, "", 7, 9, 407, 178, StyleMultiSelect},
        {1007, K::Button, "Přidat", 7, 188, 50, 14, 0},
        {1016, K::Button, "Nastavit trasu", 59, 188, 50, 14, 0},
        {1008, K::Button, "Smazat", 111, 188, 50, 14, 0},
    };
    t[138] = tracks;

    DialogTemplate configure;
    configure.resourceId = 140;
    configure.caption = "Nastavení křivky";
    configure.width = 89;
    configure.height = 95;
    // The swatch is centred on the button beside it: 11 + 20 / 2 and 14 + 14 / 2 both give 21.
    configure.controls = {
        {kIdOk, K::DefaultButton, "Nastavit", 19, 58, 50, 14, 0},
        {kIdCancel, K::Button, "Zrušit", 19, 74, 50, 14, 0},
        {1019, K::Button, "Vybrat barvu", 7, 14, 50, 14, 0},
        {1020, K::Swatch, "", 62, 11, 20, 20, 0},
    };
    t[140] = configure;

    DialogTemplate blocks;
    blocks.resourceId = 142;
    blocks.caption = "Konfigurace slučovacích bloků";
    blocks.width = 372;
    blocks.height = 232;
    // The labels share kStaticId, so a single one cannot be addressed by id. Of the edits only
    // 1033 can be typed into; the read-only ones display text set by the program. Ids 1019 and
    // 1020 are both colour buttons here, although 1020 is the swatch in dialog 140.
    blocks.controls = {
        {1032, K::ListView, "", 7, 7, 120, 198, 0},
        {1036, K::Button, "Přidat", 7, 211, 58, 14, 0},
        {1037, K::Button, "Smazat", 69, 211, 58, 14, 0},
        {kStaticId, K::Label, "Jméno:", 135, 9, 38, 10, 0},
        {1033, K::Edit, "", 177, 7, 150, 13, 0},
        {1019, K::Button, "Vybrat barvu", 135, 28, 60, 14, 0},
        {1040, K::Swatch, "", 199, 26, 18, 18, 0},
        {kStaticId, K::Label, "Filtr:", 222, 30, 22, 10, 0},
        {1029, K::Edit, "", 246, 28, 119, 13, StyleReadOnly},
        {1030, K::Button, "Vybrat filtr", 246, 45, 58, 14, 0},
        {1031, K::Button, "Nastavit filtr", 307, 45, 58, 14, 0},
        {kStaticId, K::Label, "Hlavni:", 135, 70, 38, 10, 0},
        {1024, K::Edit, "", 177, 68, 124, 13, StyleReadOnly},
        {1026, K::Button, "Vybrat křivku", 305, 67, 60, 14, 0},
        {kStaticId, K::Label, "Vedlejší:", 135, 88, 38, 10, 0},
        {1025, K::ListView, "", 177, 86, 124, 58, StyleMultiSelect},
        {1034, K::Button, "Přidat křivku", 305, 86, 60, 14, 0},
        {1035, K::Button, "Smazat křivku", 305, 104, 60, 14, 0},
        {1020, K::Button, "Vybrat barvu", 135, 156, 60, 14, 0},
        {1042, K::Swatch, "", 199, 154, 18, 18, 0},
        {kStaticId, K::Label, "Filtr:", 222, 158, 22, 10, 0},
        {1038, K::Edit, "", 246, 156, 119, 13, StyleReadOnly},
        {1039, K::Button, "Vybrat filtr", 246, 173, 58, 14, 0},
        {1041, K::Button, "Nastavit filtr", 307, 173, 58, 14, 0},
        {1049, K::Button, "Uložit výsledek", 135, 211, 70, 14, 0},
        {1048, K::Button, "Přepočitat", 295, 211, 70, 14, 0},
    };
    t[142] = blocks;

    DialogTemplate trackSelect;
    trackSelect.resourceId = 143;
    trackSelect.caption = "Výběr křivky";
    trackSelect.width = 260;
    trackSelect.height = 170;
    // StyleMultiSelect is what lets one confirmation return several tracks; the filter list in 132
    // goes without it and yields a single row.
    trackSelect.controls = {
        {1008, K::ListView, "", 7, 7, 246, 134, StyleMultiSelect},
        {kIdOk, K::DefaultButton, "Vybrat", 149, 149, 50, 14, 0},
        {kIdCancel, K::Button, "Zrušit", 203, 149, 50, 14, 0},
    };
    t[143] = trackSelect;
    return t;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Reads the model ids back out of the row texts, in the order of `rows`. An empty selection gives
// an empty vector. The row numbers must come from the same list in its present state, because a
// refill may put other items at the same positions.
std::vector<int32_t> rowIds(const CListView& list, const std::vector<int>& rows) {
    std::vector<int32_t> ids;
    for (int row : rows)
        ids.push_back(parseItemLabelId(list.itemText(row).toStdString()));
    return ids;
}

}  // namespace

// The map is built on the first call and lives until the program ends, so the returned reference
// stays valid. An id that buildTemplates() does not define makes at() throw std::out_of_range, so
// a new dialog has to be entered there first.
const DialogTemplate& toolDialogTemplate(int resourceId) {
    static const std::map<int, DialogTemplate> templates = buildTemplates();
    return templates.at(resourceId);
}

// ---- CListOfFiltersDialog ----

CListOfFiltersDialog::CListOfFiltersDialog(ApplicationModel& model, int chainIndex, QWidget* owner)
    : CBaseDialog(toolDialogTemplate(131), owner), model_(model), chainIndex_(chainIndex) {
    // Nothing is selected yet, so this leaves Add as the one enabled button.
    updateButtons();
}

CListView* CListOfFiltersDialog::list() const {
    return listView(ListId);
}

// Replaces the rows completely. The guard is a local object and therefore covers the clearing, the
// inserting and the final button update. That update is needed because the old selection went away
// with the old rows.
void CListOfFiltersDialog::fill(const std::vector<std::string>& names) {
    Quiet quiet(*this);
    list()->deleteAllItems();
    for (size_t i = 0; i < names.size(); ++i)
        list()->insertItem(int(i), qs(names[i]), int(i));
    updateButtons();
}

// Starts from the state for no selection and then enables what the selected row permits. With
// three rows, row 0 gives Delete and Down, row 1 gives all of them, and row 2 gives Delete and Up,
// since 2 < 3 - 1 is false. A single row can be deleted but not moved.
void CListOfFiltersDialog::updateButtons() {
    enableControl(AddId, true);
    enableControl(DeleteId, false);
    enableControl(UpId, false);
    enableControl(DownId, false);
    int i = list()->firstSelected();
    if (i < 0)
        return;
    enableControl(DeleteId, true);
    enableControl(UpId, i > 0);
    enableControl(DownId, i < list()->itemCount() - 1);
}

// Passes the request on with the chain's index and the row number, which serves as the filter's
// position in the chain. The rows are not changed here; they follow when fill() is called with the
// new names. Without a selection, Up, Down and Delete do nothing.
void CListOfFiltersDialog::onCommand(int id) {
    int selected = list()->firstSelected();
    switch (id) {
        case UpId:
            if (selected >= 0)
                model_.moveFilterUp(chainIndex_, selected);
            break;
        case DownId:
            if (selected >= 0)
                model_.moveFilterDown(chainIndex_, selected);
            break;
        case AddId:
            model_.addFilter(chainIndex_);
            break;
        case DeleteId:
            if (selected >= 0)
                model_.deleteFilter(chainIndex_, selected);
            break;
        default:
            // Ids this dialog does not know have to go on to the base class, or its own commands
            // would be lost.
            CBaseDialog::onCommand(id);
    }
}

void CListOfFiltersDialog::onListClick(int, int) {
    updateButtons();
}

// Uses the row that was hit and not the selection; a negative row means that no item was hit.
void CListOfFiltersDialog::onListDoubleClick(int, int row) {
    if (row >= 0)
        model_.configureFilter(chainIndex_, row);
}

// ---- CFilterSelectDialog ----

CFilterSelectDialog::CFilterSelectDialog(const std::vector<std::string>& names, QWidget* owner)
    : CBaseDialog(toolDialogTemplate(132), owner) {
    // Rows are inserted in the order of `names`, which makes a row number usable as an index into
    // that vector. Sorting the list would break this.
    CListView* list = listView(ListId);
    for (size_t i = 0; i < names.size(); ++i)
        list->insertItem(int(i), qs(names[i]), int(i));
    // Nothing can be confirmed before the first click in the list; onListClick() lifts this.
    enableControl(kIdOk, false);
}

void CFilterSelectDialog::onListClick(int, int) {
    enableControl(kIdOk, true);
}

// Takes the row straight from the event and closes the dialog, without going through onOk() and
// its check of the button.
void CFilterSelectDialog::onListDoubleClick(int, int row) {
    if (row < 0)
        return;
    selected_ = row;
    accept();
}

void CFilterSelectDialog::onOk() {
    // Enter reaches the default button even while it is disabled; it stays a no-op then.
    if (!isControlEnabled(kIdOk))
        return;
    // Stored before accept(), so that the result is in place by the time the dialog reports its
    // end.
    selected_ = listView(ListId)->firstSelected();
    accept();
}

// ---- CTrackSelectDialog ----

CTrackSelectDialog::CTrackSelectDialog(const std::vector<std::string>& rows, QWidget* owner)
    : CBaseDialog(toolDialogTemplate(143), owner) {
    CListView* list = listView(ListId);
    for (size_t i = 0; i < rows.size(); ++i)
        list->insertItem(int(i), qs(rows[i]), 0);
}

// Confirms the whole selection and not just the row that was hit, because onOk() collects the
// selected texts itself.
void CTrackSelectDialog::onListDoubleClick(int, int) {
    onOk();
}

void CTrackSelectDialog::onOk() {
    // Cleared first, so that a repeated confirmation does not add to an earlier one. With nothing
    // selected the dialog is still accepted and chosen_ stays empty.
    chosen_.clear();
    for (const QString& text : listView(ListId)->selectedTexts())
        chosen_.push_back(text.toStdString());
    accept();
}

// ---- CListOfTracks ----

CListOfTracks::CListOfTracks(ApplicationModel& model, QWidget* owner)
    : CBaseDialog(toolDialogTemplate(138), owner), model_(model) {
    updateButtons();
}

CListView* CListOfTracks::list() const {
    return listView(ListId);
}

// The labels must carry the track's id in the form that parseItemLabelId() reads, because both
// Configure and Delete find the track through the text of its row.
void CListOfTracks::fill(const std::vector<std::string>& labels) {
    Quiet quiet(*this);
    list()->deleteAllItems();
    for (size_t i = 0; i < labels.size(); ++i)
        list()->insertItem(int(i), qs(labels[i]), int(i));
    updateButtons();
}

// Deleting works on any number of tracks, configuring on exactly one. Two selected rows therefore
// enable Delete and disable Configure.
void CListOfTracks::updateButtons() {
    size_t selected = list()->selectedRows().size();
    enableControl(DeleteId, selected >= 1);
    enableControl(ConfigureId, selected == 1);
}

// Shared by the button and the double click. The double click does not depend on the button's
// state, so the check for an empty list or a missing selection has to be made here.
void CListOfTracks::configureSelected() {
    int row = list()->firstSelected();
    if (list()->itemCount() == 0 || row < 0)
        return;
    model_.configureTrack(parseItemLabelId(list()->itemText(row).toStdString()));
}

void CListOfTracks::onCommand(int id) {
    switch (id) {
        case AddId:
            model_.addTracks();
            break;
        case DeleteId:
            // The ids are collected into a vector before the model is called, so the deletion does
            // not depend on rows that a refill may replace meanwhile.
            model_.deleteTracks(rowIds(*list(), list()->selectedRows()));
            break;
        case ConfigureId:
            configureSelected();
            break;
        default:
            CBaseDialog::onCommand(id);
    }
}

void CListOfTracks::onListClick(int, int) {
    updateButtons();
}

void CListOfTracks::onListDoubleClick(int, int) {
    configureSelected();
}

// ---- CConfigureTrack ----

CConfigureTrack::CConfigureTrack(Colour colour, QWidget* owner)
    : CBaseDialog(toolDialogTemplate(140), owner), colour_(colour) {
    swatch(SwatchId)->setColour(colour_);
}

// A click on the swatch acts like the button. The picker starts from the present colour; when it
// returns no value, colour_ and the swatch stay as they are, and the command still counts as
// handled.
void CConfigureTrack::onCommand(int id) {
    if (id == ChooseId || id == SwatchId) {
        if (std::optional<uint32_t> chosen = chooseColour(this, colour_)) {
            colour_ = *chosen;
            swatch(SwatchId)->setColour(colour_);
        }
        return;
    }
    CBaseDialog::onCommand(id);
}

// ---- CMatchingConfig ----

CMatchingConfig::CMatchingConfig(ApplicationModel& model, QWidget* owner)
    : CBaseDialog(toolDialogTemplate(142), owner), model_(model) {
    // Brings the dialog into its empty state, with the controls that need a block disabled.
    showBlock(std::nullopt);
}

// Refills the left list and leaves the details on the right and selectedBlockId_ alone. Those
// change through showBlock(), which has to be called separately when the shown block is gone.
void CMatchingConfig::fillBlockList(const std::vector<std::string>& labels) {
    Quiet quiet(*this);
    CListView* list = listView(BlockListId);
    list->deleteAllItems();
    for (size_t i = 0; i < labels.size(); ++i)
        list->insertItem(int(i), qs(labels[i]), 0);
}

// Works in two steps: clear and disable everything that belongs to a block, then fill in and
// enable what the given block has. Since the first step always runs, a field the new block lacks,
// such as a filter name, cannot keep the previous block's value.
void CMatchingConfig::showBlock(const std::optional<BlockView>& block) {
    Quiet quiet(*this);
    // -1 stands for no block while the fields are being cleared; the real id is set once a block
    // is known to be there.
    selectedBlockId_ = -1;
    listView(SecondaryListId)->deleteAllItems();
    for (int id : {PrimaryId, MatchingFilterNameId, MergingFilterNameId, NameId})
        setControlText(id, QString());
    swatch(MatchSwatchId)->setColour(std::nullopt);
    swatch(MergedSwatchId)->setColour(std::nullopt);
    // The block list and the buttons for adding, deleting and recomputing blocks are missing here
    // on purpose: they must work without a shown block.
    for (int id : {NameId, MatchColourId, MatchSwatchId, MatchingFilterNameId, ChooseMatchingId,
                   ConfigureMatchingId, PrimaryId, ChoosePrimaryId, SecondaryListId, AddSecondaryId,
                   RemoveSecondaryId, MergedColourId, MergedSwatchId, MergingFilterNameId,
                   ChooseMergingId, ConfigureMergingId, SaveResultId})
        enableControl(id, false);
    if (!block)
        return;
    selectedBlockId_ = block->id;
    setControlText(PrimaryId, qs(block->primaryLabel));
    CListView* secondaries = listView(SecondaryListId);
    for (size_t i = 0; i < block->secondaryLabels.size(); ++i)
        secondaries->insertItem(int(i), qs(block->secondaryLabels[i]), 0);
    if (block->matchingFilterName)
        setControlText(MatchingFilterNameId, qs(*block->matchingFilterName));
    if (block->mergingFilterName)
        setControlText(MergingFilterNameId, qs(*block->mergingFilterName));
    setControlText(NameId, qs(block->name));
    // Four ids from the list above are left out. Removing a secondary track waits for a click in
    // its list, and the two configure buttons and the save button depend on the filters below.
    for (int id : {NameId, ChoosePrimaryId, MergedColourId, ChooseMergingId, ChooseMatchingId,
                   MatchColourId, AddSecondaryId, MergingFilterNameId, MergedSwatchId,
                   MatchSwatchId, MatchingFilterNameId, SecondaryListId, PrimaryId})
        enableControl(id, true);
    // A filter can be configured once it has been chosen, and a result can be saved once both are
    // there. With a matching filter alone, its configure button is enabled while saving stays off.
    enableControl(ConfigureMatchingId, block->matchingFilterName.has_value());
    enableControl(ConfigureMergingId, block->mergingFilterName.has_value());
    enableControl(SaveResultId,
                  block->matchingFilterName.has_value() && block->mergingFilterName.has_value());
    swatch(MatchSwatchId)->setColour(block->matchColour);
    swatch(MergedSwatchId)->setColour(block->mergedColour);
}

// A click on a block asks the model to show it; the details come back through showBlock() and are
// not filled in here. A click among the secondary tracks enables their removal until the next
// showBlock() turns it off again.
void CMatchingConfig::onListClick(int id, int) {
    if (id == BlockListId) {
        int row = listView(BlockListId)->firstSelected();
        if (row >= 0)
            model_.showBlock(parseItemLabelId(listView(BlockListId)->itemText(row).toStdString()));
    } else if (id == SecondaryListId) {
        enableControl(RemoveSecondaryId, true);
    }
}

// Hands the name to the model on each edit rather than on confirmation. Without a shown block
// there is no id to write to.
void CMatchingConfig::onEditChanged(int id) {
    if (id == NameId && blockShown())
        model_.setBlockName(selectedBlockId_, controlText(NameId).toStdString());
}

// The first switch holds the commands that work without a shown block. Whatever is left goes to
// the base class when no block is shown, and otherwise to the second switch, which passes the
// block's id along. A new command must go into the switch that matches its need for a block.
void CMatchingConfig::onCommand(int id) {
    int32_t block = selectedBlockId_;
    switch (id) {
        case AddBlockId:
            model_.addBlock();
            return;
        case DeleteBlockId: {
            CListView* list = listView(BlockListId);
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
            // As in the list of tracks, the ids come from the row texts and are gathered before
            // the model changes anything.
            model_.removeSecondaryTracks(block, rowIds(*list, list->selectedRows()));
            break;
        }
        case SaveResultId:
            model_.saveBlockResult(block);
            break;
        default:
            CBaseDialog::onCommand(id);
    }
}
