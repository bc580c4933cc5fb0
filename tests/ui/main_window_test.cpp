// The main window: caption readout and mark, mouse pan and zoom, the menu's
// greying, the delayed repaints, and a rendered picture of an example project.
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "app/application_model.h"
#include "core/grid.h"
#include "filters/plavouci_prumer.h"
#include "filters/save_gps_segment.h"
#include "ui/main_frame.h"
#include "ui/parameter_dialogs.h"
#include "ui/pathweave_app.h"
#include "ui/qt_user_interface.h"
#include "ui/tool_dialogs.h"
#include "ui/view_texts.h"
#include "ui_test_support.h"

namespace {

void moveMouse(CChildView& view, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
    sendMouse(&view, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

// The point at position (x, y) of the plot area measured from its bottom-left corner.
QPoint fromBottom(const CChildView& view, int x, int y) {
    QRect plot = view.plotRect();
    return QPoint(plot.left() + x, plot.top() + plot.height() - y);
}

int countPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void menuHasTheCommandsAndGreysProportionalFit();
    void statusBarShowsPositionAndDistanceToMark();
    void positionTextsGiveLatitudeLongitudeAndBearing();
    void numbersKeepTheDecimalPointOnACzechDesktop();
    void mouseDragsPanAndZoom();
    void burstOfChangesGivesOneRepaint();
    void rendersExampleProject();
    void savesProjectAndMergedTrackThroughTheirDialogs();
    void messagesWhilePaintingOpenAfterThePaint();
    void saveFiltersOfALoadedProjectAskOncePerLoad();
};

void MainWindowTest::menuHasTheCommandsAndGreysProportionalFit() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    CMainFrame& frame = app.frame();
    QCOMPARE(frame.windowTitle(), QString("Bez názvu – Pathweave"));
    QStringList titles;
    for (QAction* popup : frame.menuBar()->actions())
        titles << popup->text();
    QCOMPARE(titles, QStringList({"&Soubor", "Úpravy", "&Zobrazení", "&Okna", "Nápověda"}));
    // Each mode says what it shows, with its short name beside it.
    const std::pair<int, const char*> items[] = {
        {57600, "Nový projekt"},
        {57603, "Uložit"},
        {57604, "Uložit jako…"},
        {32783, "Načíst"},
        {57665, "Ukončit program"},
        {57643, "Zpět"},
        {57644, "Znovu"},
        {33010, "Najít soubor…"},
        {33011, "Přiblížit"},
        {33012, "Oddálit"},
        {33013, "Klávesy a myš"},
        {57664, "O programu"},
        {32774, "Zvětšit do celého okna"},
        {32781, "Zvětšit do celého okna se zachováním proporcí"},
        {32771, "Východ × sever (půdorys)\tDxS"},
        {32772, "Sever × nadmořská výška\tSxV"},
        {32773, "Východ × nadmořská výška\tDxV"},
        {32775, "Vzdálenost × sever\tLxS"},
        {32776, "Vzdálenost × východ\tLxD"},
        {32777, "Vzdálenost × nadmořská výška\tLxV"},
        {32778, "Poměrná vzdálenost × sever\tNLxS"},
        {32779, "Poměrná vzdálenost × východ\tNLxD"},
        {32780, "Poměrná vzdálenost × nadmořská výška\tNLxV"},
        {33401, "Legenda"},
        {33402, "Spojnice odpovídajících si bodů"},
    };
    for (auto [id, text] : items) {
        QAction* action = frame.findChild<QAction*>(QString::number(id));
        QVERIFY2(action != nullptr, text);
        QCOMPARE(action->text(), QString::fromUtf8(text));
    }
    for (int command = 32771; command <= 32780; ++command) {
        if (command == 32774)
            continue;
        frame.onCommand(command);
        int mode = axisModeOfCommand(command);
        QCOMPARE(app.model().displayManager->getMode(), mode);
        QCOMPARE(frame.menu().isItemEnabled(32781), mode <= 5);
        // The current mode, and only it, is checked.
        for (int other = 0; other < kAxisModeCount; ++other)
            QCOMPARE(frame.menu().action(axisModeCommand(other))->isChecked(), other == mode);
    }
    // The legend and the correspondence lines are switched in the view menu.
    DataToDisplayManager& dm = *app.model().displayManager;
    QVERIFY(dm.showLegend && dm.showCorrespondences);
    frame.menu().action(CommandShowLegend)->trigger();
    frame.menu().action(CommandShowCorrespondences)->trigger();
    QVERIFY(!dm.showLegend && !dm.showCorrespondences);
    frame.menu().action(CommandShowLegend)->trigger();
    QVERIFY(dm.showLegend);
    // The four tool windows are docked in the main window; one closed stays
    // closed through a rebuild, and the "Okna" menu opens it again.
    for (ToolDialog d : {ToolDialog::Blocks, ToolDialog::TrackList, ToolDialog::MatchingChain,
                         ToolDialog::MergingChain}) {
        QDockWidget* dock = app.ui().toolDock(d);
        QVERIFY(dock != nullptr);
        QCOMPARE(dock->widget(), app.ui().toolDialog(d));
        QVERIFY(frame.dockWidgetArea(dock) != Qt::NoDockWidgetArea);
        QVERIFY(!dock->isHidden());
        QVERIFY(frame.windowsMenu()->actions().contains(dock->toggleViewAction()));
        dock->close();
        app.model().rebuild(true);
        QVERIFY(dock->isHidden());
        dock->toggleViewAction()->trigger();
        QVERIFY(!dock->isHidden());
    }
}

void MainWindowTest::statusBarShowsPositionAndDistanceToMark() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    CChildView& view = app.frame().view();
    QLabel* status = app.frame().positionLabel();
    QCOMPARE(app.frame().windowTitle(), QString("Bez názvu – Pathweave"));
    // Mode 0, never fitted: data coordinates are plot coordinates from the bottom left.
    moveMouse(view, fromBottom(view, 10, 20));
    QCOMPARE(status->text(), QString("Východ 10.0 m   Sever 20.0 m"));
    QTest::keyClick(&view, Qt::Key_L);
    QVERIFY(app.model().displayManager->getMark().has_value());
    moveMouse(view, fromBottom(view, 13, 24));
    QCOMPARE(status->text(),
             QString("Východ 13.0 m   Sever 24.0 m   Od značky 5.0 m, azimut 36.9°"));
    // The title stays the project's name.
    QCOMPARE(app.frame().windowTitle(), QString("Bez názvu – Pathweave"));

