#pragma once

#include <QListWidget>
#include <QStringList>
#include <cstdint>
#include <vector>

// A list of text items laid out in columns (items run top to bottom and wrap
// into the next column), with single or multiple selection. It reports user
// clicks, also on the empty area (row -1), and double clicks; refilling it
// from code reports nothing.
class CListView : public QListWidget {
    Q_OBJECT

  public:
    explicit CListView(bool multipleSelection, QWidget* parent = nullptr);

    // Inserts at `position` (clamped to the end) with item data `data`.
    void insertItem(int position, const QString& text, int data = 0);
    void deleteAllItems();
    int itemCount() const { return count(); }
    QString itemText(int row) const;
    int itemData(int row) const;
    // Selected rows in row order.
    std::vector<int> selectedRows() const;
    int firstSelected() const;  // -1 when none
    QStringList selectedTexts() const;
    void selectRow(int row, bool selected = true);

  signals:
    void clickedRow(int row);
    void doubleClickedRow(int row);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The ids of the given rows, whose texts are item labels "ID:text".
std::vector<int32_t> rowIds(const CListView& list, const std::vector<int>& rows);
