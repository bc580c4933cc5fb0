#include "ui/gui.h"

#include <QApplication>
#include <cstdio>

// Placeholder until the main window exists.
int runGui(QApplication& /*app*/, const QString& /*projectPath*/) {
    std::fprintf(stderr, "The desktop window is not available in this build.\n");
    return 1;
}