    // Other modes show their own quantities and take no mark.
    app.frame().onCommand(32772);
    moveMouse(view, fromBottom(view, 13, 24));
    QCOMPARE(status->text(), QString("Sever 13.0 m   Nadmořská výška 24.0 m"));
    app.model().displayManager->setMark(std::nullopt);
    QTest::keyClick(&view, Qt::Key_L);
    QVERIFY(!app.model().displayManager->getMark().has_value());
    app.frame().onCommand(32778);
    moveMouse(view, fromBottom(view, 1, 2));
    QCOMPARE(status->text(), QString("Poměrná vzdálenost 1.0000   Sever 2.0 m"));

    // 'C' clears the mark in any mode.
    app.frame().onCommand(32771);
    moveMouse(view, fromBottom(view, 10, 20));
    QTest::keyClick(&view, Qt::Key_L);
    app.frame().onCommand(32773);
    QTest::keyClick(&view, Qt::Key_C);
    QVERIFY(!app.model().displayManager->getMark().has_value());
}

void MainWindowTest::numbersKeepTheDecimalPointOnACzechDesktop() {
    // What the application object does on a Czech desktop: the C library
    // writes and reads a decimal comma from then on.
    CommaLocale comma;
    if (!comma.active)
        QSKIP("no language with a decimal comma is installed");
    GPSPoint p;
    p.east = 1.5;
    p.altitude = -2.4;
    QCOMPARE(ViewTexts::position(2, p, std::nullopt, 0),
             QString("Východ 1.5 m   Nadmořská výška -2.4 m"));

    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    // Everything else the program writes (captions, fields, messages) keeps the point too.
    QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray("."));
    CChildView& view = app.frame().view();
    moveMouse(view, fromBottom(view, 10, 20));
    QCOMPARE(app.frame().positionLabel()->text(), QString("Východ 10.0 m   Sever 20.0 m"));
}

