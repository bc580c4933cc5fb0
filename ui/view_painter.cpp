/*
 * Paints the complete picture of a data view: map and grid, the data, axes with their texts, a
 * scale bar and a legend. layOut() measures first and decides the plot rectangle, ticks and
 * labels; plotArea() and paint() both rely on it, so fitting and painting agree as long as size
 * and font are the same. paint() gives the manager the plot's size, lets it draw the data, and
 * adds the texts on top, noting their places in the returned ViewPicture. A view too small for
 * margins shows data without axes, scale bar or legend.
 */
#include "ui/view_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "app/display_manager.h"
#include "ui/cdc_display_interface.h"
#include "ui/map/map_background.h"
#include "ui/view_texts.h"

namespace {

// Below this size the whole view is data: no room for margins.
constexpr int kMinWidthForAxes = 160;
constexpr int kMinHeightForAxes = 120;
constexpr int kTick = 5;
constexpr int kGap = 3;

const QColor kAxisColour(150, 150, 150);
const QColor kLabelColour(215, 215, 215);
const QColor kGridColour(40, 40, 40);
const QColor kPanelColour(0, 0, 0, 200);
const QColor kPanelFrame(90, 90, 90);

struct Label {
    QString text;
    QRect rect;
};

// Everything placed before drawing.
struct Layout {
    QRect plot;
    AxisTicks xTicks, yTicks;
    AxisQuantity xQuantity = AxisQuantity::East, yQuantity = AxisQuantity::North;
    std::vector<Label> xLabels, yLabels;
    Label xTitle, yTitle;  // yTitle.rect before rotation: along the left edge
    // While this is false, only `plot` may be used and it covers the whole view; ticks and labels
    // may be missing or lack their places.
    bool axes = false;
};

// Visible data range of the view over a plot of `width` x `height`.
struct Range {
    double xLo, xHi, yLo, yHi;
};
// Converts two opposite corners of the window into data coordinates. Sorting each pair makes the
// result independent of the direction in which an axis runs.
Range visibleRange(const DataToDisplayManager& manager, int width, int height) {
    const ViewTransform& v = manager.currentView();
    auto [x0, y0] = v.fromWindow(0.0, 0.0);
    auto [x1, y1] = v.fromWindow(width, height);
    return {std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1)};
}

// Label i belongs to ticks.values[i], and layOut() relies on this when it places the labels. The
// rectangles stay empty until then.
std::vector<Label> labelTexts(const AxisTicks& ticks) {
    std::vector<Label> labels;
    for (double v : ticks.values)
        labels.push_back({QString::fromStdString(tickLabel(ticks, v)), QRect()});
    return labels;
}

