#include "ui/main_frame.h"

#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

#include "app/application_model.h"
#include "app/computation_guard.h"
#include "app/display_manager.h"
#include "core/text.h"
#include "ui/cdc_display_interface.h"
#include "ui/map/map_controller.h"
#include "ui/platform.h"
#include "ui/view_painter.h"
#include "ui/view_texts.h"

namespace {

// Painting and fitting compute what they show; memory that runs out there
// ends that computation with one message, not the program with unsaved work.
ComputationGuard& viewGuard() {
    static ComputationGuard guard;
    return guard;
}

// True when painting now will have to run filters, matching or merging.
bool paintNeedsComputation(const DataToDisplayManager& dm) {
    for (const TrackDisplayEntry& entry : dm.trackDisplays)
        if (entry.display && entry.display->display && !entry.display->display->outputBuffer)
            return true;
    for (const BlockDisplay& block : dm.blockDisplays) {
        for (const SecondaryEntry& s : block.secondaries)
            if (s.correspondenceCache && !s.correspondenceCache->holder)
                return true;
        if (block.mergingFilter && block.mergedColour != 0 && block.mergedCache &&
            !block.mergedCache->holder)
            return true;
    }
    return false;
}

// A wait cursor for as long as it lives, when `busy`.
class BusyCursor {
  public:
    explicit BusyCursor(bool busy) : busy_(busy) {
        if (busy_)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor() {
        if (busy_)
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

  private:
    bool busy_;
};

}  // namespace

// ---- CChildView ----

CChildView::CChildView(CMainFrame& frame) : QWidget(&frame), frame_(frame) {
    setObjectName("view");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    setMinimumSize(64, 64);
}

DataToDisplayManager* CChildView::manager() const {
    return frame_.model().displayManager.get();
}

QRect CChildView::plotRect() const {
    if (plot_.isValid())
        return plot_;
    DataToDisplayManager* dm = manager();
    return dm != nullptr ? ViewPainter::plotArea(*dm, size(), font()) : rect();
}

QPointF CChildView::toBottomUp(QPoint p) const {
    QRect plot = plotRect();
    return QPointF(p.x() - plot.left(), plot.top() + plot.height() - p.y());
}

static WindowPoint windowPoint(QPointF p) {
    return WindowPoint{p.x(), p.y()};
}

void CChildView::repaintNow() {
    repaint();
}

void CChildView::selectMode(int mode) {
    if (DataToDisplayManager* dm = manager()) {
        bool fresh = !dm->views[std::clamp(mode, 0, kAxisModeCount - 1)].valid;
        BusyCursor busy(fresh && !dm->trackDisplays.empty());
        DeferredMessages held;
        dm->setMode(mode);
        // The first fit of a mode used the last picture's plot area; this
        // one takes the mode's own labels into account.
        if (fresh && dm->currentView().valid)
            viewGuard().run([&] { ViewPainter::fit(*dm, size(), font(), false); });
        plot_ = QRect();
    }
    repaintNow();
}

void CChildView::fit(bool keepProportions) {
    if (DataToDisplayManager* dm = manager()) {
        BusyCursor busy(paintNeedsComputation(*dm));
        DeferredMessages held;
        viewGuard().run([&] { ViewPainter::fit(*dm, size(), font(), keepProportions); });
        plot_ = QRect();
    }
    repaintNow();
}

void CChildView::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    DataToDisplayManager* dm = manager();
    if (dm == nullptr) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    BusyCursor busy(paintNeedsComputation(*dm));
    // Messages of the filters (a segment file that cannot be read) open after
    // painting.
    DeferredMessages held;
    viewGuard().run([&] {
        plot_ = ViewPainter::paint(painter, *dm, size(), devicePixelRatioF(),
                                   &frame_.map().background())
                    .plot;
    });
    emit painted();
}

void CChildView::mousePressEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        panFrom_ = pos;
    else if (event->button() == Qt::RightButton)
        zoomFrom_ = pos;
    QWidget::mousePressEvent(event);
}

