/*
 * Ties the map's menu entries and the source dialog to the stored settings and to what is painted.
 * A user's action makes a changed copy of the settings and passes it to apply(), which stores it,
 * updates the background, may rebuild the tile source and brings the menu back in step. The
 * constructor sets up the same state directly, since nothing has changed that would need storing.
 * Arriving tiles repaint the view, and problems go to the status bar.
 */
#include "ui/map/map_controller.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QStatusBar>
#include <QWidget>

#include "ui/map/map_source_dialog.h"
#include "ui/map/mbtiles_tile_source.h"
#include "ui/map/xyz_tile_source.h"

namespace {
constexpr int kOpacitySteps[] = {100, 75, 50, 25};
constexpr int kStatusMessageMs = 15000;
}  // namespace

// Toolbars and other widgets can hold the action too, so the first holder that is a menu is taken;
// null when there is none.
QMenu* menuHolding(QAction* action) {
    for (QObject* holder : action->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder))
            return menu;
    return nullptr;
}

MapController::MapController(QMainWindow& window, QWidget& view, QMenu& viewMenu,
                             std::function<int()> grid)
    : QObject(&window), window_(window), view_(view) {
    background_.setGridSource(std::move(grid));
    {
        QSettings stored("Pathweave", "Pathweave");
        settings_ = MapSettings::read(stored);
    }

    viewMenu.addSeparator();
    shown_ = viewMenu.addAction(tr("Mapa pod trasami"));
    shown_->setObjectName("mapShown");
    shown_->setCheckable(true);
    // toggled also fires when code changes the check mark, which is why syncMenu() blocks this
    // action's signals.
    connect(shown_, &QAction::toggled, this, [this](bool on) {
        MapSettings next = settings_;
        next.shown = on;
        apply(next);
    });
    QMenu* brightness = viewMenu.addMenu(tr("Jas mapy"));
    brightness->setObjectName("mapBrightness");
    opacity_ = new QActionGroup(this);
    for (int percent : kOpacitySteps) {
        QAction* step = brightness->addAction(QString("%1 %").arg(percent));
        step->setObjectName(QString("mapOpacity%1").arg(percent));
        step->setCheckable(true);
        step->setData(percent);
        opacity_->addAction(step);
        // triggered fires on the user's choice and not on setChecked(), so syncMenu() can tick the
        // steps without coming back here.
        connect(step, &QAction::triggered, this, [this, percent] {
            MapSettings next = settings_;
            next.opacityPercent = percent;
            apply(next);
        });
    }
    QAction* source = viewMenu.addAction(tr("Zdroj mapy…"));
    source->setObjectName("mapSource");
    connect(source, &QAction::triggered, this, &MapController::chooseSource);
    syncMenu();
    background_.setShown(settings_.shown);
    background_.setOptions(MapLayerOptions{settings_.opacityPercent / 100.0, true});
    // With the map off no source is made here; sourceBuilt_ stays false and apply() makes it at
    // the first showing.
    if (settings_.shown)
        rebuildSource();
}

MapController::~MapController() = default;

void MapController::syncMenu() {
    // Without the blocker setChecked() would emit toggled and run apply() again from inside
    // apply().
    QSignalBlocker block(shown_);
    shown_->setChecked(settings_.shown);
    // A stored value between the steps, such as 60, matches none of them: the map is drawn at 0.6
    // and no step is ticked.
    for (QAction* step : opacity_->actions())
        step->setChecked(step->data().toInt() == settings_.opacityPercent);
}

void MapController::apply(const MapSettings& next) {
    // Visibility and brightness are left out on purpose: changing them must not throw away the
    // source and the tiles it holds.
    bool sourceChanged = next.kind != settings_.kind || next.urlTemplate != settings_.urlTemplate ||
                         next.attribution != settings_.attribution ||
                         next.maxZoom != settings_.maxZoom || next.file != settings_.file;
    settings_ = next;
    {
        QSettings stored("Pathweave", "Pathweave");
        settings_.write(stored);
    }
    background_.setShown(settings_.shown);
    background_.setOptions(MapLayerOptions{settings_.opacityPercent / 100.0, true});
    // The source is made when the map is first shown, so that a window whose
    // map stays off never talks to a tile server.
    if (settings_.shown && (sourceChanged || !sourceBuilt_))
        rebuildSource();
    // Switched on for a project whose tracks have no grid: say why nothing appears.
    if (settings_.shown) {
        // Asked for the east × north mode whatever the view shows now, so a missing grid is the
        // only reason that can come back.
        QString why = background_.whyNoMap(AxisEastNorth);
        if (!why.isEmpty())
            report(why);
    }
    syncMenu();
    view_.update();
}

void MapController::chooseSource() {
    MapSourceDialog dialog(settings_, &window_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    MapSettings next = dialog.settings();
    // Confirming the dialog also switches the map on, even when it was off before.
    next.shown = true;
    apply(next);
}

void MapController::rebuildSource() {
    // Set before the attempt, so a failed one counts as well: switching the map off and on does
    // not repeat it, a changed source setting does.
    sourceBuilt_ = true;
    // The old source goes first, so that after a failure below no map is drawn instead of tiles
    // from the previous choice.
    background_.setSource(nullptr);
    std::unique_ptr<TileSource> source;
    if (settings_.kind == MapSettings::Kind::File) {
        auto file = std::make_unique<MbtilesTileSource>(settings_.file,
                                                        MbtilesTileSource::Loading::Background);
        if (!file->open()) {
            report(file->errorString());
            return;
        }
        source = std::move(file);
    } else {
        QString why;
        if (!XyzTileSource::isUsableTemplate(settings_.urlTemplate, &why)) {
            report(why);
            return;
        }
        source = std::make_unique<XyzTileSource>(settings_.urlTemplate, settings_.attribution,
                                                 settings_.maxZoom, tileCacheFolder());
    }
    // Connected before the hand-over, because `source` is null once it has been moved into the
    // background.
    connect(source.get(), &TileSource::tileArrived, &view_, qOverload<>(&QWidget::update));
    connect(source.get(), &TileSource::problem, this, &MapController::report);
    background_.setSource(std::move(source));
}

void MapController::report(const QString& text) {
    window_.statusBar()->showMessage(text, kStatusMessageMs);
}