// Breaks a circle: the left margin depends on the labels, and the labels depend on the plot's
// size. The top and bottom margins follow from the font alone, which gives the plot's height, then
// the vertical ticks, their widest label, the left margin, the plot's width and at last the
// horizontal ticks.
Layout layOut(const DataToDisplayManager& manager, QSize size, const QFontMetrics& fm) {
    Layout l;
    l.plot = QRect(QPoint(0, 0), size);
    if (size.width() < kMinWidthForAxes || size.height() < kMinHeightForAxes)
        return l;
    const int line = fm.height();
    const int mode = manager.getMode();
    l.xQuantity = axisQuantity(mode, false);
    l.yQuantity = axisQuantity(mode, true);

    const int top = line / 2 + kGap;
    const int bottom = kTick + kGap + line + kGap + line + kGap;
    const int right = fm.horizontalAdvance(QStringLiteral("0000.0")) / 2 + kGap;
    // With a text line of 16 pixels, top is 8 + 3 = 11 and bottom is 5 + 3 + 16 + 3 + 16 + 3 = 46,
    // so a view 300 high keeps 243 for the plot.
    const int plotHeight = size.height() - top - bottom;

    // The vertical axis first: its labels decide the left margin.
    Range range = visibleRange(manager, 1, plotHeight);
    // The width is not known yet, so a width of 1 was passed and just the vertical half of the
    // range is used. At 16 pixels per line the spacing asked for is 40.
    l.yTicks = axisTicks(l.yQuantity, range.yLo, range.yHi, plotHeight, 2.5 * line);
    l.yLabels = labelTexts(l.yTicks);
    // Starting from four digits keeps the margin from shrinking and jumping when the labels are
    // short.
    int widest = fm.horizontalAdvance(QStringLiteral("0000"));
    for (const Label& label : l.yLabels)
        widest = std::max(widest, fm.horizontalAdvance(label.text));
    // From the outside inwards: gap, rotated title, gap, labels, gap, tick. With a line of 16 and
    // labels 28 wide that is 3 + 16 + 3 + 28 + 3 + 5 = 58.
    const int left = kGap + line + kGap + widest + kGap + kTick;
    const int plotWidth = size.width() - left - right;
    // Margins that leave less than 32 pixels either way are given up; `plot` still covers the
    // whole view at this point.
    if (plotWidth < 32 || plotHeight < 32)
        return l;
    l.plot = QRect(left, top, plotWidth, plotHeight);
    l.axes = true;

    range = visibleRange(manager, plotWidth, plotHeight);
    // Horizontal labels need room for their width; a second pass widens the
    // spacing when the first labels come out longer than assumed.
    double spacing = fm.horizontalAdvance(QStringLiteral("00000.0")) + 2.0 * line;
    // With a line of 16 and a spacing of 81, labels 70 wide need 86 and fail the test, so the next
    // pass asks for 70 + 32 = 102. Wider spacing can change the ticks and thereby the labels,
    // hence the repetition; three passes bound it.
    for (int pass = 0; pass < 3; ++pass) {
        l.xTicks = axisTicks(l.xQuantity, range.xLo, range.xHi, plotWidth, spacing);
        l.xLabels = labelTexts(l.xTicks);
        int longest = 0;
        for (const Label& label : l.xLabels)
            longest = std::max(longest, fm.horizontalAdvance(label.text));
        if (longest + line <= spacing)
            break;
        spacing = longest + 2.0 * line;
    }

    const ViewTransform& v = manager.currentView();
    const int labelTop = l.plot.bottom() + 1 + kTick + kGap;
    for (size_t i = 0; i < l.xLabels.size(); ++i) {
        // The same mapping as in drawGrid() and drawAxes(), moved by the plot's left edge. A value
        // of 10 with offset -5 and scale 4 lies 20 pixels inside the plot. The three places must
        // change together.
        double xs = l.plot.left() + (l.xTicks.values[i] + v.offsetX) * v.scaleX;
        int w = fm.horizontalAdvance(l.xLabels[i].text);
        int x = static_cast<int>(std::lround(xs - w / 2.0));
        // Kept inside the picture at its two ends.
        x = std::clamp(x, 0, size.width() - w);
        l.xLabels[i].rect = QRect(x, labelTop, w, line);
    }
    for (size_t i = 0; i < l.yLabels.size(); ++i) {
        // Data values grow upward and pixels downward, so the scaled value is subtracted from the
        // plot's bottom.
        double ys = l.plot.top() + plotHeight - (l.yTicks.values[i] + v.offsetY) * v.scaleY;
        int w = fm.horizontalAdvance(l.yLabels[i].text);
        int y = static_cast<int>(std::lround(ys - line / 2.0));
        QRect rect(l.plot.left() - 1 - kTick - kGap - w, y, w, line);
        l.yLabels[i].rect = rect;
    }
    // A vertical label at the very bottom would run into the horizontal ones.
    std::erase_if(l.yLabels, [&](const Label& label) {
        // Only the label goes; its tick and grid line are still drawn. From here on the index of a
        // vertical label no longer matches its tick.
        return label.rect.bottom() >= labelTop || label.rect.top() < 0;
    });

    l.xTitle.text = ViewTexts::axisTitle(l.xQuantity, l.xTicks.unit);
    // A little more than the text needs: elision must not cut a title that fits.
    int titleWidth = std::min(fm.horizontalAdvance(l.xTitle.text) + line, size.width());
    l.xTitle.rect =
        QRect(l.plot.center().x() - titleWidth / 2, labelTop + line + kGap, titleWidth, line);
    l.xTitle.rect.moveLeft(std::clamp(l.xTitle.rect.left(), 0, size.width() - titleWidth));
    l.yTitle.text = ViewTexts::axisTitle(l.yQuantity, l.yTicks.unit);
    int titleLength = std::min(fm.horizontalAdvance(l.yTitle.text) + line, plotHeight);
    // Narrow and tall, as the title appears on screen: one text line wide and at most as long as
    // the plot is high.
    l.yTitle.rect = QRect(kGap, l.plot.center().y() - titleLength / 2, line, titleLength);
    return l;
}

