// Pictures of the view as the window and --render paint them: axes and
// labels in the margins of every mode, the legend, the fitted merged track
// and the colours of new tracks.
#include <QDockWidget>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "app/application_model.h"
#include "app/track_palette.h"
#include "ui/cdc_display_interface.h"
#include "ui/list_view.h"
#include "ui/main_frame.h"
#include "ui/pathweave_app.h"
#include "ui/qt_user_interface.h"
#include "ui/tool_dialogs.h"
#include "ui/view_painter.h"
#include "ui_test_support.h"

namespace {

// Both fit and paint get this size, and the limits on margins and plot area below are measured
// against it.
const QSize kSize(800, 560);

// Pixels of an RGB32 image read back with alpha 0xFF, so without the mask black would count as lit
// too.
bool lit(QRgb pixel) {
    return (pixel & 0xFFFFFF) != 0;
}

// Counts exact matches, so a pixel blended by smoothing with its neighbours is not counted. A
// COLORREF keeps red in the low byte and a QRgb keeps it in the third, hence the conversion first:
// 0x0000FF is looked for as 0xFF0000.
int countColour(const QImage& image, const QRect& area, COLORREF colour) {
    QRgb wanted = toQColor(colour).rgb();
    int n = 0;
    // Callers pass areas that run past the image, such as a bottom margin with the full height,
    // and pixel() must not be asked about points outside.
    QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
    return n;
}

int countLit(const QImage& image, const QRect& area) {
    int n = 0;
    QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += lit(image.pixel(x, y));
    return n;
}

// The pixels together with the painter's own report of where it put things, so that a test can
// check one against the other.
struct Rendered {
    QImage image;
    ViewPicture picture;
};

// The mode is set before the fit, so that fitting and painting work on the same view. Both also
// get the same font, because the room the labels need depends on it. `keep` is handed on to the
// fit unchanged.
Rendered render(DataToDisplayManager& manager, int mode, bool keep = false) {
    QImage image(kSize, QImage::Format_RGB32);
    manager.setMode(mode);
    QFont font = QGuiApplication::font();
    ViewPainter::fit(manager, kSize, font, keep);
    QPainter painter(&image);
    painter.setFont(font);
    ViewPicture picture = ViewPainter::paint(painter, manager, kSize);
    // The painter is still active on the image here, so QImage copies the pixels instead of
    // sharing them.
    return {image, picture};
}

}  // namespace

class ViewPainterTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this slot before each test function, and a failed check here skips that
    // function. The folder lives as long as the test object, so the project is written anew into
    // the same folder each time.
    void init() {
        QVERIFY(folder_.isValid());
        project_ = writeExampleProject(folder_.path());
        QVERIFY(!project_.isEmpty());
    }
    void axesAndLabelsLieInTheMarginsInEveryMode();
    void legendNamesEveryTrackAndTheMergedTrack();
    void theMergedTrackLiesInsideTheFittedView();
    void threeNewTracksGetDifferentColours();
    void trackListShowsColourFileNamePointsAndLength();

  private:
    QTemporaryDir folder_;
    QString project_;
};