void MainWindowTest::positionTextsGiveLatitudeLongitudeAndBearing() {
    struct Row {
        int epsg;
        double latitude, longitude;
        const char* expected;
    };
    const Row rows[] = {
        {32633, 50.0, 15.5, "50.000000° s. š., 15.500000° v. d."},
        {32718, -33.5, -75.25, "33.500000° j. š., 75.250000° z. d."},
    };
    for (const Row& r : rows) {
        GPSPoint p;
        double east = 0, north = 0;
        QVERIFY(grid::forward(r.epsg, r.latitude, r.longitude, east, north));
        p.setUtm(north, east, 0.0);
        QString text = ViewTexts::position(0, p, std::nullopt, r.epsg);
        QVERIFY2(text.endsWith(QString::fromUtf8(r.expected)), qPrintable(text));
        // Without a grid no degrees; outside the plane view neither.
        QVERIFY(!ViewTexts::position(0, p, std::nullopt, 0).contains("°"));
        QVERIFY(!ViewTexts::position(1, p, std::nullopt, r.epsg).contains("°"));
    }
    // Bearings clockwise from grid north.
    const std::pair<std::pair<double, double>, double> bearings[] = {
        {{0, 10}, 0.0}, {{10, 0}, 90.0}, {{0, -10}, 180.0}, {{-10, 0}, 270.0}, {{-1, 1}, 315.0}};
    GPSPoint origin;
    for (auto [d, expected] : bearings) {
        GPSPoint to;
        to.setUtm(d.second, d.first, 0.0);
        std::optional<double> b = gridBearing(origin, to);
        QVERIFY(b.has_value());
        QCOMPARE(*b, expected);
    }
    QVERIFY(!gridBearing(origin, origin).has_value());
    GPSPoint far;
    far.setUtm(0.0, 12345.0, 0.0);
    QVERIFY(ViewTexts::position(0, far, origin, 0).endsWith("Od značky 12.35 km, azimut 90.0°"));
    QVERIFY(ViewTexts::position(0, origin, origin, 0).endsWith("Na značce"));
}

void MainWindowTest::mouseDragsPanAndZoom() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    CChildView& view = app.frame().view();
    DataToDisplayManager& dm = *app.model().displayManager;
    ViewTransform& v = dm.views[0];

    // Left: the drawing follows the mouse.
    sendMouse(&view, QEvent::MouseButtonPress, fromBottom(view, 50, 50), Qt::LeftButton,
              Qt::LeftButton);
    moveMouse(view, fromBottom(view, 60, 70), Qt::LeftButton);
    QCOMPARE(v.offsetX, 10.0);
    QCOMPARE(v.offsetY, 20.0);
    sendMouse(&view, QEvent::MouseButtonRelease, fromBottom(view, 60, 70), Qt::LeftButton,
              Qt::NoButton);

    // Right: each axis by its own ratio; both buttons: evenly by the larger.
    struct Drag {
        Qt::MouseButtons buttons;
        double scaleX, scaleY;
    };
    for (Drag drag :
         {Drag{Qt::RightButton, 2.0, 1.5}, Drag{Qt::LeftButton | Qt::RightButton, 2.0, 2.0}}) {
        v.scaleX = v.scaleY = 1.0;
        sendMouse(&view, QEvent::MouseButtonPress, fromBottom(view, 100, 100), Qt::RightButton,
                  drag.buttons);
        moveMouse(view, fromBottom(view, 200, 150), drag.buttons);
        QCOMPARE(v.scaleX, drag.scaleX);
        QCOMPARE(v.scaleY, drag.scaleY);
        sendMouse(&view, QEvent::MouseButtonRelease, fromBottom(view, 200, 150), Qt::RightButton,
                  Qt::NoButton);
    }
    // A move without buttons changes no view.
    ViewTransform before = v;
    moveMouse(view, fromBottom(view, 5, 5));
    QCOMPARE(v.offsetX, before.offsetX);
    QCOMPARE(v.scaleX, before.scaleX);
}