void CChildView::mouseMoveEvent(QMouseEvent* event) {
    QPoint pos = event->position().toPoint();
    DataToDisplayManager* dm = manager();
    if (dm != nullptr) {
        int buttons = ((event->buttons() & Qt::LeftButton) ? 1 : 0) |
                      ((event->buttons() & Qt::RightButton) ? 2 : 0);
        bool changed = false;
        if (buttons == 3 && pos != zoomFrom_) {
            dm->zoom(windowPoint(toBottomUp(zoomFrom_)), windowPoint(toBottomUp(pos)), true);
            changed = true;
        }
        if (buttons == 1 && pos != panFrom_) {
            dm->pan(windowPoint(toBottomUp(panFrom_)), windowPoint(toBottomUp(pos)));
            changed = true;
        }
        if (buttons == 2 && pos != zoomFrom_) {
            dm->zoom(windowPoint(toBottomUp(zoomFrom_)), windowPoint(toBottomUp(pos)), false);
            changed = true;
        }
        if (changed)
            repaintNow();
    }
    panFrom_ = zoomFrom_ = pos;
    if (dm != nullptr) {
        GPSPoint p = dm->screenToPoint(windowPoint(toBottomUp(pos)));
        std::optional<GPSPoint> mark = dm->getMark();
        frame_.positionLabel()->setText(
            ViewTexts::position(dm->getMode(), p, mark, frame_.model().projectGrid()));
    }
    QWidget::mouseMoveEvent(event);
}

void CChildView::leaveEvent(QEvent* event) {
    // No position while the mouse is elsewhere.
    frame_.positionLabel()->clear();
    QWidget::leaveEvent(event);
}

void CChildView::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
    DataToDisplayManager* dm = manager();
    if (dm == nullptr)
        return;
    if (event->key() == Qt::Key_L) {
        if (dm->getMode() == 0) {
            dm->setMark(dm->screenToPoint(windowPoint(toBottomUp(panFrom_))));
            repaintNow();
        }
    } else if (event->key() == Qt::Key_C) {
        dm->setMark(std::nullopt);
        repaintNow();
    }
}

// ---- CMainFrame ----

CMainFrame::CMainFrame(ApplicationModel& model)
    : model_(model), timers_([this](int id) { onTimer(id); }) {
    setObjectName("128");
    setWindowTitle("Pathweave");
    view_ = new CChildView(*this);
    setCentralWidget(view_);
    std::vector<MenuPopup> popups = {
        {PW_TEXT("&Soubor"),
         {{CommandSaveProject, PW_TEXT("Uložit")},
          {CommandLoadProject, PW_TEXT("Načíst")},
          {0, QString()},
          {CommandExit, PW_TEXT("Ukončit program")}}},
        {PW_TEXT("&Zobrazení"),
         {{CommandFit, PW_TEXT("Zvětšit do celého okna")},
          {CommandFitProportional, PW_TEXT("Zvětšit do celého okna se zachováním proporcí")},
          {0, QString()}}},
    };
    for (int mode = 0; mode < kAxisModeCount; ++mode)
        popups[1].items.push_back({axisModeCommand(mode), axisModeMenuText(mode)});
    popups[1].items.push_back({0, QString()});
    popups[1].items.push_back({CommandShowLegend, tr("Legenda")});
    popups[1].items.push_back({CommandShowCorrespondences, tr("Spojnice odpovídajících si bodů")});
    popups[1].items.push_back({CommandShowSpread, tr("Rozptyl sloučené trasy")});
    menu_ = std::make_unique<CommandMenu>(menuBar(), popups, [this](int id) { onCommand(id); });
    // Each mode says what it shows, its short name beside it, and the
    // current one is checked.
    auto* modes = new QActionGroup(this);
    modes->setExclusive(true);
    for (int mode = 0; mode < kAxisModeCount; ++mode) {
        QAction* action = menu_->action(axisModeCommand(mode));
        action->setText(ViewTexts::modeName(mode) + QLatin1Char('\t') +
                        QString::fromLatin1(axisModeMenuText(mode)));
        action->setCheckable(true);
        modes->addAction(action);
    }
    for (int id : {CommandShowLegend, CommandShowCorrespondences, CommandShowSpread}) {
        menu_->action(id)->setCheckable(true);
        menu_->action(id)->setChecked(true);
    }
    windowsMenu_ = menuBar()->addMenu(tr("&Okna"));
    windowsMenu_->setObjectName("windows");
    updateModeMenu();

    position_ = new QLabel(this);
    position_->setObjectName("position");
    position_->setTextFormat(Qt::PlainText);
    // A long readout is cut rather than widening the window.
    position_->setMinimumWidth(1);
    position_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addWidget(position_, 1);
    map_ = new MapController(*this, *view_, *menuHolding(menu_->action(CommandFit)),
                             [this] { return model_.projectGrid(); });
    setFocusProxy(view_);
}

