/*
 * Lists the loaded tracks, draws each row with its colour, file name and facts, and passes the
 * buttons' commands to the model. A row's text is a label that starts with the track's id, and
 * that id is the link to the model: painting, tooltips, configuring, exporting and deleting parse
 * it back from the text. The delegate draws something shorter than the label, but the label must
 * stay in the item. The facts come from the display manager and are missing until it has a summary
 * of the track.
 */
#include "ui/list_of_tracks.h"

#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/application_model.h"
#include "ui/cdc_display_interface.h"
#include "ui/list_view.h"
#include "ui/view_texts.h"

namespace {

using K = ControlKind;

// Draws a row of the track list: the track's colour, its id and file name,
// and its points and length once they are computed. The row's text stays the
// "%d:%s" label the window reads the id from.
class TrackRowDelegate : public QStyledItemDelegate {
  public:
    TrackRowDelegate(CListOfTracks& owner, ApplicationModel& model)
        : QStyledItemDelegate(&owner), owner_(owner), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The text is taken out of the option before the style draws, so the style paints just the
        // background, selection and focus, and the name is drawn by hand below.
        const QString label = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const int32_t id = parseItemLabelId(label.toStdString());
        // Null when the model has no track of this id; the row then shows its plain label, with no
        // swatch and no facts.
        const TrackRecord* track = model_.findTrack(id);
        QRect r = opt.rect.adjusted(3, 1, -3, -1);
        // At most 12 pixels, and centred: a row 20 pixels high gives r a height of 18, a swatch of
        // 12 and a gap of 3 above it.
        const int side = std::min(r.height() - 2, 12);
        QRect swatch(r.left(), r.top() + (r.height() - side) / 2, side, side);
        if (track != nullptr) {
            painter->fillRect(swatch, toQColor(track->colour));
            painter->setPen(opt.palette.color(QPalette::Mid));
            // drawRect draws one pixel past the rectangle's width and height, hence the -1, which
            // keeps the frame on the swatch.
            painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        }
        r.setLeft(swatch.right() + 6);
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        QString facts = track != nullptr ? owner_.trackFacts(*track) : QString();
        // The 8 extra pixels keep the name clear of the facts; without facts the name gets the
        // whole width.
        int factsWidth = facts.isEmpty() ? 0 : opt.fontMetrics.horizontalAdvance(facts) + 8;
        QString name = track != nullptr ? QStringLiteral("%1: %2").arg(id).arg(
                                              QString::fromStdString(trackFileName(track->path)))
                                        : label;
        // Cut in the middle, so that the id at the start and the extension at the end stay
        // readable. The width is held at 0 or more for a very narrow list.
        painter->drawText(
            r.adjusted(0, 0, -factsWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
            opt.fontMetrics.elidedText(name, Qt::ElideMiddle, std::max(0, r.width() - factsWidth)));
        if (!facts.isEmpty())
            painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter, facts);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // One row across the list, never wider: the full path is in the tooltip.
        const QWidget* list = option.widget;
        // Follows the viewport's current width, less 2 pixels, so a long label does not make the
        // list scroll sideways.
        int width = list != nullptr
                        ? qobject_cast<const QAbstractItemView*>(list)->viewport()->width()
                        : size.width();
        return QSize(std::max(1, width - 2),
                     std::max(size.height(), option.fontMetrics.height() + 4));
    }

  private:
    CListOfTracks& owner_;
    ApplicationModel& model_;
};

DialogTemplate buildTemplate() {
    DialogTemplate tracks;
    tracks.resourceId = 138;
    tracks.caption = "Záznamy křivek";
    // File names rather than whole paths: as wide as the blocks beside it.
    tracks.width = 332;
    tracks.height = 210;
    tracks.closeButton = false;  // a caption without a system menu
    tracks.controls = {
        {1013, K::ListView, "", 7, 9, 318, 178, StyleMultiSelect},
        {1007, K::Button, "Přidat", 7, 188, 50, 14, 0},
        // Wide enough for its text, so that the window keeps its width.
        {1016, K::Button, "Nastavit trasu", 59, 188, 64, 14, 0},
        {1008, K::Button, "Smazat", 125, 188, 50, 14, 0},
        {1017, K::Button, "Uložit jako GPX", 177, 188, 64, 14, 0},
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
    // One track a row, with its colour, file name, points and length.
    list()->setWrapping(false);
    // Lets Qt take one row's size for the others, which holds because sizeHint depends on the
    // viewport and the font rather than on the track.
    list()->setUniformItemSizes(true);
    list()->setItemDelegate(new TrackRowDelegate(*this, model_));
    updateButtons();
}

// Finds the track's display by its position in model_.tracks. The record is compared by address,
// so `track` has to be the model's own element; a copy would not be found.
QString CListOfTracks::trackFacts(const TrackRecord& track) const {
    const DataToDisplayManager* dm = model_.displayManager.get();
    if (dm == nullptr)
        return QString();
    // The displays follow the model's order of tracks.
    size_t index = 0;
    for (const TrackRecord& t : model_.tracks) {
        if (&t == &track)
            break;
        ++index;
    }
    // The displays can lag behind the model's list. An index past their end, or a label that is
    // not this track's file name, gives no facts instead of those of another track.
    if (index >= dm->trackDisplays.size() ||
        dm->trackDisplays[index].label != trackFileName(track.path))
        return QString();
    std::optional<DataToDisplayManager::TrackSummary> summary = dm->trackSummary(index);
    if (!summary)
        return QString();
    return ViewTexts::points(summary->points) + QStringLiteral(", ") +
           ViewTexts::length(summary->length);
}

CListView* CListOfTracks::list() const {
    return listView(ListId);
}

void CListOfTracks::fill(const std::vector<std::string>& labels) {
    Quiet quiet(*this);
    list()->deleteAllItems();
    for (size_t i = 0; i < labels.size(); ++i) {
        list()->insertItem(int(i), qs(labels[i]), int(i));
        // The whole path, which the row shortens to the file name.
        if (const TrackRecord* track = model_.findTrack(parseItemLabelId(labels[i])))
            list()->item(int(i))->setToolTip(QString::fromStdString(track->path));
    }
    updateButtons();
}

// Deleting takes any number of rows from one up, while configuring and exporting work on exactly
// one.
void CListOfTracks::updateButtons() {
    size_t selected = list()->selectedRows().size();
    enableControl(DeleteId, selected >= 1);
    enableControl(ConfigureId, selected == 1);
    enableControl(ExportGpxId, selected == 1);
}

// Takes the first selected row, also when several are selected, as a double click can reach this
// without the button.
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
            // The rows are turned into ids before the model is called, so the deletion does not
            // depend on row numbers that shift as tracks go.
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

// The clicked row is not used: the press has already set the selection, and a double click on the
// empty area has cleared it, so nothing opens.
void CListOfTracks::onListDoubleClick(int, int) {
    configureSelected();
}