void MainWindowTest::burstOfChangesGivesOneRepaint() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    model.matchingChain.append(new ConfPlavouciPrumerFilter);
    model.chainsDirty = true;
    model.rebuild(false);
    model.configureFilter(ChainIndex::Matching, 0);
    auto* filter = static_cast<ConfPlavouciPrumerFilter*>(model.matchingChain.front().get());
    QLineEdit* edit = static_cast<ParameterDialogHandle*>(filter->dialog())
                          ->window()
                          ->findChild<QLineEdit*>("1010");
    CChildView& view = app.frame().view();
    QTest::qWait(100);
    const int before = view.paintCount();

    // Three edits 400 ms apart: the repaint comes one second after the last.
    edit->setText("3");
    QTest::qWait(400);
    edit->setText("4");
    QTest::qWait(400);
    edit->setText("5");
    QVERIFY(app.frame().timers().isActive(kRepaintTimer));
    QTest::qWait(700);  // 1.5 s after the first edit
    QCOMPARE(view.paintCount(), before);
    QTRY_COMPARE_WITH_TIMEOUT(view.paintCount(), before + 1, 1500);
    QVERIFY(!app.frame().timers().isActive(kRepaintTimer));
    QCOMPARE(filter->halfWindow, 5);

    // A structural change goes through the refresh timer the same way.
    model.requestRedraw();
    model.requestRedraw();
    QVERIFY(app.frame().timers().isActive(kRefreshTimer));
    QTRY_COMPARE_WITH_TIMEOUT(view.paintCount(), before + 2, 1500);
    QTest::qWait(200);
    QCOMPARE(view.paintCount(), before + 2);
    QVERIFY(!app.frame().timers().isActive(kRefreshTimer));
}

void MainWindowTest::rendersExampleProject() {
    // Kept in the build folder with the picture, to be opened by hand.
    QString folder = QString(PATHWEAVE_TEST_OUTPUT) + "/example_project";
    QVERIFY(QDir().mkpath(folder));
    QString project = writeExampleProject(folder);
    QVERIFY(!project.isEmpty());

    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(project);
    QCOMPARE(app.model().tracks.size(), size_t(3));
    QCOMPARE(app.ui().trackListDialog()->list()->itemCount(), 3);
    CMainFrame& frame = app.frame();
    frame.resize(900, 640);
    QVERIFY(waitForEvaluation(frame));
    frame.onCommand(32774);  // fit to the window
    QImage image = frame.view().grab().toImage();
    QVERIFY(image.save(QString(PATHWEAVE_TEST_OUTPUT) + "/main_window.png"));
    QCoreApplication::processEvents();  // messages held back while painting
    QVERIFY(desktop.messages.empty());

    // Each track, the correspondence lines and the merged track left pixels.
    QVERIFY(countPixels(image, qRgb(255, 0, 0)) > 100);
    QVERIFY(countPixels(image, qRgb(0, 255, 0)) > 100);
    QVERIFY(countPixels(image, qRgb(0, 0, 255)) > 100);
    // Correspondences in a darker shade of their colour, under the tracks.
    const COLORREF matchShade = subduedColour(0x808080);
    QVERIFY(countPixels(image, qRgb(colourRed(matchShade), colourGreen(matchShade),
                                    colourBlue(matchShade))) > 100);
    QVERIFY(countPixels(image, qRgb(255, 255, 0)) > 100);
    QVERIFY(countPixels(image, qRgb(0, 0, 0)) > image.width() * image.height() / 4);
}

void MainWindowTest::savesProjectAndMergedTrackThroughTheirDialogs() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString project = writeExampleProject(folder.path());
    QVERIFY(!project.isEmpty());
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(project);

    // "Uložit výsledek" of the shown block writes the merged track where the user chose.
    CMatchingConfig* blocks = app.ui().blocksDialog();
    clickListRow(blocks->listView(1032), 0);
    QString merged = folder.path() + "/merged.seg";
    desktop.nextFiles = {merged};
    blocks->button(1049)->click();
    QCoreApplication::processEvents();  // messages held back while painting
    QVERIFY(desktop.messages.empty());
    GPSPointBuffer points;
    points.addRef();
    QVERIFY(readSegmentFile(merged.toStdString(), points).ok);
    QVERIFY(points.elements.size() > 100);

    // "Uložit jako…" and "Načíst" go through the file dialogs to the project files.
    QString copy = folder.path() + "/copy.gpr";
    desktop.nextFiles = {copy};
    app.frame().onCommand(57604);
    QVERIFY(QFile::exists(copy));
    app.model().tracks.pop_back();
    desktop.nextFiles = {copy};
    app.frame().onCommand(32783);
    QCOMPARE(app.model().tracks.size(), size_t(3));
    QCOMPARE(app.ui().trackListDialog()->list()->itemCount(), 3);
    // Cancelled dialogs do nothing.
    app.frame().onCommand(32783);
    app.frame().onCommand(57604);
    QCOMPARE(app.model().tracks.size(), size_t(3));
    QCOMPARE(desktop.fileDialogs, 5);
    QCoreApplication::processEvents();  // messages held back while painting
    QVERIFY(desktop.messages.empty());
}

