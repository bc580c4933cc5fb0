#pragma once

#include <QString>
#include <memory>

#include "ui/map/map_background.h"

class UserInterface;

// The map of `--render --map=FILE.mbtiles` (painted while the command line's
// application object lives, which the database driver needs): the file is checked first (a
// message naming it when it cannot be used), a view that cannot have a map
// (another mode, no known grid) says why in one line and is drawn without
// one, and tiles are read as the paint asks for them, with every kind of
// problem reported once.
class HeadlessMap {
  public:
    HeadlessMap(UserInterface& ui, const QString& file);
    ~HeadlessMap();
    HeadlessMap(const HeadlessMap&) = delete;
    HeadlessMap& operator=(const HeadlessMap&) = delete;

    // False after a message when the file cannot be used; true otherwise,
    // also without a file or when no map is drawn.
    bool open(int mode, int epsg);
    // What the paint draws under the tracks; null for no map.
    MapBackground* background() { return drawn_ ? &background_ : nullptr; }
    // False when reading the file failed while painting (reported already).
    bool readCleanly() const;
    // How many messages were notes rather than failures (why no map is
    // drawn, tiles that do not decode).
    int notes() const { return notes_; }

  private:
    UserInterface& ui_;
    QString file_;
    MapBackground background_;
    bool drawn_ = false;
    int notes_ = 0;
};

// The caption of the map's messages on the command line.
extern const char* const kMapCaption;