// Checks the reported rectangles against each other first and then against the pixels, so a label
// that is reported but not drawn fails as well.
void ViewPainterTest::axesAndLabelsLieInTheMarginsInEveryMode() {
    ScriptedDesktop desktop;
    ApplicationModel model;
    QVERIFY(model.loadProject(project_.toStdString()));
    DataToDisplayManager& manager = *model.displayManager;
    for (int mode = 0; mode < kAxisModeCount; ++mode) {
        Rendered r = render(manager, mode);
        r.image.save(QString(PATHWEAVE_TEST_OUTPUT) + QString("/view_mode%1.png").arg(mode));
        const QRect& plot = r.picture.plot;
        QVERIFY(QRect(QPoint(0, 0), kSize).contains(plot));
        // Room on the left and at the bottom, the data the rest.
        QVERIFY2(plot.left() > 30 && plot.bottom() < kSize.height() - 30,
                 qPrintable(QString::number(mode)));
        // For 800 by 560 pixels the plot must cover more than 336000 of the 448000.
        QVERIFY(plot.width() * plot.height() > kSize.width() * kSize.height() * 3 / 4);
        // Two titles and at least three ticks on each axis.
        QVERIFY2(r.picture.labelRects.size() >= 8, qPrintable(QString::number(mode)));
        // `labels` and `labelRects` run in parallel: the same index gives the text and its place.
        for (size_t i = 0; i < r.picture.labelRects.size(); ++i) {
            const QRect& label = r.picture.labelRects[i];
            QString what = QString("mode %1 label %2").arg(mode).arg(r.picture.labels[int(i)]);
            QVERIFY2(r.image.rect().contains(label), qPrintable(what));
            QVERIFY2(!label.intersects(plot), qPrintable(what));
            QVERIFY2(countLit(r.image, label) > 3, qPrintable(what));
            // No label over another.
            for (size_t j = 0; j < i; ++j)
                QVERIFY2(!label.intersects(r.picture.labelRects[j]), qPrintable(what));
        }
        // The two titles come last: the quantity and its unit.
        const char* const titles[kAxisModeCount][2] = {
            {"Východ", "Sever"},
            {"Sever", "Nadmořská výška"},
            {"Východ", "Nadmořská výška"},
            {"Vzdálenost", "Sever"},
            {"Vzdálenost", "Východ"},
            {"Vzdálenost", "Nadmořská výška"},
            {"Poměrná vzdálenost", "Sever"},
            {"Poměrná vzdálenost", "Východ"},
            {"Poměrná vzdálenost", "Nadmořská výška"},
        };
        const QStringList& labels = r.picture.labels;
        // The last label but one is compared with the first column of the table, the last with the
        // second. With ten labels these are labels[8] and labels[9].
        for (int axis = 0; axis < 2; ++axis) {
            QString title = labels[labels.size() - 2 + axis];
            QString name = QString::fromUtf8(titles[mode][axis]);
            // Lengths may be given in metres or kilometres, and either passes. Altitudes must be
            // in metres, and the relative distance shows its range instead of a unit.
            QStringList units = {" [m]", " [km]"};
            if (name == "Poměrná vzdálenost")
                units = {" [0–1]"};
            else if (name == "Nadmořská výška")
                units = {" [m]"};
            bool ok = false;
            for (const QString& unit : units)
                ok |= title == name + unit;
            QVERIFY2(ok, qPrintable(title));
        }
        // A scale bar in the plane view only.
        QCOMPARE(!r.picture.scaleBar.isEmpty(), mode == AxisEastNorth);
        if (!r.picture.scaleBar.isEmpty())
            QVERIFY(plot.contains(r.picture.scaleBar));
        // The margins hold no data: only the axes' grey and the labels' light grey.
        for (COLORREF track : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu}) {
            // The column and the row directly beside the plot are left out of both counts, so a
            // line that touches the edge of the plot does not fail the test.
            QCOMPARE(countColour(r.image, QRect(0, 0, plot.left() - 1, kSize.height()), track), 0);
            QCOMPARE(countColour(r.image,
                                 QRect(0, plot.bottom() + 2, kSize.width(), kSize.height()), track),
                     0);
        }
    }
}

// Renders twice with one manager, so the second half also shows that switching the legend off
// takes effect on a view already painted.
void ViewPainterTest::legendNamesEveryTrackAndTheMergedTrack() {
    ScriptedDesktop desktop;
    ApplicationModel model;
    QVERIFY(model.loadProject(project_.toStdString()));
    DataToDisplayManager& manager = *model.displayManager;
    Rendered r = render(manager, AxisEastNorth, true);
    // The order matters too: the tracks as the project lists them, then the merged track with the
    // name of its block.
    QCOMPARE(r.picture.legendLines,
             QStringList({"track1.seg", "track2.seg", "track3.seg", "Sloučená křivka: Okruh"}));
    QVERIFY(r.picture.plot.contains(r.picture.legend));
    // Each line's swatch in its track's colour.
    for (COLORREF colour : {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu})
        QVERIFY(countColour(r.image, r.picture.legend, colour) >= 18);

    // Without the legend the picture must report neither a rectangle nor lines, not merely leave
    // them unpainted.
    manager.showLegend = false;
    r = render(manager, AxisEastNorth, true);
    QVERIFY(r.picture.legend.isEmpty());
    QVERIFY(r.picture.legendLines.isEmpty());
}

