#pragma once

#include <QString>

class QWidget;

// A block's quality report: a window of its own (not modal, closed by the
// user) with the table in fixed-width text, selectable for copying.
void showReportWindow(QWidget* owner, const QString& caption, const QString& table);
