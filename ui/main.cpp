#include <QApplication>

#include "ui/gui.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString project = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    return runGui(app, project);
}
