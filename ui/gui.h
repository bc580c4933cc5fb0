#pragma once

#include <QString>

class QApplication;

// Opens the main window (with `projectPath` loaded when not empty) and runs the
// event loop; returns the exit status.
int runGui(QApplication& app, const QString& projectPath);
