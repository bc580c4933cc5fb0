/*
 * Offers a list of names and records the index of the one chosen, either by a double click, which
 * accepts at once, or by selecting a row and confirming.
 */
#include "ui/filter_select_dialog.h"

#include "ui/list_view.h"

namespace {

using K = ControlKind;

DialogTemplate buildTemplate() {
    DialogTemplate select;
    select.resourceId = 132;
    select.caption = "Výběr filtru";
    select.width = 186;
    select.height = 136;
    select.controls = {
        {1008, K::ListView, "", 7, 7, 172, 100, 0},
        {kIdOk, K::DefaultButton, "Vybrat", 75, 115, 50, 14, 0},
        {kIdCancel, K::Button, "Zrušit", 129, 115, 50, 14, 0},
    };
    return select;
}

}  // namespace

const DialogTemplate& CFilterSelectDialog::dialogTemplate() {
    static const DialogTemplate t = buildTemplate();
    return t;
}

CFilterSelectDialog::CFilterSelectDialog(const std::vector<std::string>& names, QWidget* owner)
    : CBaseDialog(dialogTemplate(), owner) {
    CListView* list = listView(ListId);
    for (size_t i = 0; i < names.size(); ++i)
        list->insertItem(int(i), qs(names[i]), int(i));
    // Nothing is selected at first, so confirming is blocked until onListClick enables the button.
    enableControl(kIdOk, false);
}

void CFilterSelectDialog::onListClick(int, int) {
    enableControl(kIdOk, true);
}

void CFilterSelectDialog::onListDoubleClick(int, int row) {
    // A negative row means no item was hit, and the dialog stays open.
    if (row < 0)
        return;
    // Takes the row from the event itself, so it depends neither on the selection nor on the
    // button being enabled.
    selected_ = row;
    accept();
}

void CFilterSelectDialog::onOk() {
    // Enter reaches the default button even while it is disabled; it stays a no-op then.
    if (!isControlEnabled(kIdOk))
        return;
    selected_ = listView(ListId)->firstSelected();
    accept();
}
