#include "ui/list_of_tracks.h"

#include "app/application_model.h"
#include "ui/list_view.h"

namespace {

using K = ControlKind;

DialogTemplate buildTemplate() {
    DialogTemplate tracks;
    tracks.resourceId = 138;
    tracks.caption = "Záznamy křivek";
    tracks.width = 421;
    tracks.height = 210;
    tracks.closeButton = false;  // a caption without a system menu
    tracks.controls = {
        {1013, K::ListView, "", 7, 9, 407, 178, StyleMultiSelect},
        {1007, K::Button, "Přidat", 7, 188, 50, 14, 0},
        {1016, K::Button, "Nastavit trasu", 59, 188, 50, 14, 0},
        {1008, K::Button, "Smazat", 111, 188, 50, 14, 0},
        {1017, K::Button, "Uložit jako GPX", 163, 188, 64, 14, 0},
    };
    return tracks;
}

}  // namespace

const DialogTemplate& CListOfTracks::dialogTemplate() {
    static const DialogTemplate t = buildTemplate();
    return t;
}

CListOfTracks::CListOfTracks(ApplicationModel& model, QWidget* owner)
    : CBaseDialog(dialogTemplate(), owner), model_(model) {
    updateButtons();
}

CListView* CListOfTracks::list() const {
    return listView(ListId);
}

void CListOfTracks::fill(const std::vector<std::string>& labels) {
    Quiet quiet(*this);
    list()->deleteAllItems();
    for (size_t i = 0; i < labels.size(); ++i)
        list()->insertItem(int(i), qs(labels[i]), int(i));
    updateButtons();
}

void CListOfTracks::updateButtons() {
    size_t selected = list()->selectedRows().size();
    enableControl(DeleteId, selected >= 1);
    enableControl(ConfigureId, selected == 1);
    enableControl(ExportGpxId, selected == 1);
}

void CListOfTracks::configureSelected() {
    int row = list()->firstSelected();
    if (list()->itemCount() == 0 || row < 0)
        return;
    model_.configureTrack(parseItemLabelId(list()->itemText(row).toStdString()));
}

void CListOfTracks::exportSelected() {
    int row = list()->firstSelected();
    if (list()->itemCount() == 0 || row < 0)
        return;
    model_.saveTrackAsGpx(parseItemLabelId(list()->itemText(row).toStdString()));
}

void CListOfTracks::onCommand(int id) {
    switch (id) {
        case AddId:
            model_.addTracks();
            break;
        case DeleteId:
            model_.deleteTracks(rowIds(*list(), list()->selectedRows()));
            break;
        case ConfigureId:
            configureSelected();
            break;
        case ExportGpxId:
            exportSelected();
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