void ViewPainterTest::theMergedTrackLiesInsideTheFittedView() {
    ScriptedDesktop desktop;
    ApplicationModel model;
    QVERIFY(model.loadProject(project_.toStdString()));
    DataToDisplayManager& manager = *model.displayManager;
    // The merged track apart from the tracks: below them in altitude, as a
    // merge that gives altitude 0 draws it.
    for (int mode : {AxisEastNorth, AxisEastAltitude, AxisDistanceAltitude, AxisFractionAltitude}) {
        // Each mode is fitted with both values of `keep`, except the relative distance, which is
        // tried without it only.
        for (bool keep : {false, true}) {
            if (keep && mode == AxisFractionAltitude)
                continue;
            // Marks the view left by the previous round as invalid, so that each round starts from
            // the same state.
            manager.views[mode].valid = false;
            Rendered r = render(manager, mode, keep);
            QVERIFY(!manager.blockDisplays.empty());
            const auto& merged = manager.blockDisplays[0].mergedCache->holder;
            // Without a minimum of points the loop below could pass with nothing to check.
            QVERIFY(merged && merged->size() > 10);
            const ViewTransform& v = manager.currentView();
            const QRect& plot = r.picture.plot;
            for (const GPSPoint& p : merged->elements) {
                auto [x, y] = axisValues(mode, p);
                // toWindow gives positions relative to the plot and not to the whole picture, so
                // they are compared with its width and height from 0.
                auto [xs, ys] = v.toWindow(x, y, plot.height());
                // The fit must leave 2 % free on each side, give or take a pixel for rounding. In
                // a plot 700 pixels wide x may run from 13 to 687.
                QVERIFY(xs >= plot.width() * 0.02 - 1 && xs <= plot.width() * 0.98 + 1);
                QVERIFY(ys >= plot.height() * 0.02 - 1 && ys <= plot.height() * 0.98 + 1);
            }
            QVERIFY(countColour(r.image, plot, 0x00FFFF) > 100);
        }
    }
}

// Adds the files through the button of the track list, as a user would, and then looks for each
// assigned colour in the painted view.
void ViewPainterTest::threeNewTracksGetDifferentColours() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(QString());
    QStringList files;
    // Three waves one above the other, with centres at 2000, 2150 and 2300 and a swing of 30. They
    // never cross (the first ends at 2030, the second starts at 2120), so no track can hide the
    // colour of another.
    for (int t = 0; t < 3; ++t) {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i <= 50; ++i)
            points.push_back({1000.0 + 20.0 * i, 2000.0 + 150.0 * t + 30.0 * std::sin(i / 5.0)});
        files << QString::fromStdString(
            writeTrack(folder_.filePath(QString("new%1.seg").arg(t)), points));
    }
    // The file names must be ready before the click, since click() runs the handler before it
    // returns.
    desktop.nextFiles = files;
    app.ui().trackListDialog()->button(CListOfTracks::AddId)->click();
    ApplicationModel& model = app.model();
    QCOMPARE(model.tracks.size(), size_t(3));
    std::set<COLORREF> colours;
    for (const TrackRecord& track : model.tracks) {
        QVERIFY(track.colour != kColourWhite);
        colours.insert(track.colour);
    }
    // The set drops duplicates, so three entries mean three different colours.
    QCOMPARE(colours.size(), size_t(3));

    // The evaluation has to finish before the fit, and the fit comes before the grab, so that the
    // picture shows the new tracks in full.
    QVERIFY(waitForEvaluation(app.frame()));
    app.frame().onCommand(CommandFit);
    QImage image = app.frame().view().grab().toImage();
    image.save(QString(PATHWEAVE_TEST_OUTPUT) + "/new_tracks.png");
    QRect plot = app.frame().view().plotRect();
    for (COLORREF colour : colours)
        QVERIFY(countColour(image, plot, colour) > 100);
}

void ViewPainterTest::trackListShowsColourFileNamePointsAndLength() {
    ScriptedDesktop desktop;
    CPathweaveApp app;
    app.initInstance(project_);
    CListOfTracks* window = app.ui().trackListDialog();
    CListView* list = window->list();
    QCOMPARE(list->itemCount(), 3);
    // Before painting nothing is known of the points.
    QCOMPARE(window->trackFacts(app.model().tracks.front()), QString());
    QVERIFY(waitForEvaluation(app.frame()));
    app.frame().onCommand(CommandFit);
    // Rows are matched with tracks by position, so this also checks that the list keeps the order
    // of the model.
    int row = 0;
    for (const TrackRecord& track : app.model().tracks) {
        // The whole path as the tooltip; the row's text stays the label.
        QCOMPARE(list->item(row)->toolTip(), QString::fromStdString(track.path));
        QCOMPARE(list->itemText(row), QString("%1:%2").arg(track.id).arg(track.path.c_str()));
        QString facts = window->trackFacts(track);
        // The number of points is fixed by the example project. Of the length only the unit is
        // checked.
        QVERIFY2(facts.startsWith("201 bodů, ") && facts.endsWith(" m"), qPrintable(facts));
        ++row;
    }
    // Brings the dock to the front and gives the event loop a moment to lay it out before the rows
    // are grabbed.
    app.ui().toolDock(ToolDialog::TrackList)->raise();
    QTest::qWait(20);
    QImage rows = list->viewport()->grab().toImage();
    rows.save(QString(PATHWEAVE_TEST_OUTPUT) + "/track_list.png");
    for (const TrackRecord& track : app.model().tracks)
        QVERIFY(countColour(rows, rows.rect(), track.colour) >= 50);
}

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(ViewPainterTest)
#include "view_painter_test.moc"
