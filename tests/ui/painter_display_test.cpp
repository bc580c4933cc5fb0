/*
 * Checks how line segments and whole tracks reach the pixels of a QImage. Most tests paint the
 * same input once per Drawing mode into equal images and demand identical pixels, with PerSegment
 * as the reference; further counts make sure the pictures are not merely both empty. Segments go
 * straight to a CDCDisplayInterface in drawScene, while the track tests send fixed points through
 * a filter chain into DataToDisplayManager and paint it on a PainterSurface. Images are read only
 * after their painter has gone out of scope.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>

#include "app/display_manager.h"
#include "ui/cdc_display_interface.h"

namespace {

using Drawing = CDCDisplayInterface::Drawing;

constexpr int kWidth = 160;
constexpr int kHeight = 100;

// Takes east before north, as x before y, whereas setUtm expects north first.
GPSPoint at(double east, double north) {
    GPSPoint p;
    p.setUtm(north, east, 0.0);
    return p;
}

QImage blackImage() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Both images must have the same size, since only the dimensions of the first bound the loops.
int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

struct Segment {
    GPSPoint a, b;
    COLORREF colour;
};

// Segments of every kind the batches treat differently: zero length, between
// neighbouring pixels, long, partly and wholly outside, in runs of one colour
// interrupted by others, crossing each other.
std::vector<Segment> mixedScene(unsigned seed) {
    std::mt19937 rng(seed);
    // Positions run from -20 to 180 on both axes against a 160×100 picture, which yields segments
    // partly and wholly outside.
    std::uniform_real_distribution<double> pos(-20.0, 180.0);
    std::uniform_real_distribution<double> step(-1.6, 1.6);
    std::uniform_int_distribution<int> kind(0, 9);
    const COLORREF colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x8080FF};
    std::vector<Segment> out;
    GPSPoint last = at(80, 50);
    COLORREF colour = colours[0];
    for (int i = 0; i < 3000; ++i) {
        // Of ten equally likely kinds, 0 to 6 take a short step, and 0 picks a colour first, so a
        // colour is picked about once in ten segments.
        int k = kind(rng);
        if (k == 0)
            colour = colours[rng() % 5];
        GPSPoint next = last;
        if (k <= 6) {
            next.east += step(rng);
            next.north += step(rng);
        } else if (k == 7) {
            next = at(pos(rng), pos(rng));
        } else if (k == 8) {
            last = at(pos(rng), pos(rng));  // a jump: the next run starts elsewhere
            next = at(last.east + step(rng), last.north + step(rng));
        }  // k == 9: zero length
        out.push_back({last, next, colour});
        last = next;
    }
    return out;
}

void drawScene(QImage& image, const std::vector<Segment>& scene, Drawing drawing,
               const QTransform& transform = QTransform()) {
    QPainter painter(&image);
    painter.setTransform(transform);
    // Declared after the painter, so it is destroyed before it; the transform is already set when
    // the display is created.
    RefCounterHolder<CDCDisplayInterface> display(new CDCDisplayInterface(
        painter, AxisEastNorth, ViewTransform{}, Rect{0, 0, kWidth, kHeight}, drawing));
    for (const Segment& s : scene)
        display->drawColouredLine(s.a, s.b, s.colour);
    display->finish();
}

TEST(PainterDisplay, ColoursAreBlueGreenRed) {
    // The top byte AA is ignored: the rest reads blue 80, green 40, red FF, and alpha comes out as
    // 255.
    QColor c = toQColor(0xAA8040FF);
    EXPECT_EQ(c.red(), 0xFF);
    EXPECT_EQ(c.green(), 0x40);
    EXPECT_EQ(c.blue(), 0x80);
    EXPECT_EQ(c.alpha(), 255);

    QImage image = blackImage();
    {
        QPainter painter(&image);
        PainterSurface surface(painter);
        // Right and bottom are exclusive: columns 10 to 29 and rows 20 to 24 are filled.
        surface.fillRect(Rect{10, 20, 30, 25}, 0x0000FF);
    }
    EXPECT_EQ(image.pixel(10, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(29, 24), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(30, 24), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(29, 25), qRgb(0, 0, 0));
}

TEST(PainterDisplay, SegmentsIncludeBothEndsAndLaterColoursCoverEarlier) {
    QImage image = blackImage();
    // The green segment has zero length and must still paint one pixel, over the red line drawn
    // before it, even when batching.
    drawScene(image,
              {{at(10, 90), at(20, 90), 0x0000FF},
               {at(15, 90), at(15, 90), 0x00FF00},
               {at(30.9, 50.2), at(31.2, 51.7), 0xFFFFFF}},
              Drawing::Batched);
    // y = bottom - north: north 90 is row 10.
    EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(20, 10), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(21, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(15, 10), qRgb(0, 255, 0));
    // (30.9, 49.8) and (31.2, 48.3) truncate to the neighbours (30, 49) and (31, 48).
    EXPECT_EQ(image.pixel(30, 49), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(31, 48), qRgb(255, 255, 255));
}

TEST(PainterDisplay, BatchesPaintExactlyWhatSegmentBySegmentPaints) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::vector<Segment> scene = mixedScene(seed);
        QImage reference = blackImage();
        QImage batched = blackImage();
        QImage pens = blackImage();
        drawScene(reference, scene, Drawing::PerSegment);
        drawScene(batched, scene, Drawing::Batched);
        drawScene(pens, scene, Drawing::PenPerSegment);
        EXPECT_EQ(differingPixels(reference, batched), 0);
        EXPECT_EQ(differingPixels(reference, pens), 0);
        // Guards against three empty pictures, which would agree trivially.
        EXPECT_NE(differingPixels(reference, blackImage()), 0);

        // A painter that moves coordinates draws lines only, still the same picture.
        QImage movedReference = blackImage();
        QImage movedBatched = blackImage();
        QTransform moved = QTransform::fromTranslate(7, -3);
        drawScene(movedReference, scene, Drawing::PerSegment, moved);
        drawScene(movedBatched, scene, Drawing::Batched, moved);
        EXPECT_EQ(differingPixels(movedReference, movedBatched), 0);
    }
}

// Ignores its input and returns a copy of its points.
class FixedPoints : public ProcessingFilter<GPSPoint> {
  public:
    explicit FixedPoints(RefCounterHolder<GPSPointBuffer> points) : points(points) {}
    PointBufferHolder process(PointBufferHolder) override {
        return PointBufferHolder(new GPSPointBuffer(*points));
    }
    RefCounterHolder<GPSPointBuffer> points;
};

TEST(PainterDisplay, AFittedPaintOfManyTracksMatchesSegmentBySegment) {
    DataToDisplayManager manager;
    manager.setClientRect(Rect{0, 0, kWidth, kHeight});
    std::mt19937 rng(9);
    std::normal_distribution<double> turn(0.0, 0.2);
    for (int t = 0; t < 5; ++t) {
        RefCounterHolder<GPSPointBuffer> points(new GPSPointBuffer);
        double east = 0, north = t * 3.0, heading = 0;
        for (int i = 0; i < 4000; ++i) {
            // A random walk: 4000 steps of 0.3 make a path 1200 long whose heading drifts a little
            // at each step, so neighbouring points lie close together.
            heading += turn(rng);
            east += 0.3 * std::cos(heading);
            north += 0.3 * std::sin(heading);
            points->push_back(at(east, north));
        }
        RefCounterHolder<ProcessingFiltersList<GPSPoint>> chain(
            new ProcessingFiltersList<GPSPoint>);
        chain->append(new FixedPoints(points));
        DisplayCacheHolder display = manager.makeDisplay(chain.get());
        manager.addTrackDisplay(display.get(), makeColour(255 - 40 * t, 60 * t, 128));
    }
    // Runs after the last track is added, so that the fit can take in all five.
    manager.fitToWindow(false);
    GPSPoint mark = at(1, 1);
    manager.setMark(mark);

    QImage reference(kWidth, kHeight, QImage::Format_RGB32);
    QImage batched(kWidth, kHeight, QImage::Format_RGB32);
    // Grey marks pixels that paint leaves untouched; none of the five track colours equals it,
    // since one of their parts is 128 throughout and Qt::gray is (160, 160, 164).
    reference.fill(Qt::gray);
    batched.fill(Qt::gray);
    for (auto [image, drawing] :
         {std::pair{&reference, Drawing::PerSegment}, std::pair{&batched, Drawing::Batched}}) {
        QPainter painter(image);
        PainterSurface surface(painter, drawing);
        manager.paint(surface);
    }
    EXPECT_EQ(differingPixels(reference, batched), 0);
    // The background covers the client area and the tracks reach its edges.
    int lit = 0, grey = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Untouched grey would count as lit too, so the second count is needed to rule that
            // out.
            lit += batched.pixel(x, y) != qRgb(0, 0, 0);
            grey += batched.pixel(x, y) == QColor(Qt::gray).rgb();
        }
    EXPECT_GT(lit, 300);
    EXPECT_EQ(grey, 0);
}

// A surface placed at an origin on a device of two pixels per pixel of the
// painter (a high-density screen): everything inside the client rectangle,
// tracks two device pixels wide and thin lines one, and batches still paint
// what segment by segment paints.
TEST(PainterDisplay, APlacedSurfaceDrawsInDevicePixelsInsideItsRectangle) {
    DataToDisplayManager manager;
    const QPoint origin(13, 7);
    const Rect client{0, 0, 100, 60};
    manager.setClientRect(client);
    const COLORREF colour = 0x00FFFF;
    RefCounterHolder<GPSPointBuffer> points(new GPSPointBuffer);
    // East runs from -50 to 150 and north from about -15 to 75, while the client rectangle is
    // 100×60.
    for (int i = 0; i <= 400; ++i)  // a wave reaching far beyond the rectangle
        points->push_back(at(-50.0 + i * 0.5, 30.0 + 45.0 * std::sin(i / 20.0)));
    points->push_back(at(150.0, 30.0));
    points->push_back(at(-50.0, 30.0));  // one long horizontal line across
    RefCounterHolder<ProcessingFiltersList<GPSPoint>> chain(new ProcessingFiltersList<GPSPoint>);
    chain->append(new FixedPoints(points));
    DisplayCacheHolder display = manager.makeDisplay(chain.get());
    manager.addTrackDisplay(display.get(), colour);
    // The view is marked valid by hand instead of being fitted, so it keeps its default transform;
    // the checks below count on one unit per painter pixel.
    manager.views[AxisEastNorth].valid = true;

    QImage pictures[2];
    int i = 0;
    for (Drawing drawing : {Drawing::PerSegment, Drawing::Batched}) {
        QImage& image = pictures[i++];
        image = QImage(2 * kWidth, 2 * kHeight, QImage::Format_RGB32);
        // Set before the painter is created: 320×200 device pixels then act as 160×100 painter
        // pixels.
        image.setDevicePixelRatio(2.0);
        image.fill(Qt::gray);
        QPainter painter(&image);
        PainterSurface surface(painter, drawing);
        surface.place(origin, 2.0);
        manager.paint(surface);
    }
    EXPECT_EQ(differingPixels(pictures[0], pictures[1]), 0);
    const QImage& image = pictures[1];
    // In device pixels: columns 26 to 225 and rows 14 to 133.
    const QRect inside(2 * origin.x(), 2 * origin.y(), 2 * client.width(), 2 * client.height());
    const QRgb grey = QColor(Qt::gray).rgb();
    const QRgb yellow = toQColor(colour).rgb();
    int yellowInside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Coordinates here are device pixels whatever the ratio is. The assertion below stops
            // at the first stray pixel instead of reporting thousands.
            QRgb p = image.pixel(x, y);
            if (inside.contains(x, y))
                yellowInside += p == yellow;
            else
                ASSERT_EQ(p, grey) << x << "," << y;  // nothing drawn outside
        }
    EXPECT_GT(yellowInside, 500);
    // The horizontal line at north 30: two device pixels thick.
    const int column = inside.left() + 7;
    // Column 33 is east 3.5, where the wave (i = 107) is at north 30 + 45 * sin(5.35), about -6,
    // below the rectangle; what is counted here is the horizontal line.
    int thick = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        thick += image.pixel(column, y) == yellow;
    EXPECT_GE(thick, 2);
    // Row 14 + 2 * 30 = 74. The second row of the thick line may fall on either side of it, so
    // both are accepted.
    int row = inside.top() + 2 * (60 - 30);
    EXPECT_EQ(image.pixel(column, row), yellow);
    EXPECT_EQ(image.pixel(column, row - 1) == yellow || image.pixel(column, row + 1) == yellow,
              true);

    // A thin line stays one device pixel.
    QImage thin(2 * kWidth, 2 * kHeight, QImage::Format_RGB32);
    thin.setDevicePixelRatio(2.0);
    thin.fill(Qt::black);
    {
        QPainter painter(&thin);
        PainterSurface surface(painter);
        surface.place(QPoint(0, 0), 2.0);
        auto window = surface.createDisplayInterface(AxisEastNorth, ViewTransform{}, client);
        window->thin = true;
        window->drawColouredLine(at(0, 30), at(90, 30), colour);
        window->finish();
    }
    int thinCount = 0;
    // Column 20 is east 10, inside the segment from 0 to 90, so one yellow pixel means a line one
    // device pixel thick.
    for (int y = 0; y < thin.height(); ++y)
        thinCount += thin.pixel(20, y) == yellow;
    EXPECT_EQ(thinCount, 1);
}

}  // namespace
