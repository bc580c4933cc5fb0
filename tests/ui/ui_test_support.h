#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <clocale>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/segment_file.h"
#include "ui/list_view.h"
#include "ui/platform.h"

// Answers every message box, file and colour dialog without a person and
// records what was asked; restores the real dialogs when it goes.
struct ScriptedDesktop {
    struct Message {
        QString caption;
        QString text;
    };
    std::vector<Message> messages;
    QStringList nextFiles;  // answer of the next file dialog (then empty)
    int fileDialogs = 0;
    std::optional<uint32_t> nextColour;  // answer of the colour dialogs

    ScriptedDesktop() {
        setMessageHandler([this](const MessageRequest& r) {
            messages.push_back({r.caption, r.text});
        });
        setFileDialogHandler([this](const FileDialogRequest&) {
            ++fileDialogs;
            QStringList files = nextFiles;
            nextFiles.clear();
            return files;
        });
        setColourHandler([this](uint32_t) { return nextColour; });
    }
    ~ScriptedDesktop() {
        setMessageHandler({});
        setFileDialogHandler({});
        setColourHandler({});
    }
    ScriptedDesktop(const ScriptedDesktop&) = delete;
    ScriptedDesktop& operator=(const ScriptedDesktop&) = delete;
};

// Builds a Czech language for the C library into a folder of its own when the
// system has none installed (once per process; false when that fails too).
inline bool buildCzechLocale() {
    static const bool built = [] {
        static QTemporaryDir folder;  // lives as long as the process
        if (!folder.isValid())
            return false;
        QString target = folder.filePath("cs_CZ.UTF-8");
        QProcess localedef;
        localedef.start("localedef", {"-c", "-i", "cs_CZ", "-f", "UTF-8", target});
        if (!localedef.waitForFinished(30000) || !QFileInfo::exists(target))
            return false;
        qputenv("LOCPATH", QFile::encodeName(folder.path()));
        return true;
    }();
    return built;
}

// Switches number formatting to a language that writes a decimal comma, as
// the application object does on a Czech desktop; restores the previous one
// when it goes. `active` is false when no such language can be had.
struct CommaLocale {
    std::string previous;
    bool active = false;

    CommaLocale() {
        if (const char* current = std::setlocale(LC_NUMERIC, nullptr))
            previous = current;
        if (trySet() || (buildCzechLocale() && trySet()))
            return;
        std::setlocale(LC_NUMERIC, previous.c_str());
    }
    ~CommaLocale() { std::setlocale(LC_NUMERIC, previous.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

  private:
    bool trySet() {
        for (const char* name : {"cs_CZ.UTF-8", "cs_CZ.utf8", "cs_CZ", "de_DE.UTF-8", "de_DE.utf8",
                                 "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(LC_NUMERIC, name) != nullptr &&
                *std::localeconv()->decimal_point == ',') {
                active = true;
                return true;
            }
        }
        return false;
    }
};

// Mouse events sent straight to a widget, as the window system delivers them.
inline void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

inline void clickListRow(CListView* list, int row) {
    QRect r = row >= 0 ? list->visualItemRect(list->item(row))
                       : QRect(list->viewport()->rect().bottomRight() - QPoint(8, 8), QSize(1, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

inline void doubleClickListRow(CListView* list, int row) {
    QRect r = row >= 0 ? list->visualItemRect(list->item(row))
                       : QRect(list->viewport()->rect().bottomRight() - QPoint(8, 8), QSize(1, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// Writes a segment file of points (east, north) with altitude 100.
inline std::string writeTrack(const QString& path,
                              const std::vector<std::pair<double, double>>& points) {
    GPSPointBuffer buffer;
    buffer.addRef();  // lives on the stack
    for (auto [east, north] : points) {
        GPSPoint p;
        p.setUtm(north, east, 100.0);
        buffer.push_back(p);
    }
    std::string file = QDir::toNativeSeparators(path).toStdString();
    writeSegmentFile(file, buffer);
    return file;
}
