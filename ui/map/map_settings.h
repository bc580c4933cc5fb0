#pragma once

#include <QString>
#include <vector>

class QSettings;

// A well-known open web map layer.
struct MapPreset {
    QString name;
    QString urlTemplate;
    QString attribution;
    int maxZoom = 19;
};
// The presets of the map source dialog; the first is the default layer.
const std::vector<MapPreset>& mapPresets();

// The user's choice of map, kept in the program's settings (never in a
// project): whether it is shown, where its tiles come from and how bright it
// is drawn.
struct MapSettings {
    enum class Kind { Web, File };

    bool shown = false;
    Kind kind = Kind::Web;
    QString urlTemplate;
    QString attribution;
    int maxZoom = 19;
    QString file;             // an MBTiles file, for Kind::File
    int opacityPercent = 50;  // one of the view menu's steps

    MapSettings();
    static MapSettings read(QSettings& settings);
    void write(QSettings& settings) const;
};

// Where downloaded tiles are cached: "tiles" in the user's cache folder.
QString tileCacheFolder();
