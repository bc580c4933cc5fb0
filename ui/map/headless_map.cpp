/*
 * Puts an MBTiles map behind a picture drawn without a window, and reports trouble through the
 * user interface's message box. open() fails only when the file cannot be opened; a map that
 * cannot be shown merely adds a note. Read errors during drawing surface later, through
 * readCleanly().
 */
#include "ui/map/headless_map.h"

#include "app/user_interface.h"
#include "ui/map/mbtiles_tile_source.h"

const char* const kMapCaption = "Mapa";

namespace {

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

HeadlessMap::HeadlessMap(UserInterface& ui, const QString& file) : ui_(ui), file_(file) {}

HeadlessMap::~HeadlessMap() {
    // Done in the body, while the members that the problem handler uses still exist.
    background_.setSource(nullptr);
}

bool HeadlessMap::open(int mode, int epsg) {
    // No file means no map was asked for, which counts as success.
    if (file_.isEmpty())
        return true;
    auto source = std::make_unique<MbtilesTileSource>(file_, MbtilesTileSource::Loading::AtOnce);
    if (!source->open()) {
        ui_.messageBox(kMapCaption, utf8(source->errorString()));
        return false;
    }
    background_.setGridSource([epsg] { return epsg; });
    QString why = background_.whyNoMap(mode);
    if (!why.isEmpty()) {
        ++notes_;
        ui_.messageBox(kMapCaption, utf8(why));
        return true;
    }
    // The raw pointer stays usable in the handler after ownership moves to background_ below.
    MbtilesTileSource* file = source.get();
    QObject::connect(file, &TileSource::problem, [this, file](const QString& text) {
        // A read error fails the run (readCleanly); a tile that does not decode is a note.
        if (file->readError() != text)
            ++notes_;
        ui_.messageBox(kMapCaption, utf8(text));
    });
    // The tiles' own colours: a report shows the map as it is.
    background_.setOptions(MapLayerOptions{1.0, true});
    background_.setShown(true);
    background_.setSource(std::move(source));
    drawn_ = true;
    return true;
}

bool HeadlessMap::readCleanly() const {
    // The cast relies on open() installing no other kind of source.
    auto* source = static_cast<MbtilesTileSource*>(background_.source());
    return source == nullptr || source->readError().isEmpty();
}