// Works in the plot's own coordinates with the origin at its top left corner, unlike drawAxes(),
// which uses those of the whole view.
void drawGrid(QPainter& painter, const Layout& l, const ViewTransform& v) {
    QPen pen(kGridColour);
    // Qt draws a pen of width 0 one pixel wide under any scaling, so the grid stays thin at other
    // pixel ratios.
    pen.setWidth(0);
    painter.setPen(pen);
    const int w = l.plot.width(), h = l.plot.height();
    for (double x : l.xTicks.values) {
        int xs = static_cast<int>(std::lround((x + v.offsetX) * v.scaleX));
        painter.drawLine(xs, 0, xs, h - 1);
    }
    for (double y : l.yTicks.values) {
        int ys = static_cast<int>(std::lround(h - (y + v.offsetY) * v.scaleY));
        painter.drawLine(0, ys, w - 1, ys);
    }
}

void drawAxes(QPainter& painter, const Layout& l, const ViewTransform& v, ViewPicture& picture) {
    QPen pen(kAxisColour);
    pen.setWidth(0);
    painter.setPen(pen);
    const QRect& p = l.plot;
    // Both axis lines lie one pixel outside the plot and so do not cover data at its edge.
    const int axisX = p.left() - 1;
    const int axisY = p.bottom() + 1;
    painter.drawLine(axisX, p.top(), axisX, axisY);
    painter.drawLine(axisX, axisY, p.right(), axisY);
    for (double x : l.xTicks.values) {
        // The plot's edge is added after rounding, so a tick falls on the same pixel as its grid
        // line. Rounding the sum of fractions elsewhere could part them by one.
        int xs = p.left() + static_cast<int>(std::lround((x + v.offsetX) * v.scaleX));
        painter.drawLine(xs, axisY, xs, axisY + kTick);
    }
    for (double y : l.yTicks.values) {
        int ys = p.top() + static_cast<int>(std::lround(p.height() - (y + v.offsetY) * v.scaleY));
        painter.drawLine(axisX - kTick, ys, axisX, ys);
    }
    painter.setPen(kLabelColour);
    for (const Label& label : l.xLabels) {
        painter.drawText(label.rect, Qt::AlignCenter, label.text);
        picture.labelRects.push_back(label.rect);
        picture.labels << label.text;
    }
    for (const Label& label : l.yLabels) {
        painter.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter, label.text);
        picture.labelRects.push_back(label.rect);
        picture.labels << label.text;
    }
    QFontMetrics fm = painter.fontMetrics();
    painter.drawText(l.xTitle.rect, Qt::AlignCenter,
                     fm.elidedText(l.xTitle.text, Qt::ElideRight, l.xTitle.rect.width()));
    // The picture records the full title even when the drawn one was shortened to fit.
    picture.labelRects.push_back(l.xTitle.rect);
    picture.labels << l.xTitle.text;
    // Written upward along the left edge.
    painter.save();
    const QRect& t = l.yTitle.rect;
    // With the origin at the lower left corner and a turn by -90 degrees, text runs upward and its
    // lines stack to the right. The rectangle is therefore given with width and height exchanged.
    painter.translate(t.left(), t.bottom() + 1);
    painter.rotate(-90.0);
    painter.drawText(QRect(0, 0, t.height(), t.width()), Qt::AlignCenter,
                     fm.elidedText(l.yTitle.text, Qt::ElideRight, t.height()));
    painter.restore();
    picture.labelRects.push_back(t);
    picture.labels << l.yTitle.text;
}

