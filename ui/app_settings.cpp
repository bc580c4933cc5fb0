/*
 * Keeps a single QSettings object that is created on first use and can be swapped for another
 * file, so each getter and setter works on whichever store is set when it is called.
 */
#include "ui/app_settings.h"

#include <QFileInfo>

std::unique_ptr<QSettings>& AppSettings::slot() {
    static std::unique_ptr<QSettings> settings;
    return settings;
}

QSettings& AppSettings::store() {
    std::unique_ptr<QSettings>& settings = slot();
    if (!settings)
        settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                               "Pathweave", "Pathweave");
    return *settings;
}

void AppSettings::useFile(const QString& path) {
    std::unique_ptr<QSettings>& settings = slot();
    if (settings)
        settings->sync();
    settings.reset();
    // With an empty path the slot stays null, and the next call of store() opens the user's
    // settings again.
    if (!path.isEmpty())
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QStringList AppSettings::recentProjects() {
    QStringList list = store().value("recentProjects").toStringList();
    // Dropped before the cut, so that empty entries take none of the ten places.
    list.removeAll(QString());
    return list.mid(0, kMaxRecent);
}

void AppSettings::addRecentProject(const QString& path) {
    QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = recentProjects();
    // Opening a known project again moves it to the front instead of listing it twice.
    list.removeAll(absolute);
    list.prepend(absolute);
    store().setValue("recentProjects", list.mid(0, kMaxRecent));
}

QString AppSettings::lastFolder(const QString& kind) {
    return store().value("lastFolder/" + kind).toString();
}

void AppSettings::setLastFolder(const QString& kind, const QString& folder) {
    store().setValue("lastFolder/" + kind, folder);
}
