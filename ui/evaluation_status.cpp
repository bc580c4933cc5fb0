/*
 * Connects the background evaluation with the window. A timer and the view's painted signal lead
 * to check(), which hands the current display manager to the evaluation; a worker's wake-up is
 * posted to onWake(), which installs results, repaints and checks again. All of these end in
 * showProgress(), which hides the widget when nothing is running.
 */
#include "ui/evaluation_status.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include "app/application_model.h"
#include "app/display_manager.h"
#include "ui/main_frame.h"

namespace {
// The timer notices changes that cause no repaint.
constexpr int kCheckPeriodMs = 100;
}  // namespace

EvaluationStatus::EvaluationStatus(CMainFrame& frame) : QWidget(&frame), frame_(frame) {
    setObjectName("evaluation");
    evaluation_ = std::make_unique<evaluation::BackgroundEvaluation>([this] {
        // On a worker thread: only post.
        QMetaObject::invokeMethod(
            this, [this] { onWake(); }, Qt::QueuedConnection);
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setMaximumWidth(160);
    button_ = new QToolButton(this);
    button_->setText(tr("Zrušit"));
    button_->setToolTip(tr("Zastaví výpočet (Esc)"));
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, [this] { cancel(); });
    frame.view().installEventFilter(this);
    // Queued, so check() runs from the event loop and not inside the code that emits the signal.
    connect(
        &frame.view(), &CChildView::painted, this, [this] { check(); }, Qt::QueuedConnection);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, [this] { check(); });
    timer_->start(kCheckPeriodMs);
    frame.addStatusWidget(this);
    // Stays hidden until showProgress() finds work under way.
    hide();
    // From now on painting draws what is ready and never computes.
    if (DataToDisplayManager* dm = frame.model().displayManager.get())
        dm->evaluateOnDemand = false;
}

// The workers stop before the window's objects go.
EvaluationStatus::~EvaluationStatus() = default;

void EvaluationStatus::check() {
    DataToDisplayManager* dm = frame_.model().displayManager.get();
    if (dm == nullptr)
        return;
    // Set on every check because the frame may have had no display manager at construction, or may
    // have another one by now.
    dm->evaluateOnDemand = false;
    evaluation_->update(*dm);
    showProgress();
}

void EvaluationStatus::cancel() {
    evaluation_->cancel();
    showProgress();
    frame_.view().update();
}

void EvaluationStatus::onWake() {
    // True when results were installed; only then is the view fitted or repainted.
    bool installed = evaluation_->poll();
    DataToDisplayManager* dm = frame_.model().displayManager.get();
    if (installed && dm != nullptr) {
        // Tracks shown for the first time fill the view once all are there.
        bool tracksDone =
            !evaluation_->busy() || evaluation_->progress().stage != evaluation::Stage::Tracks;
        // Fitting waits for the last track, so that the view covers all of them, and is skipped
        // once the view is valid so that it does not move.
        if (tracksDone && !dm->currentView().valid && !dm->trackDisplays.empty())
            frame_.view().fit(false);
        else
            frame_.view().update();
    }
    // Runs even when nothing was installed, to bring the progress shown up to date.
    check();
}

void EvaluationStatus::showProgress() {
    if (!evaluation_->busy()) {
        hide();
        return;
    }
    evaluation::Progress p = evaluation_->progress();
    QString text;
    switch (p.stage) {
        case evaluation::Stage::Tracks:
            text = tr("Filtrování %1/%2 …");
            break;
        case evaluation::Stage::Matching:
            text = tr("Přiřazování %1/%2 …");
            break;
        case evaluation::Stage::Merging:
            text = tr("Slučování %1/%2 …");
            break;
    }
    label_->setText(text.arg(p.done).arg(p.total));
    // With a total of 0 the range is 0 to 0, which QProgressBar shows as a busy indicator without
    // a percentage.
    bar_->setRange(0, p.total);
    bar_->setValue(p.done);
    show();
}

// Escape is swallowed only while work is running; otherwise it travels on to the view as usual.
bool EvaluationStatus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && evaluation_->busy() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