// A bar of a readable length in the bottom-left corner of the plot.
void drawScaleBar(QPainter& painter, const Layout& l, const ViewTransform& v,
                  ViewPicture& picture) {
    QFontMetrics fm = painter.fontMetrics();
    const int pad = 6;
    // The bar may take a third of the plot's width but no more than 200 pixels: a plot of 450
    // allows 150, one of 900 allows 200.
    ScaleBar bar = scaleBar(v.scaleX, std::min(200.0, l.plot.width() / 3.0));
    if (bar.metres <= 0.0 || bar.pixels < 8.0)
        return;
    QString text = QString::fromStdString(bar.label);
    int barPixels = static_cast<int>(std::lround(bar.pixels));
    // A long label widens the box beyond the bar, which is then centred in it.
    int width = std::max(barPixels, fm.horizontalAdvance(text)) + 2 * pad;
    int height = fm.height() + kTick + 2 * pad + 2;
    QRect box(l.plot.left() + 8, l.plot.bottom() - 8 - height + 1, width, height);
    // A box that does not fit is left out, and picture.scaleBar stays unset.
    if (box.top() < l.plot.top() || box.right() > l.plot.right())
        return;
    painter.fillRect(box, kPanelColour);
    painter.setPen(kLabelColour);
    painter.drawText(QRect(box.left(), box.top() + pad - 2, box.width(), fm.height()),
                     Qt::AlignCenter, text);
    QPen pen(Qt::white);
    pen.setWidth(2);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    int x0 = box.left() + (box.width() - barPixels) / 2;
    int y = box.bottom() - pad;
    painter.drawLine(x0, y, x0 + barPixels, y);
    painter.drawLine(x0, y, x0, y - kTick);
    painter.drawLine(x0 + barPixels, y, x0 + barPixels, y - kTick);
    picture.scaleBar = box;
}

void drawLegend(QPainter& painter, const Layout& l, const DataToDisplayManager& manager,
                ViewPicture& picture, bool mapAttribution = false) {
    std::vector<LegendEntry> entries = manager.legendEntries();
    if (entries.empty())
        return;
    QFontMetrics fm = painter.fontMetrics();
    const int pad = 6;
    const int swatch = 18;
    const int row = fm.height() + 2;
    // A plot 600 wide leaves 300 - 18 - 18 = 264 pixels for text. The lower bound of 40 keeps the
    // width usable in a narrow plot, where the subtraction could turn negative.
    const int maxText = std::max(40, std::min(340, l.plot.width() / 2 - swatch - 3 * pad));
    // The legend may take two thirds of the height. For a plot of 300 and rows of 18 that is (200
    // - 12) / 18, rounded down to 10.
    const int maxRows = std::max(1, (l.plot.height() * 2 / 3 - 2 * pad) / row);

    QStringList lines;
    // Points into `entries`, which must not be changed while these pointers are in use.
    std::vector<const LegendEntry*> shown;
    for (const LegendEntry& e : entries) {
        QString text = QString::fromStdString(e.label);
        if (e.merged)
            text = ViewTexts::mergedTrackLabel(text);
        lines << fm.elidedText(text, Qt::ElideMiddle, maxText);
        shown.push_back(&e);
    }
    if (static_cast<int>(lines.size()) > maxRows) {
        // The last row is given up for the summary line. With 14 entries and room for 10, nine are
        // shown and the line counts 14 - 9 = 5 hidden ones. Its null pointer in `shown` marks a
        // row without a colour sample.
        int hidden = static_cast<int>(lines.size()) - (maxRows - 1);
        lines = lines.mid(0, maxRows - 1);
        shown.resize(maxRows - 1);
        lines << ViewTexts::moreLegendLines(hidden);
        shown.push_back(nullptr);
    }
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, fm.horizontalAdvance(line));
    QRect box(0, 0, pad + swatch + pad + textWidth + pad,
              pad + static_cast<int>(lines.size()) * row + pad - 2);
    // The corner that covers the fewest points: top right unless another is
    // clearly emptier; bottom left holds the scale bar in the plane view.
    const int inset = 8;
    // The order carries meaning, because cornerCount cuts off the end: a map leaves the two top
    // corners, the plane view without one adds the bottom right, and the other modes use all four.
    const QPoint corners[] = {
        QPoint(l.plot.right() - inset - box.width() + 1, l.plot.top() + inset),
        QPoint(l.plot.left() + inset, l.plot.top() + inset),
        QPoint(l.plot.right() - inset - box.width() + 1,
               l.plot.bottom() - inset - box.height() + 1),
        QPoint(l.plot.left() + inset, l.plot.bottom() - inset - box.height() + 1),
    };
    // The bottom right holds a map's attribution.
    const int cornerCount = mapAttribution ? 2 : manager.getMode() == AxisEastNorth ? 3 : 4;
    size_t fewest = SIZE_MAX;
    QPoint best = corners[0];
    // The test halves in whole numbers: if the top right covers 100 points, another corner wins
    // with 48 or fewer, as 48 + 2 < 51. With 3 points or fewer the legend never moves, which keeps
    // it steady over sparse data.
    for (int c = 0; c < cornerCount; ++c) {
        // Moved into the plot's coordinates, which pointsInRect() shares through the client
        // rectangle set in paint(). The added 1 is needed because QRect's right and bottom are the
        // last pixels inside.
        QRect r = box.translated(corners[c]).translated(-l.plot.topLeft());
        size_t covered =
            manager.pointsInRect(Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, 20000);
        // Another corner has to be clearly better than the top right.
        if (covered < fewest && (c == 0 || covered + 2 < fewest / 2 + 1)) {
            fewest = covered;
            best = corners[c];
        }
    }
    box.moveTopLeft(best);
    if (box.left() < l.plot.left() || box.bottom() > l.plot.bottom() || box.top() < l.plot.top())
        return;
    painter.fillRect(box, kPanelColour);
    painter.setPen(kPanelFrame);
    // drawRect() with a thin pen reaches one pixel past the rectangle's width and height, so the
    // frame is reduced to stay on the panel.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    for (int i = 0; i < lines.size(); ++i) {
        int y = box.top() + pad + i * row;
        if (const LegendEntry* e = shown[i]) {
            QPen pen(toQColor(e->colour));
            pen.setWidth(e->merged ? 4 : 2);
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            int mid = y + fm.height() / 2;
            painter.drawLine(box.left() + pad, mid, box.left() + pad + swatch, mid);
        }
        painter.setPen(kLabelColour);
        painter.drawText(QRect(box.left() + pad + swatch + pad, y, textWidth, fm.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
    picture.legend = box;
    picture.legendLines = lines;
}

}  // namespace

