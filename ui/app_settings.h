#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

// What the desktop program remembers between runs: the recent projects, the
// last folder of each kind of file dialog, the window layout and the view
// mode. One store for the process; tests point it at a file of their own.
class AppSettings {
  public:
    // The store: the file given to `useFile`, else the user's settings of Pathweave.
    static QSettings& store();
    // Uses an INI file at `path` from now on (empty: the user's settings again).
    static void useFile(const QString& path);

    // The last projects opened or saved, newest first, at most kMaxRecent.
    static constexpr int kMaxRecent = 10;
    static QStringList recentProjects();
    static void addRecentProject(const QString& path);

    // The folder the file dialog of `kind` showed last, empty when none.
    static QString lastFolder(const QString& kind);
    static void setLastFolder(const QString& kind, const QString& folder);

  private:
    static std::unique_ptr<QSettings>& slot();
};
