#pragma once

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QPoint>
#include <cstdint>
#include <vector>

#include "app/window_display_interface.h"

// An opaque QColor for a 0x00BBGGRR colour; the top byte is ignored.
inline QColor toQColor(COLORREF colour) {
    return QColor(colourRed(colour), colourGreen(colour), colourBlue(colour));
}

// Draws the display on a QPainter (a widget's or a QImage's): solid lines one
// pixel wide, both end pixels included.
//
// By default segments are held back and drawn in batches: one pen per change
// of colour, the segments of one colour in one call, and segments that only
// join neighbouring pixels as single pixels, each drawn once. Within a batch
// everything has one opaque colour, so the order does not matter and the
// picture is the same pixel for pixel as drawing every segment on its own.
// Held-back drawing reaches the painter on a change of colour and in finish().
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

    CDCDisplayInterface(QPainter& painter, int mode, const ViewTransform& view,
                        const Rect& clientRect, Drawing drawing = Drawing::Batched);
    ~CDCDisplayInterface() override;

    void finish() override;

  protected:
    void drawPixelSegment(const PixelSegment& segment, COLORREF colour) override;

  private:
    void usePen(COLORREF colour);
    void addPixel(int32_t x, int32_t y);
    void flushLines();
    void flushPixels();
    void flush();

    QPainter& painter_;
    Drawing drawing_;
    bool penSet_ = false;
    COLORREF penColour_ = 0;

    // The batch being collected.
    bool batchOpen_ = false;
    COLORREF batchColour_ = 0;
    std::vector<QLine> lines_;
    // Single pixels go into a bitmap of the device (only when the painter maps
    // coordinates one to one onto device pixels), so each is drawn once and
    // all of them in row order.
    bool pixelsAllowed_ = false;
    int32_t deviceWidth_ = 0;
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

// A painter as the surface the display manager paints on.
class PainterSurface : public DisplaySurface {
  public:
    explicit PainterSurface(QPainter& painter, CDCDisplayInterface::Drawing drawing =
                                                   CDCDisplayInterface::Drawing::Batched)
        : painter_(painter), drawing_(drawing) {}

    void fillRect(const Rect& rect, COLORREF colour) override;
    RefCounterHolder<WindowDisplayInterface> createDisplayInterface(
        int mode, const ViewTransform& view, const Rect& clientRect) override;

  private:
    QPainter& painter_;
    CDCDisplayInterface::Drawing drawing_;
};