QRect ViewPainter::plotArea(const DataToDisplayManager& manager, QSize size, const QFont& font) {
    return layOut(manager, size, QFontMetrics(font)).plot;
}

// Fitting changes the visible range, which changes the labels, the left margin and so the plot
// that was fitted to. The loop repeats until the plot keeps its size, at most three times, so that
// labels flipping between two widths cannot hold it up.
void ViewPainter::fit(DataToDisplayManager& manager, QSize size, const QFont& font,
                      bool keepProportions) {
    QRect plot = plotArea(manager, size, font);
    for (int pass = 0; pass < 3; ++pass) {
        manager.setClientRect(Rect{0, 0, plot.width(), plot.height()});
        manager.fitToWindow(keepProportions);
        QRect settled = plotArea(manager, size, font);
        if (settled == plot)
            return;
        plot = settled;
    }
}

ViewPicture ViewPainter::paint(QPainter& painter, DataToDisplayManager& manager, QSize size,
                               double pixelRatio, MapBackground* map) {
    ViewPicture picture;
    const Layout l = layOut(manager, size, painter.fontMetrics());
    picture.plot = l.plot;
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    // The manager works in a rectangle starting at 0, 0; the surface moves its drawing to the
    // plot's place in the view.
    manager.setClientRect(Rect{0, 0, l.plot.width(), l.plot.height()});

    painter.save();
    PainterSurface surface(painter);
    surface.place(l.plot.topLeft(), pixelRatio);
    if (l.axes || map != nullptr) {
        const ViewTransform view = manager.currentView();
        const int mode = manager.getMode();
        const Rect client = manager.getClientRect();
        // The map goes first, so that the grid stays visible on it. The layout is captured by
        // reference, which holds because the surface is declared after it and is gone first; view,
        // mode and client are copies and stay fixed during the painting.
        surface.setBackgroundPainter([&l, view, mode, client, map](QPainter& p) {
            if (map != nullptr)
                map->paint(p, mode, view, client);
            if (l.axes)
                drawGrid(p, l, view);
        });
    }
    manager.paint(surface);
    painter.restore();

    const ViewTransform& v = manager.currentView();
    // Keeps axis lines and ticks sharp on whole pixels while the text remains smooth.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (l.axes)
        drawAxes(painter, l, v, picture);
    if (manager.getMode() == AxisEastNorth && l.axes)
        drawScaleBar(painter, l, v, picture);
    // Drawn last, so it lies above the rest. The bottom right corner is kept free only when the
    // map really draws in this mode.
    if (manager.showLegend && l.axes)
        drawLegend(painter, l, manager, picture,
                   map != nullptr && map->drawsIn(manager.getMode()));
    return picture;
}
