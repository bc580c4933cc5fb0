#include "ui/main_frame.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

#include "app/application_model.h"
#include "app/display_manager.h"
#include "core/text.h"
#include "ui/painter_display.h"
#include "ui/platform.h"

namespace {

// Qt's printf writes a decimal point whatever language the C library uses.
QString format(const char* fmt, double a, double b) {
    return QString::asprintf(fmt, a, b);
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

QString positionCaption(int mode, const GPSPoint& p, const std::optional<GPSPoint>& mark) {
    if (mode == 0 && mark) {
        return QString::asprintf(
            "Pozice délka:%f šiřka:%f Vzdálenost:%fm Složky: délka:%fm šiřka:%fm", p.east, p.north,
            planarDistance(p, *mark), p.east - mark->east, p.north - mark->north);
    }
    switch (mode) {
        case 0:
            return format("Pozice délka:%f šiřka:%f", p.east, p.north);
        case 1:
            return format("Pozice sirka:%f výška:%f", p.north, p.altitude);
        case 2:
            return format("Pozice délka:%f výška:%f", p.east, p.altitude);
        case 3:
            return format("Pozice kumulovaná délka:%f šiřka:%f", p.distance, p.north);
        case 4:
            return format("Pozice kumulovaná délka:%f délka:%f", p.distance, p.east);
        case 5:
            return format("Pozice kumulovaná délka:%f výška:%f", p.distance, p.altitude);
        case 6:
            return format("Pozice normalizovaná kumulovaná délka:%f šiřka:%f", p.distance, p.north);
        case 7:
            return format("Pozice normalizovaná kumulovaná délka:%f délka:%f", p.distance, p.east);
        case 8:
            return format("Pozice normalizovaná kumulovaná délka:%f výška:%f", p.distance,
                          p.altitude);
        default:
            return QString();
    }
}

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

QPointF CChildView::toBottomUp(QPoint p) const {
    return QPointF(p.x(), height() - p.y());
}

static WindowPoint windowPoint(QPointF p) {
    return WindowPoint{p.x(), p.y()};
}

static Rect clientRect(const QWidget& w) {
    return Rect{0, 0, w.width(), w.height()};
}

void CChildView::repaintNow() {
    repaint();
}

void CChildView::selectMode(int mode) {
    if (DataToDisplayManager* dm = manager()) {
        BusyCursor busy(!dm->views[std::clamp(mode, 0, kAxisModeCount - 1)].valid &&
                        !dm->trackDisplays.empty());
        DeferredMessages held;
        dm->setMode(mode);
    }
    repaintNow();
}

void CChildView::fit(bool keepProportions) {
    if (DataToDisplayManager* dm = manager()) {
        BusyCursor busy(paintNeedsComputation(*dm));
        DeferredMessages held;
        dm->setClientRect(clientRect(*this));
        dm->fitToWindow(keepProportions);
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
    dm->setClientRect(clientRect(*this));
    PainterSurface surface(painter);
    dm->paint(surface);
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
        frame_.setWindowTitle(positionCaption(dm->getMode(), p, mark));
    }
    QWidget::mouseMoveEvent(event);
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
    menu_ = std::make_unique<CommandMenu>(menuBar(), popups, [this](int id) { onCommand(id); });
    setFocusProxy(view_);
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
            dm->refreshAll();
            // Tracks shown for the first time (a project loaded, files added)
            // fill the view instead of lying somewhere outside it.
            if (!dm->currentView().valid && !dm->trackDisplays.empty()) {
                dm->setClientRect(Rect{0, 0, view_->width(), view_->height()});
                dm->fitToWindow(false);
            }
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
        // Proportions mean nothing against a fraction of the length.
        menu_->enableItem(CommandFitProportional, mode <= 5);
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
        default:
            break;
    }
}

void CMainFrame::saveProject() {
    QString path = saveFileName(this, "gpr", QString::fromLatin1(kProjectFileFilter));
    if (!path.isEmpty())
        model_.saveProject(QFile::encodeName(path).toStdString());
}

void CMainFrame::loadProject() {
    QStringList paths = openFileNames(this, "gpr", QString::fromLatin1(kProjectFileFilter), false);
    if (!paths.isEmpty())
        model_.loadProject(QFile::encodeName(paths.front()).toStdString());
}

void CMainFrame::focusInEvent(QFocusEvent* event) {
    QMainWindow::focusInEvent(event);
    view_->setFocus(Qt::OtherFocusReason);
}
