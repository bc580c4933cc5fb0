// The main window on first start on a small screen (1366 x 768, run a second
// time at 200 % on 2732 x 1536, the same in screen pixels): it fills most of
// the screen, the view takes at least half of it, the four tool windows are
// docked in it and no button of theirs is covered, and nothing runs off the
// screen.
#include <QDockWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "app/application_model.h"
#include "ui/main_frame.h"
#include "ui/pathweave_app.h"
#include "ui/qt_user_interface.h"
#include "ui/tool_dialogs.h"
#include "ui_test_support.h"

class LayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void firstStartFitsTheScreen();
};

void LayoutTest::firstStartFitsTheScreen() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString project = writeExampleProject(folder.path());
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(project);
    CMainFrame& frame = app.frame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.onCommand(CommandFit);
    QTest::qWait(50);

    QScreen* screen = frame.screen();
    const QRect available = screen->availableGeometry();
    const QString where = QString("screen %1x%2 at %3 %")
                              .arg(available.width())
                              .arg(available.height())
                              .arg(qRound(screen->devicePixelRatio() * 100));
    // The whole window on the screen, and most of it.
    QVERIFY2(available.contains(frame.frameGeometry()), qPrintable(where));
    const double screenArea = double(available.width()) * available.height();
    const QRect client = frame.geometry();
    QVERIFY2(client.width() * double(client.height()) >= 0.85 * screenArea, qPrintable(where));
    // The view at least half of the window.
    const QSize view = frame.view().size();
    QVERIFY2(view.width() * double(view.height()) >= 0.5 * client.width() * client.height(),
             qPrintable(QString("%1: view %2x%3 in %4x%5")
                            .arg(where)
                            .arg(view.width())
                            .arg(view.height())
                            .arg(client.width())
                            .arg(client.height())));

    const ToolDialog all[] = {ToolDialog::TrackList, ToolDialog::Blocks, ToolDialog::MatchingChain,
                              ToolDialog::MergingChain};
    for (ToolDialog d : all) {
        QDockWidget* dock = app.ui().toolDock(d);
        QVERIFY(dock != nullptr);
        QVERIFY(!dock->isFloating());
        QCOMPARE(frame.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        // Its title is the tool window's own.
        QCOMPARE(dock->windowTitle(), app.ui().toolDialog(d)->windowTitle());
    }
    // The track list is in front at first.
    QVERIFY(app.ui().trackListDialog()->isVisible());
    // Each tool window in front in turn (tabbed ones share a place): every
    // button of it can be clicked, none is covered by anything else.
    for (ToolDialog d : all) {
        QDockWidget* dock = app.ui().toolDock(d);
        dock->raise();
        QTest::qWait(20);
        CBaseDialog* window = app.ui().toolDialog(d);
        QVERIFY2(window->isVisible(), qPrintable(window->windowTitle()));
        const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
        QVERIFY(!buttons.isEmpty());
        for (QPushButton* button : buttons) {
            QString what = where + ": " + window->windowTitle() + " / " + button->text();
            QVERIFY2(button->isVisible(), qPrintable(what));
            const QRect r = button->rect();
            for (QPoint corner :
                 {r.topLeft() + QPoint(2, 2), r.topRight() + QPoint(-2, 2),
                  r.bottomLeft() + QPoint(2, -2), r.bottomRight() - QPoint(2, 2), r.center()}) {
                QPoint inFrame = button->mapTo(&frame, corner);
                QVERIFY2(frame.rect().contains(inFrame), qPrintable(what));
                QWidget* hit = frame.childAt(inFrame);
                QVERIFY2(hit == button || button->isAncestorOf(hit), qPrintable(what));
            }
        }
        if (d == ToolDialog::TrackList) {
            QPixmap shot = screen->grabWindow(0);
            QString name = screen->devicePixelRatio() > 1.0 ? "layout_200.png" : "layout_100.png";
            shot.save(QString(PATHWEAVE_TEST_OUTPUT) + "/" + name);
        }
    }

    // A closed tool window stays closed through a rebuild; "Okna" opens it again.
    QDockWidget* tracks = app.ui().toolDock(ToolDialog::TrackList);
    tracks->close();
    app.model().rebuild(true);
    QVERIFY(!tracks->isVisible());
    QAction* reopen = nullptr;
    for (QAction* action : frame.windowsMenu()->actions())
        if (action->text() == tracks->windowTitle())
            reopen = action;
    QVERIFY(reopen != nullptr);
    reopen->trigger();
    QVERIFY(tracks->isVisible());
    QVERIFY(app.ui().trackListDialog()->isVisible());
}

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
