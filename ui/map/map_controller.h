#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "ui/map/map_background.h"
#include "ui/map/map_settings.h"

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QWidget;

// The menu an action sits in.
QMenu* menuHolding(QAction* action);

// The map of the main window: its entries in the view menu (the map on or
// off, its brightness, its source), the tile source made from the settings,
// and a repaint of the view whenever tiles come in. The choice is kept in
// the program's settings.
class MapController : public QObject {
    Q_OBJECT
  public:
    // `viewMenu` gets the entries; `view` is repainted; `grid` names the
    // project's grid at each paint; problems go to `window`'s status bar.
    MapController(QMainWindow& window, QWidget& view, QMenu& viewMenu, std::function<int()> grid);
    ~MapController() override;

    MapBackground& background() { return background_; }
    const MapSettings& settings() const { return settings_; }
    // Takes new settings: rebuilds the source when it changed, stores them.
    void apply(const MapSettings& settings);
    // Opens the source dialog and applies what it returns.
    void chooseSource();

    QAction* shownAction() const { return shown_; }

  private:
    void rebuildSource();
    void syncMenu();
    void report(const QString& text);

    QMainWindow& window_;
    QWidget& view_;
    MapBackground background_;
    MapSettings settings_;
    QAction* shown_ = nullptr;
    QActionGroup* opacity_ = nullptr;
    bool sourceBuilt_ = false;
};
