/*
 * Supplies the web map presets and carries the user's map choice in and out of QSettings, in the
 * group "map". A new MapSettings starts as the first preset, and read() replaces its fields with
 * the stored values, so a missing key leaves the default.
 */
#include "ui/map/map_settings.h"

#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

const std::vector<MapPreset>& mapPresets() {
    // The source dialog uses positions in this list as combo box indexes, and the index after the
    // last one stands for a custom layer.
    static const std::vector<MapPreset> presets = {
        {"OpenStreetMap", "https://tile.openstreetmap.org/{z}/{x}/{y}.png",
         QString::fromUtf8("© OpenStreetMap contributors"), 19},
        {"OpenTopoMap", "https://tile.opentopomap.org/{z}/{x}/{y}.png",
         QString::fromUtf8("© OpenStreetMap contributors, SRTM | © OpenTopoMap (CC-BY-SA)"), 17},
        {"Humanitarian (HOT)", "https://tile-a.openstreetmap.fr/hot/{z}/{x}/{y}.png",
         QString::fromUtf8("© OpenStreetMap contributors, Humanitarian OpenStreetMap Team"), 19},
        {"CyclOSM", "https://a.tile-cyclosm.openstreetmap.fr/cyclosm/{z}/{x}/{y}.png",
         QString::fromUtf8("CyclOSM | © OpenStreetMap contributors"), 20},
    };
    return presets;
}

MapSettings::MapSettings()
    : urlTemplate(mapPresets().front().urlTemplate),
      attribution(mapPresets().front().attribution),
      maxZoom(mapPresets().front().maxZoom) {}

MapSettings MapSettings::read(QSettings& settings) {
    MapSettings out;
    settings.beginGroup("map");
    out.shown = settings.value("shown", out.shown).toBool();
    // Any other text, or none, means a web map.
    out.kind = settings.value("source").toString() == "file" ? Kind::File : Kind::Web;
    out.urlTemplate = settings.value("urlTemplate", out.urlTemplate).toString();
    out.attribution = settings.value("attribution", out.attribution).toString();
    // A stored 30 becomes 24, and text that is not a number becomes 0.
    out.maxZoom = std::clamp(settings.value("maxZoom", out.maxZoom).toInt(), 0, 24);
    out.file = settings.value("file").toString();
    // Only the range is enforced; a value between the menu's steps is kept.
    out.opacityPercent = std::clamp(settings.value("opacity", out.opacityPercent).toInt(), 0, 100);
    settings.endGroup();
    return out;
}

// The keys and the words "file" and "web" must stay the same as in read(), or stored choices fall
// back to the defaults.
void MapSettings::write(QSettings& settings) const {
    settings.beginGroup("map");
    settings.setValue("shown", shown);
    settings.setValue("source", kind == Kind::File ? "file" : "web");
    settings.setValue("urlTemplate", urlTemplate);
    settings.setValue("attribution", attribution);
    settings.setValue("maxZoom", maxZoom);
    settings.setValue("file", file);
    settings.setValue("opacity", opacityPercent);
    settings.endGroup();
}

QString tileCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/tiles";
}
