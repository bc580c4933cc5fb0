/*
 * Lets the user pick one or more tracks from a list and keeps the texts of the selected rows,
 * which onOk() collects both for the button and for a double click.
 */
#include "ui/track_select_dialog.h"

#include "ui/list_view.h"

namespace {

using K = ControlKind;

// The layout leaves 7 at the right edge: the list ends at 7 + 246 = 253 and Zrušit at 203 + 50 =
// 253, in a width of 260.
DialogTemplate buildTemplate() {
    DialogTemplate trackSelect;
    trackSelect.resourceId = 143;
    trackSelect.caption = "Výběr křivky";
    trackSelect.width = 260;
    trackSelect.height = 170;
    trackSelect.controls = {
        {1008, K::ListView, "", 7, 7, 246, 134, StyleMultiSelect},
        {kIdOk, K::DefaultButton, "Vybrat", 149, 149, 50, 14, 0},
        {kIdCancel, K::Button, "Zrušit", 203, 149, 50, 14, 0},
    };
    return trackSelect;
}

}  // namespace

// Built on first use and kept until the program ends, so the reference may be held.
const DialogTemplate& CTrackSelectDialog::dialogTemplate() {
    static const DialogTemplate t = buildTemplate();
    return t;
}

CTrackSelectDialog::CTrackSelectDialog(const std::vector<std::string>& rows, QWidget* owner)
    : CBaseDialog(dialogTemplate(), owner) {
    CListView* list = listView(ListId);
    for (size_t i = 0; i < rows.size(); ++i)
        list->insertItem(int(i), qs(rows[i]), 0);
}

void CTrackSelectDialog::onListDoubleClick(int, int) {
    onOk();
}

void CTrackSelectDialog::onOk() {
    chosen_.clear();
    for (const QString& text : listView(ListId)->selectedTexts())
        chosen_.push_back(text.toStdString());
    accept();
}
