// The main window: caption readout and mark, mouse pan and zoom, the menu's
// greying, the delayed repaints, and a rendered picture of an example project.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "app/application_model.h"
#include "filters/plavouci_prumer.h"
#include "ui/main_frame.h"
#include "ui/parameter_dialogs.h"
#include "ui/pathweave_app.h"
#include "ui/qt_user_interface.h"
#include "ui/tool_dialogs.h"
#include "ui_test_support.h"

namespace {

void moveMouse(CChildView& view, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
    sendMouse(&view, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

// The point at window position (x, y) measured from the bottom-left corner.
QPoint fromBottom(const CChildView& view, int x, int y) {
    return QPoint(x, view.height() - y);
}

int countPixels(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++n;
    return n;
}

// An example project: three recordings of one winding route, a block that
// matches and merges them, each drawn in its own colour.
QString writeExampleProject(const QString& folder) {
    std::vector<std::pair<double, double>> tracks[3];
    for (int i = 0; i <= 200; ++i) {
        double east = 5000.0 + i * 10.0;
        double north = 3000.0 + 300.0 * std::sin(i / 25.0);
        tracks[0].push_back({east, north});
        tracks[1].push_back({east + 3.0, north + 25.0 + 4.0 * std::sin(i / 3.0)});
        tracks[2].push_back({east - 2.0, north - 25.0 + 3.0 * std::cos(i / 4.0)});
    }
    ScriptedDesktop desktop;
    ApplicationModel model;
    const COLORREF colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};  // red, green, blue
    for (int t = 0; t < 3; ++t) {
        std::string path = writeTrack(folder + QString("/track%1.seg").arg(t + 1), tracks[t]);
        model.tracks.push_back(TrackRecord{model.nextTrackId++, path, colours[t]});
    }
    MergingBlock block;
    block.id = model.nextBlockId++;
    block.name = "Okruh";
    block.matchColour = 0x808080;
    block.mergedColour = 0x00FFFF;  // yellow
    block.matchingFilter = model.filterPrototypes.prototypesOfKind(ConfigInterface::KindMatching)
                               .front()
                               ->cloneMatchingFilter();
    block.mergingFilter = model.filterPrototypes.prototypesOfKind(ConfigInterface::KindMerging)
                              .front()
                              ->cloneMergingFilter();
    block.primaryTrackId = 1;
    block.secondaryTrackIds = {2, 3};
    model.blocks.push_back(block);
    QString project = folder + "/example.gpr";
    if (!model.saveProject(project.toStdString()))
        return {};
    return project;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void menuHasTheCommandsAndGreysProportionalFit();
    void captionShowsPositionAndDistanceToMark();
    void numbersKeepTheDecimalPointOnACzechDesktop();
    void mouseDragsPanAndZoom();
    void burstOfChangesGivesOneRepaint();
    void rendersExampleProject();
    void savesProjectAndMergedTrackThroughTheirDialogs();
    void messagesWhilePaintingOpenAfterThePaint();
};

void MainWindowTest::menuHasTheCommandsAndGreysProportionalFit() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    CMainFrame& frame = app.frame();
    QCOMPARE(frame.windowTitle(), QString("Pathweave"));
    QList<QAction*> popups = frame.menuBar()->actions();
    QCOMPARE(popups.size(), 2);
    QCOMPARE(popups[0]->text(), QString("&Soubor"));
    QCOMPARE(popups[1]->text(), QString("&Zobrazení"));
    const std::pair<int, const char*> items[] = {
        {57603, "Uložit"},
        {32783, "Načíst"},
        {57665, "Ukončit program"},
        {32774, "Zvětšit do celého okna"},
        {32781, "Zvětšit do celého okna se zachováním proporcí"},
        {32771, "DxS"},
        {32772, "SxV"},
        {32773, "DxV"},
        {32775, "LxS"},
        {32776, "LxD"},
        {32777, "LxV"},
        {32778, "NLxS"},
        {32779, "NLxD"},
        {32780, "NLxV"},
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
    }
    // The four tool windows are up beside the main window.
    for (ToolDialog d : {ToolDialog::Blocks, ToolDialog::TrackList, ToolDialog::MatchingChain,
                         ToolDialog::MergingChain}) {
        CBaseDialog* w = app.ui().toolDialog(d);
        QVERIFY(w != nullptr && w->isVisible());
        QVERIFY(!w->frameGeometry().intersects(frame.frameGeometry()));
        // Closed, it comes back with the next rebuild.
        w->close();
        QVERIFY(!w->isVisible());
        app.model().rebuild(true);
        QVERIFY(w->isVisible());
    }
}

void MainWindowTest::captionShowsPositionAndDistanceToMark() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    CChildView& view = app.frame().view();
    // Mode 0, never fitted: data coordinates are window coordinates from the bottom left.
    moveMouse(view, fromBottom(view, 10, 20));
    QCOMPARE(app.frame().windowTitle(), QString("Pozice délka:10.000000 šiřka:20.000000"));
    QTest::keyClick(&view, Qt::Key_L);
    QVERIFY(app.model().displayManager->getMark().has_value());
    moveMouse(view, fromBottom(view, 13, 24));
    QCOMPARE(app.frame().windowTitle(),
             QString("Pozice délka:13.000000 šiřka:24.000000 Vzdálenost:5.000000m Složky: "
                     "délka:3.000000m šiřka:4.000000m"));

