#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <clocale>
#include <deque>
#include <string>
#include <vector>

#include "app/application_model.h"
#include "core/buffer.h"
#include "core/segment_file.h"
#include "ui/app_settings.h"
#include "ui/evaluation_status.h"
#include "ui/list_view.h"
#include "ui/main_frame.h"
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
    std::vector<QuestionRequest> questions;
    std::deque<Answer> answers;  // answers of the next questions (then their escape answer)
    std::vector<FileDialogRequest> fileRequests;
    // The settings of the program live in a file of this desktop's own, so
    // that tests neither read nor change the user's, nor each other's.
    QTemporaryDir settingsFolder;
    QString settingsFile() const { return settingsFolder.filePath("settings.ini"); }

    ScriptedDesktop() {
        AppSettings::useFile(settingsFile());
        setQuestionHandler([this](const QuestionRequest& r) {
            questions.push_back(r);
            if (answers.empty())
                return r.escape;
            Answer a = answers.front();
            answers.pop_front();
            return a;
        });
        setMessageHandler([this](const MessageRequest& r) {
            messages.push_back({r.caption, r.text});
        });
        setFileDialogHandler([this](const FileDialogRequest& request) {
            ++fileDialogs;
            fileRequests.push_back(request);
            QStringList files = nextFiles;
            nextFiles.clear();
            return files;
        });
        setColourHandler([this](uint32_t) { return nextColour; });
    }
    ~ScriptedDesktop() {
        AppSettings::useFile(QString());
        setQuestionHandler({});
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

// An example project: three recordings of one winding route, a block that
// matches and merges them, each drawn in its own colour.
inline QString writeExampleProject(const QString& folder) {
    std::vector<std::pair<double, double>> tracks[3];
    for (int i = 0; i <= 200; ++i) {
        double east = 5000.0 + i * 10.0;
        double north = 3000.0 + 300.0 * std::sin(i / 25.0);
        tracks[0].push_back({east, north});
        tracks[1].push_back({east + 3.0, north + 25.0 + 4.0 * std::sin(i / 3.0)});
        tracks[2].push_back({east - 2.0, north - 25.0 + 3.0 * std::cos(i / 4.0)});
    }
    ScriptedDesktop desktop;
    ApplicationModel model;
    const COLORREF colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue
    for (int t = 0; t < 3; ++t) {
        std::string path = writeTrack(folder + QString("/track%1.seg").arg(t + 1), tracks[t]);
        model.tracks.push_back(TrackRecord{model.nextTrackId++, path, colours[t]});
    }
    MergingBlock block;
    block.id = model.nextBlockId++;
    block.name = "Okruh";
    block.matchColour = 0x808080;
    block.mergedColour = 0x00FFFF;  // yellow
    block.matchingFilter = model.filterPrototypes.prototypesOfKind(ConfigInterface::KindMatching)
                               .front()
                               ->cloneMatchingFilter();
    block.mergingFilter = model.filterPrototypes.prototypesOfKind(ConfigInterface::KindMerging)
                              .front()
                              ->cloneMergingFilter();
    block.primaryTrackId = 1;
    block.secondaryTrackIds = {2, 3};
    model.blocks.push_back(block);
    QString project = folder + "/example.gpr";
    if (!model.saveProject(project.toStdString()))
        return {};
    return project;
}

// Lets the window's background evaluation finish, answering events
// meanwhile, so that what follows sees every result; false on a timeout.
inline bool waitForEvaluation(CMainFrame& frame, int timeoutMs = 30000) {
    frame.evaluation().check();
    QElapsedTimer clock;
    clock.start();
    while (frame.evaluation().busy() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    return !frame.evaluation().busy();
}
