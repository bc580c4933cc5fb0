/*
 * Opens a read-only window with a table of plain text and returns at once, without waiting for the
 * user. The window is created on the heap and deletes itself when closed, so the caller keeps
 * nothing.
 */
#include "ui/report_window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>

void showReportWindow(QWidget* owner, const QString& caption, const QString& table) {
    auto* window = new QDialog(owner);
    window->setObjectName("report");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    auto* text = new QPlainTextEdit(window);
    text->setObjectName("reportText");
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Set before the text is measured below; equal character widths and no wrapping keep the
    // columns aligned.
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, window);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::close);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    layout->addWidget(buttons);
    // Wide enough for the longest line, high enough for every row.
    QFontMetrics metrics(text->font());
    int width = 0;
    for (const QString& line : table.split('\n'))
        width = std::max(width, metrics.horizontalAdvance(line));
    // Nine line breaks make ten lines, plus one spare: 11 rows, or 11 * 16 + 90 = 266 pixels at a
    // line spacing of 16. Larger tables stop at 1200 x 800 and scroll.
    int rows = static_cast<int>(table.count('\n')) + 2;
    window->resize(std::min(width + 60, 1200), std::min(rows * metrics.lineSpacing() + 90, 800));
    window->show();
}
