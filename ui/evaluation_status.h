#pragma once

#include <QWidget>
#include <memory>

#include "app/evaluation/background_evaluation.h"

class CMainFrame;
class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

// The window's side of the background evaluation, in the status bar: a
// progress bar with the stage and count ("Přiřazování 3/9 …") and a button
// that cancels, as Escape in the view does. Results that arrive are installed
// and repainted at once; any change to what is drawn restarts the work.
class EvaluationStatus : public QWidget {
    Q_OBJECT
  public:
    // Adds itself to the frame's status bar.
    explicit EvaluationStatus(CMainFrame& frame);
    ~EvaluationStatus() override;

    bool busy() const { return evaluation_->busy(); }
    // Starts or restarts what the view lacks (also every tenth of a second).
    void check();
    // Stops the work under way; it starts again after the next change.
    void cancel();

    QProgressBar* progressBar() const { return bar_; }
    QLabel* label() const { return label_; }
    QToolButton* cancelButton() const { return button_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onWake();
    void showProgress();

    CMainFrame& frame_;
    std::unique_ptr<evaluation::BackgroundEvaluation> evaluation_;
    QProgressBar* bar_ = nullptr;
    QLabel* label_ = nullptr;
    QToolButton* button_ = nullptr;
    QTimer* timer_ = nullptr;
};