void MainWindowTest::messagesWhilePaintingOpenAfterThePaint() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    ApplicationModel& model = app.model();
    model.tracks.push_back(TrackRecord{model.nextTrackId++, "/nonexistent/missing.seg", 0xFF});
    model.tracksDirty = true;
    model.rebuild(false);
    QCoreApplication::processEvents();
    desktop.messages.clear();
    app.frame().view().repaintNow();
    QVERIFY(desktop.messages.empty());
    // Evaluated in the background; the message comes after the work.
    QVERIFY(waitForEvaluation(app.frame()));
    QCOMPARE(desktop.messages.size(), size_t(1));
    QCOMPARE(desktop.messages[0].caption, QString("Error"));
    QVERIFY(desktop.messages[0].text.contains("missing.seg"));
    // The empty result is kept: painting again reports nothing new.
    app.frame().view().repaintNow();
    QCoreApplication::processEvents();
    QCOMPARE(desktop.messages.size(), size_t(1));
}

QTEST_MAIN(MainWindowTest)
// A project that saves outside its folder asks once per load, listing the
// targets; refused, the view is drawn and nothing is written; allowed, the
// filter writes while the view is drawn.
void MainWindowTest::saveFiltersOfALoadedProjectAskOncePerLoad() {
    QTemporaryDir folder;
    QVERIFY(QDir().mkpath(folder.filePath("proj")));
    QVERIFY(QDir().mkpath(folder.filePath("other")));
    const std::string target = QFile::encodeName(folder.filePath("other/out.seg")).toStdString();
    const std::string project = QFile::encodeName(folder.filePath("proj/p.gpr")).toStdString();
    {
        GPSPointBuffer points;
        for (int i = 0; i < 20; ++i) {
            GPSPoint p;
            p.setUtm(5000.0 + i, 3000.0 + 2.0 * i, 100.0);
            points.push_back(p);
        }
        std::string track = QFile::encodeName(folder.filePath("proj/a.seg")).toStdString();
        QVERIFY(writeSegmentFile(track, points));
        ApplicationModel model;
        TrackRecord record;
        record.id = model.nextTrackId++;
        record.path = track;
        model.tracks.push_back(record);
        model.matchingChain.append(new ConfSaveGPSSegmentFilter(target, false));
        QVERIFY(model.saveProject(project));
        model.shutdown();
    }
    ScriptedDesktop desktop;
    desktop.answers = {Answer::No, Answer::Yes};
    CPathweaveApp app;
    app.initInstance(QString::fromStdString(project));
    QCOMPARE(desktop.questions.size(), size_t(1));
    QCOMPARE(desktop.questions[0].caption, QString("Ukládací filtry"));
    QVERIFY(desktop.questions[0].text.contains(QString::fromStdString(target)));
    app.frame().view().grab();
    QVERIFY(waitForEvaluation(app.frame()));
    QVERIFY(!QFile::exists(QString::fromStdString(target)));
    QCOMPARE(app.model().heldSaveFilters().size(), size_t(1));

    QVERIFY(app.model().loadProject(project));
    QCOMPARE(desktop.questions.size(), size_t(2));
    QVERIFY(app.model().heldSaveFilters().empty());
    app.frame().view().grab();
    QVERIFY(waitForEvaluation(app.frame()));
    QVERIFY(QFile::exists(QString::fromStdString(target)));
}

#include "main_window_test.moc"