void CMainFrame::addStatusWidget(QWidget* widget, int stretch) {
    statusBar()->addPermanentWidget(widget, stretch);
}

void CMainFrame::showProjectName(const QString& projectPath) {
    QString name = QFileInfo(projectPath).completeBaseName();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Pathweave")
                                  : name + QStringLiteral(" – Pathweave"));
}

void CMainFrame::updateModeMenu() {
    DataToDisplayManager* dm = model_.displayManager.get();
    int mode = dm != nullptr ? dm->getMode() : 0;
    if (QAction* action = menu_->action(axisModeCommand(mode)))
        action->setChecked(true);
    // Proportions mean nothing against a fraction of the length.
    menu_->enableItem(CommandFitProportional, mode <= 5);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::scheduleRefresh() {
    timers_.setTimer(kRefreshTimer, kTimerPeriodMs);
}

void CMainFrame::scheduleRedraw() {
    timers_.setTimer(kRepaintTimer, kTimerPeriodMs);
}

void CMainFrame::onTimer(int id) {
    if (id == kRefreshTimer) {
        timers_.killTimer(kRefreshTimer);
        if (DataToDisplayManager* dm = model_.displayManager.get()) {
            BusyCursor busy(!dm->trackDisplays.empty());
            DeferredMessages held;
            viewGuard().run([&] {
                dm->refreshAll();
                // Tracks shown for the first time (a project loaded, files added)
                // fill the view instead of lying somewhere outside it.
                if (!dm->currentView().valid && !dm->trackDisplays.empty())
                    ViewPainter::fit(*dm, view_->size(), view_->font(), false);
            });
        }
        view_->repaintNow();
    } else if (id == kRepaintTimer) {
        timers_.killTimer(kRepaintTimer);
        view_->repaintNow();
    }
}

void CMainFrame::onCommand(int id) {
    int mode = axisModeOfCommand(id);
    if (mode >= 0) {
        view_->selectMode(mode);
        updateModeMenu();
        return;
    }
    switch (id) {
        case CommandFit:
            view_->fit(false);
            break;
        case CommandFitProportional:
            view_->fit(true);
            break;
        case CommandSaveProject:
            saveProject();
            break;
        case CommandLoadProject:
            loadProject();
            break;
        case CommandExit:
            close();
            break;
        case CommandShowLegend:
        case CommandShowCorrespondences:
            if (DataToDisplayManager* dm = model_.displayManager.get()) {
                bool on = menu_->action(id)->isChecked();
                (id == CommandShowLegend ? dm->showLegend : dm->showCorrespondences) = on;
            }
            view_->repaintNow();
            break;
        case CommandShowSpread:
            if (DataToDisplayManager* dm = model_.displayManager.get())
                dm->showSpread = menu_->action(id)->isChecked();
            view_->repaintNow();
            break;
        default:
            break;
    }
}

void CMainFrame::saveProject() {
    QString path = saveFileName(this, "gpr", QString::fromLatin1(kProjectFileFilter));
    if (!path.isEmpty() && model_.saveProject(QFile::encodeName(path).toStdString()))
        showProjectName(path);
}

void CMainFrame::loadProject() {
    QStringList paths = openFileNames(this, "gpr", QString::fromLatin1(kProjectFileFilter), false);
    if (!paths.isEmpty() && model_.loadProject(QFile::encodeName(paths.front()).toStdString()))
        showProjectName(paths.front());
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
    QMainWindow::focusInEvent(event);
    view_->setFocus(Qt::OtherFocusReason);
}
