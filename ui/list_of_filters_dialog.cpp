/*
 * Shows the filters of one chain as list rows and turns the buttons and double clicks into calls
 * to the model. The dialog keeps no copy of the chain: a row number is the filter's index in it,
 * so the rows must be in chain order. The model makes the changes, and fill puts the new names in
 * the list.
 */
#include "ui/list_of_filters_dialog.h"

#include "app/application_model.h"
#include "ui/list_view.h"

namespace {

using K = ControlKind;

DialogTemplate buildTemplate() {
    DialogTemplate chain;
    chain.resourceId = 131;
    chain.caption = "Aktivní filtry";
    // Wide enough for the longer of the two titles the model gives it.
    chain.width = 290;
    chain.height = 122;
    chain.closeButton = false;
    chain.controls = {
        {1004, K::ListView, "", 7, 7, 220, 108, 0},
        {1005, K::Button, "Nahoru", 233, 7, 50, 14, 0},
        {1006, K::Button, "Dolů", 233, 25, 50, 14, 0},
        {1007, K::Button, "Přidat", 233, 61, 50, 14, 0},
        {1008, K::Button, "Smazat", 233, 79, 50, 14, 0},
    };
    return chain;
}

}  // namespace

const DialogTemplate& CListOfFiltersDialog::dialogTemplate() {
    static const DialogTemplate t = buildTemplate();
    return t;
}

CListOfFiltersDialog::CListOfFiltersDialog(ApplicationModel& model, ChainIndex chainIndex,
                                           QWidget* owner)
    : CBaseDialog(dialogTemplate(), owner), model_(model), chainIndex_(chainIndex) {
    updateButtons();
}

CListView* CListOfFiltersDialog::list() const {
    return listView(ListId);
}

// The refilled list has no selected row, so updateButtons leaves just "Přidat" enabled until a row
// is selected again.
void CListOfFiltersDialog::fill(const std::vector<std::string>& names) {
    Quiet quiet(*this);
    list()->deleteAllItems();
    for (size_t i = 0; i < names.size(); ++i)
        list()->insertItem(int(i), qs(names[i]), int(i));
    updateButtons();
}

void CListOfFiltersDialog::updateButtons() {
    enableControl(AddId, true);
    enableControl(DeleteId, false);
    enableControl(UpId, false);
    enableControl(DownId, false);
    // With three filters, row 0 can only move down, row 2 only up and row 1 both ways. With no
    // selection (-1) the state set above stays.
    int i = list()->firstSelected();
    if (i < 0)
        return;
    enableControl(DeleteId, true);
    enableControl(UpId, i > 0);
    enableControl(DownId, i < list()->itemCount() - 1);
}

void CListOfFiltersDialog::onCommand(int id) {
    // Is -1 when nothing is selected; the commands that need a filter then do nothing, while
    // adding works without one.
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
            CBaseDialog::onCommand(id);
    }
}

void CListOfFiltersDialog::onListClick(int, int) {
    updateButtons();
}

// A double click beside the items arrives as row -1 and opens nothing.
void CListOfFiltersDialog::onListDoubleClick(int, int row) {
    if (row >= 0)
        model_.configureFilter(chainIndex_, row);
}
