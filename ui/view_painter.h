#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/axis_ticks.h"

class DataToDisplayManager;
class MapBackground;
class QFontMetrics;
class QPainter;

// Where one picture of the view put things, in the painter's coordinates.
struct ViewPicture {
    QRect plot;                     // the data
    std::vector<QRect> labelRects;  // tick labels and the two axis titles
    QStringList labels;             // their texts, in the same order
    QRect scaleBar;                 // empty when there is none
    QRect legend;                   // empty when there is none
    QStringList legendLines;        // as drawn, top first
};

// Paints the whole view, as the window shows it and --render writes it: the
// data in a plot area, axes with ticks at readable steps and labels with
// units in the margins on the left and at the bottom, a faint grid under the
// data, a scale bar in the plane view and the legend. The window and the
// command line both paint through here.
class ViewPainter {
  public:
    // The plot area of a view of `size` pixels in `font` (the margins depend
    // on the labels of the current view).
    static QRect plotArea(const DataToDisplayManager& manager, QSize size, const QFont& font);

    // Fits the current mode into the plot area of a view of `size` (the
    // plot area follows the labels of the fitted view, so this settles it).
    static void fit(DataToDisplayManager& manager, QSize size, const QFont& font,
                    bool keepProportions);

    // Stores the plot area as the manager's client rectangle, then paints.
    // `pixelRatio` is the device pixels per pixel of the painter; `map`, when
    // given, draws under the grid and the data.
    static ViewPicture paint(QPainter& painter, DataToDisplayManager& manager, QSize size,
                             double pixelRatio = 1.0, MapBackground* map = nullptr);
};
