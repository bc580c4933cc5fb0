// The window while a long evaluation runs: the GUI thread keeps answering,
// the status bar shows the progress, Escape stops the work at once, and the
// finished picture is the one painting on the GUI thread in order gives.
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/application_model.h"
#include "app/evaluation/jobs.h"
#include "ui/evaluation_status.h"
#include "ui/main_frame.h"
#include "ui/pathweave_app.h"
#include "ui_test_support.h"

namespace {

// A primary and five secondaries of 10,000 points: seconds of matching on
// one thread.
QString writeLongProject(const QString& folder) {
    const int points = 10000;
    ApplicationModel model;
    for (int t = 0; t < 6; ++t) {
        std::vector<std::pair<double, double>> track;
        for (int i = 0; i < points; ++i) {
            double east = 5000.0 + i * 4.0;
            double north = 3000.0 + 200.0 * std::sin(i / 300.0) + 3.0 * t +
                           2.0 * std::sin(i * (0.7 + 0.13 * t));
            track.push_back({east, north});
        }
        std::string path = writeTrack(folder + QString("/long%1.seg").arg(t), track);
        model.tracks.push_back(TrackRecord{model.nextTrackId++, path, 0x0000FFu << (t % 3 * 8)});
    }
    MergingBlock block;
    block.id = model.nextBlockId++;
    block.matchColour = 0x808080;
    block.mergedColour = 0x00FFFF;
    block.matchingFilter = model.filterPrototypes.prototypesOfKind(ConfigInterface::KindMatching)
                               .front()
                               ->cloneMatchingFilter();
    block.mergingFilter = model.filterPrototypes.prototypesOfKind(ConfigInterface::KindMerging)
                              .front()
                              ->cloneMergingFilter();
    block.primaryTrackId = 1;
    block.secondaryTrackIds = {2, 3, 4, 5, 6};
    model.blocks.push_back(block);
    QString project = folder + "/long.gpr";
    return model.saveProject(project.toStdString()) ? project : QString();
}

}  // namespace

class EvaluationWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void staysResponsiveShowsProgressAndCancels();
};

void EvaluationWindowTest::staysResponsiveShowsProgressAndCancels() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString project = writeLongProject(folder.path());
    QVERIFY(!project.isEmpty());
    evaluation::setRequestedJobs(1);  // the longest the work can take

    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(project);
    CMainFrame& frame = app.frame();
    frame.resize(800, 600);
    EvaluationStatus& status = frame.evaluation();
    status.check();
    QVERIFY(status.busy());

    // Events posted during the work are handled within 100 ms (a few late
    // ones are allowed for a loaded machine).
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> delays;
    while (status.busy() && delays.size() < 25) {
        const qint64 posted = clock.elapsed();
        bool handled = false;
        QTimer::singleShot(0, &frame, [&] {
            delays.push_back(clock.elapsed() - posted);
            handled = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(handled, 5000);
        QTest::qWait(20);
        if (delays.size() == 5) {
            // The progress indication is up while the work goes on.
            QVERIFY(status.isVisible());
            QVERIFY(status.progressBar()->isVisible());
            QVERIFY(status.label()->text().contains(QLatin1Char('/')));
        }
    }
    QVERIFY2(status.busy(), "the work ended too soon to be measured");
    QVERIFY(delays.size() >= 10);
    std::sort(delays.begin(), delays.end());
    QVERIFY2(delays[delays.size() * 9 / 10] <= 100, qPrintable(QString::number(delays.back())));
    QVERIFY(delays.back() <= 1000);

    // Escape in the view stops the work within 200 ms, and it stays stopped.
    frame.view().setFocus();
    QElapsedTimer stopping;
    stopping.start();
    QTest::keyClick(&frame.view(), Qt::Key_Escape);
    QVERIFY(!status.busy());
    QVERIFY(stopping.elapsed() <= 200);
    QTest::qWait(250);
    QVERIFY(!status.busy());
    QVERIFY(!status.isVisible());

    // A change starts it again; the finished picture is the one painting in
    // order on the GUI thread gives.
    evaluation::setRequestedJobs(0);
    app.model().recomputeBlocks();
    QVERIFY(waitForEvaluation(frame, 120000));
    frame.onCommand(CommandFit);
    QImage background = frame.view().grab().toImage();
    DataToDisplayManager& dm = *app.model().displayManager;
    app.model().rebuild(false);
    dm.evaluateOnDemand = true;
    evaluation::setRequestedJobs(1);
    QImage inOrder = frame.view().grab().toImage();
    QVERIFY(!dm.blockDisplays.empty() && dm.blockDisplays[0].mergedCache->holder);
    QCOMPARE(background, inOrder);
    QVERIFY(desktop.messages.empty());
    evaluation::setRequestedJobs(0);
}

QTEST_MAIN(EvaluationWindowTest)
#include "evaluation_window_test.moc"