    // Other modes show their own format and take no mark.
    app.frame().onCommand(32772);
    moveMouse(view, fromBottom(view, 13, 24));
    QCOMPARE(app.frame().windowTitle(), QString("Pozice sirka:13.000000 výška:24.000000"));
    app.model().displayManager->setMark(std::nullopt);
    QTest::keyClick(&view, Qt::Key_L);
    QVERIFY(!app.model().displayManager->getMark().has_value());
    app.frame().onCommand(32778);
    moveMouse(view, fromBottom(view, 1, 2));
    QCOMPARE(app.frame().windowTitle(),
             QString("Pozice normalizovaná kumulovaná délka:1.000000 šiřka:2.000000"));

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
    p.altitude = -2.25;
    QCOMPARE(positionCaption(2, p, std::nullopt), QString("Pozice délka:1.500000 výška:-2.250000"));

    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    // Everything else the program writes (captions, fields, messages) keeps the point too.
    QCOMPARE(QByteArray(std::localeconv()->decimal_point), QByteArray("."));
    CChildView& view = app.frame().view();
    moveMouse(view, fromBottom(view, 10, 20));
    QCOMPARE(app.frame().windowTitle(), QString("Pozice délka:10.000000 šiřka:20.000000"));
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
    frame.onCommand(32774);  // fit to the window
    QImage image = frame.grab().toImage();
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

    // "Uložit" and "Načíst" go through the file dialogs to the project files.
    QString copy = folder.path() + "/copy.gpr";
    desktop.nextFiles = {copy};
    app.frame().onCommand(57603);
    QVERIFY(QFile::exists(copy));
    app.model().tracks.pop_back();
    desktop.nextFiles = {copy};
    app.frame().onCommand(32783);
    QCOMPARE(app.model().tracks.size(), size_t(3));
    QCOMPARE(app.ui().trackListDialog()->list()->itemCount(), 3);
    // Cancelled dialogs do nothing.
    app.frame().onCommand(32783);
    app.frame().onCommand(57603);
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
    QCoreApplication::processEvents();
    QCOMPARE(desktop.messages.size(), size_t(1));
    QCOMPARE(desktop.messages[0].caption, QString("Error"));
    QVERIFY(desktop.messages[0].text.contains("missing.seg"));
    // The empty result is kept: painting again reports nothing new.
    app.frame().view().repaintNow();
    QCoreApplication::processEvents();
    QCOMPARE(desktop.messages.size(), size_t(1));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
