/*
 * Adapts QListWidget to a list addressed by row numbers, with -1 for no row. The mouse and key
 * handlers let the base class change the selection first and emit clickedRow or doubleClickedRow
 * afterwards, so a receiver that reads selectedRows or firstSelected sees the new state. Changes
 * made from code do not pass through these handlers and emit neither signal.
 */
#include "ui/list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "app/application_model.h"

CListView::CListView(bool multipleSelection, QWidget* parent) : QListWidget(parent) {
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // By pixels, so that a row wider than the list (a long path) can be
    // scrolled into view rather than only whole columns.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(multipleSelection ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    setSelectionRectVisible(multipleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The list takes ownership of the item. A position of 99 in a list of three becomes 3, which
// appends, and a negative one becomes 0.
void CListView::insertItem(int position, const QString& text, int data) {
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, data);
    QListWidget::insertItem(std::clamp(position, 0, count()), item);
}

// Destroys the items, so a pointer got from item() is no longer valid afterwards.
void CListView::deleteAllItems() {
    clear();
}

// A row outside the list, -1 included, gives an empty text; itemData gives 0 for it, the same as
// for an item inserted with the default data.
QString CListView::itemText(int row) const {
    QListWidgetItem* it = item(row);
    return it != nullptr ? it->text() : QString();
}

int CListView::itemData(int row) const {
    QListWidgetItem* it = item(row);
    return it != nullptr ? it->data(Qt::UserRole).toInt() : 0;
}

std::vector<int> CListView::selectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

int CListView::firstSelected() const {
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            return i;
    return -1;
}

QStringList CListView::selectedTexts() const {
    QStringList texts;
    for (int row : selectedRows())
        texts << item(row)->text();
    return texts;
}

void CListView::selectRow(int row, bool selected) {
    if (QListWidgetItem* it = item(row))
        it->setSelected(selected);
}

void CListView::mousePressEvent(QMouseEvent* event) {
    // A click beside every item deselects all, also in single selection.
    if (!indexAt(event->position().toPoint()).isValid()) {
        clearSelection();
        setCurrentIndex(QModelIndex());
    }
    QListWidget::mousePressEvent(event);
}

void CListView::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    // indexAt gives an invalid index beside the items, whose row is -1; receivers must expect it.
    if (event->button() == Qt::LeftButton)
        emit clickedRow(indexAt(event->position().toPoint()).row());
}

void CListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClickedRow(indexAt(event->position().toPoint()).row());
}

void CListView::keyPressEvent(QKeyEvent* event) {
    // The selection is compared before and after, so keys that leave it alone emit nothing. Going
    // down from row 2 to row 3 turns {2} into {3} and reports 3.
    std::vector<int> before = selectedRows();
    QListWidget::keyPressEvent(event);
    // Moving the selection with the keyboard counts as a click on the new item.
    if (selectedRows() != before)
        emit clickedRow(currentRow());
}

// The ids come in the order of `rows`.
std::vector<int32_t> rowIds(const CListView& list, const std::vector<int>& rows) {
    std::vector<int32_t> ids;
    for (int row : rows)
        ids.push_back(parseItemLabelId(list.itemText(row).toStdString()));
    return ids;
}
