#pragma once

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/window_display_interface.h"

// An opaque QColor for a 0x00BBGGRR colour; the top byte is ignored.
inline QColor toQColor(COLORREF colour) {
    return QColor(colourRed(colour), colourGreen(colour), colourBlue(colour));
}

// Draws the display on a QPainter (a widget's or a QImage's): solid lines,
// both end pixels included. Lines are one device pixel wide; on a device with
// `pixelRatio` device pixels per screen pixel, tracks are as many pixels wide
// (rounded) so that they look alike on every screen, and thin lines (the
// interface's `thin`) stay one device pixel.
//
// By default segments are held back and drawn in batches: one pen per change
// of colour, the segments of one colour in one call, and segments that only
// join neighbouring pixels as single pixels, each drawn once (one pixel wide
// lines only). Within a batch everything has one opaque colour and width, so
// the order does not matter and the picture is the same pixel for pixel as
// drawing every segment on its own. Held-back drawing reaches the painter on
// a change of colour or width and in finish().
class CDCDisplayInterface : public WindowDisplayInterface {
  public:
    enum class Drawing {
        Batched,
        // Every segment with its own drawLine: the reference the batches match.
        PerSegment,
        // Every segment with a pen and brush made for it, like a device
        // context; for comparison only.
        PenPerSegment,
    };

    // `view` and `clientRect` in the painter's coordinates; `clip`, when
    // given, is the part of them the painter is clipped to.
    CDCDisplayInterface(QPainter& painter, int mode, const ViewTransform& view,
                        const Rect& clientRect, Drawing drawing = Drawing::Batched,
                        double pixelRatio = 1.0, const Rect* clip = nullptr);
    ~CDCDisplayInterface() override;

    void finish() override;

  protected:
    void drawPixelSegment(const PixelSegment& segment, COLORREF colour) override;

  private:
    void usePen(COLORREF colour, int width);
    int widthOfLine() const;
    void addPixel(int32_t x, int32_t y);
    void flushLines();
    void flushPixels();
    void flush();

    QPainter& painter_;
    Drawing drawing_;
    bool penSet_ = false;
    COLORREF penColour_ = 0;
    int penWidth_ = 1;
    // Width of a track line in device pixels.
    int trackWidth_ = 1;

    // The batch being collected.
    bool batchOpen_ = false;
    COLORREF batchColour_ = 0;
    int batchWidth_ = 1;
    std::vector<QLine> lines_;
    // Single pixels go into a bitmap of the device (only when the painter maps
    // coordinates one to one onto device pixels, maybe moved by whole
    // pixels), so each is drawn once and all of them in row order. The bitmap
    // covers what can be drawn: the device, within the clip when there is one.
    bool pixelsAllowed_ = false;
    int32_t boundsLeft_ = 0;
    int32_t boundsTop_ = 0;
    int32_t deviceWidth_ = 0;  // of the bitmap
    int32_t deviceHeight_ = 0;
    int32_t wordsPerRow_ = 0;
    std::vector<uint64_t> bitmap_;
    bool hasPixels_ = false;
    int32_t pixelTop_ = 0;
    int32_t pixelBottom_ = 0;
    int32_t lastPixelX_ = 0;
    int32_t lastPixelY_ = 0;
    std::vector<QPoint> points_;
};

// A painter as the surface the display manager paints on. The manager's
// client rectangle lies at `origin` of the painter (a view with margins);
// drawing goes to device pixels, `pixelRatio` of them per pixel of the
// painter, clipped to the client rectangle when one is placed.
class PainterSurface : public DisplaySurface {
  public:
    explicit PainterSurface(QPainter& painter, CDCDisplayInterface::Drawing drawing =
                                                   CDCDisplayInterface::Drawing::Batched)
        : painter_(painter), drawing_(drawing) {}

    // Where the client rectangle lies and how fine the device is; the
    // painter's transform is replaced while the display draws.
    void place(QPoint origin, double pixelRatio);
    // Called right after the background is filled, in the painter's
    // coordinates moved to the origin (a grid under the data).
    void setBackgroundPainter(std::function<void(QPainter&)> paint) {
        background_ = std::move(paint);
    }

    void fillRect(const Rect& rect, COLORREF colour) override;
    RefCounterHolder<WindowDisplayInterface> createDisplayInterface(
        int mode, const ViewTransform& view, const Rect& clientRect) override;

  private:
    QPainter& painter_;
    CDCDisplayInterface::Drawing drawing_;
    bool placed_ = false;
    QPoint origin_;
    double pixelRatio_ = 1.0;
    std::function<void(QPainter&)> background_;
};
