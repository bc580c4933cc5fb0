/*
 * Draws coloured segments through a QPainter, either one by one or gathered into batches of one
 * colour. In the batched mode short segments can become bits of a device-sized bitmap and the
 * others wait in a line list; a change of colour or finish() draws both, and a full list draws its
 * lines at once. finish() has to follow the last segment, because the destructor draws nothing
 * that still waits. PainterSurface fills rectangles and makes such displays on its own painter.
 */
#include "ui/painter_display.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>

namespace {
// Lines are handed to the painter in chunks of this many, which bounds the
// memory of one batch.
constexpr size_t kLineChunk = 4096;
// Tested once per bitmap word, so a batch can grow to 4095 + 64 = 4159 points before it is drawn.
constexpr size_t kPointChunk = 4096;

QPen linePen(COLORREF colour) {
    QPen pen(toQColor(colour));
    pen.setWidth(0);  // cosmetic: one pixel whatever the transform
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}
}  // namespace

// Whether pixels may be used is decided once, here, so the painter's transform and device must
// stay the same while this display is in use.
CDCDisplayInterface::CDCDisplayInterface(QPainter& painter, int mode, const ViewTransform& view,
                                         const Rect& clientRect, Drawing drawing)
    : WindowDisplayInterface(mode, view, clientRect), painter_(painter), drawing_(drawing) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    QPaintDevice* device = painter_.device();
    // A neighbouring-pixel segment covers just its two end pixels only when
    // logical coordinates are device pixels.
    pixelsAllowed_ = drawing_ == Drawing::Batched && device != nullptr &&
                     painter_.transform().isIdentity() && device->devicePixelRatio() == 1.0 &&
                     device->width() > 0 && device->height() > 0;
    if (pixelsAllowed_) {
        deviceWidth_ = device->width();
        deviceHeight_ = device->height();
        // Rounded up to whole 64-bit words: a width of 100 needs (100 + 63) / 64 = 2 words a row.
        wordsPerRow_ = (deviceWidth_ + 63) / 64;
        bitmap_.assign(static_cast<size_t>(wordsPerRow_) * static_cast<size_t>(deviceHeight_), 0);
    }
}

CDCDisplayInterface::~CDCDisplayInterface() = default;

// Skips the painter call when the colour is already set. This holds only while nothing else
// changes the painter's pen behind this object.
void CDCDisplayInterface::usePen(COLORREF colour) {
    if (penSet_ && penColour_ == colour)
        return;
    painter_.setPen(linePen(colour));
    penSet_ = true;
    penColour_ = colour;
}

void CDCDisplayInterface::drawPixelSegment(const PixelSegment& s, COLORREF colour) {
    switch (drawing_) {
        case Drawing::PenPerSegment: {
            QPen oldPen = painter_.pen();
            QBrush oldBrush = painter_.brush();
            painter_.setPen(linePen(colour));
            painter_.setBrush(QBrush(toQColor(colour)));
            painter_.drawLine(s.x1, s.y1, s.x2, s.y2);
            painter_.setPen(oldPen);
            painter_.setBrush(oldBrush);
            return;
        }
        case Drawing::PerSegment:
            usePen(colour);
            painter_.drawLine(s.x1, s.y1, s.x2, s.y2);
            return;
        case Drawing::Batched:
            break;
    }
    // A batch has one colour, so what waits in the old colour is drawn first; otherwise it would
    // come out in the new colour.
    if (batchOpen_ && batchColour_ != colour)
        flush();
    batchOpen_ = true;
    batchColour_ = colour;
    // Differences of clipped coordinates fit in 32 bits (|c| <= 2^29).
    bool neighbours = std::abs(s.x2 - s.x1) <= 1 && std::abs(s.y2 - s.y1) <= 1;
    if (neighbours && pixelsAllowed_) {
        // Connected segments share their joints: the start is usually the
        // previous segment's end.
        if (!hasPixels_ || s.x1 != lastPixelX_ || s.y1 != lastPixelY_)
            addPixel(s.x1, s.y1);
        addPixel(s.x2, s.y2);
        return;
    }
    // A segment wholly beyond one edge of the device draws no pixel.
    if (pixelsAllowed_ && ((s.x1 < 0 && s.x2 < 0) || (s.y1 < 0 && s.y2 < 0) ||
                           (s.x1 >= deviceWidth_ && s.x2 >= deviceWidth_) ||
                           (s.y1 >= deviceHeight_ && s.y2 >= deviceHeight_)))
        return;
    lines_.emplace_back(s.x1, s.y1, s.x2, s.y2);
    if (lines_.size() >= kLineChunk)
        flushLines();
}

void CDCDisplayInterface::addPixel(int32_t x, int32_t y) {
    lastPixelX_ = x;
    lastPixelY_ = y;
    if (!hasPixels_) {
        hasPixels_ = true;
        // An empty range, top below bottom: the first pixel inside the device sets both ends, and
        // if all fall outside, flushPixels visits no row.
        pixelTop_ = deviceHeight_;
        pixelBottom_ = -1;
    }
    // Nothing outside the device is ever drawn.
    if (x < 0 || y < 0 || x >= deviceWidth_ || y >= deviceHeight_)
        return;
    // For x = 70 this is bit 70 & 63 = 6 of word 70 >> 6 = 1 in the row. Setting a bit again
    // changes nothing, so a pixel hit many times is drawn once per batch.
    bitmap_[static_cast<size_t>(y) * wordsPerRow_ + (x >> 6)] |= uint64_t{1} << (x & 63);
    if (y < pixelTop_)
        pixelTop_ = y;
    if (y > pixelBottom_)
        pixelBottom_ = y;
}

// Also runs in the middle of a batch when the list is full; the batch then stays open and its
// pixels go on waiting.
void CDCDisplayInterface::flushLines() {
    if (lines_.empty())
        return;
    usePen(batchColour_);
    painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
    lines_.clear();
}

void CDCDisplayInterface::flushPixels() {
    if (!hasPixels_)
        return;
    usePen(batchColour_);
    // Row order lets the painter fill many pixels per call; the bitmap is
    // cleared on the way.
    for (int32_t y = pixelTop_; y <= pixelBottom_; ++y) {
        uint64_t* row = bitmap_.data() + static_cast<size_t>(y) * wordsPerRow_;
        for (int32_t w = 0; w < wordsPerRow_; ++w) {
            uint64_t bits = row[w];
            if (bits == 0)
                continue;
            row[w] = 0;
            while (bits != 0) {
                int bit = std::countr_zero(bits);
                // Clears the lowest set bit, 0b1100 to 0b1000, so the loop runs once per pixel and
                // not 64 times.
                bits &= bits - 1;
                points_.emplace_back(w * 64 + bit, y);
            }
            if (points_.size() >= kPointChunk) {
                painter_.drawPoints(points_.data(), static_cast<int>(points_.size()));
                points_.clear();
            }
        }
    }
    if (!points_.empty()) {
        painter_.drawPoints(points_.data(), static_cast<int>(points_.size()));
        points_.clear();
    }
    hasPixels_ = false;
}

void CDCDisplayInterface::flush() {
    flushLines();
    flushPixels();
    batchOpen_ = false;
}

void CDCDisplayInterface::finish() {
    flush();
}

void PainterSurface::fillRect(const Rect& rect, COLORREF colour) {
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Computed wide: the difference of two extreme coordinates overflows 32 bits.
    auto extent = [](int32_t from, int32_t to) {
        // From -2000000000 to 2000000000 is 4000000000, which is cut to 2147483647.
        return static_cast<int>(std::min<int64_t>(int64_t{to} - from, INT32_MAX));
    };
    painter_.fillRect(
        QRect(rect.left, rect.top, extent(rect.left, rect.right), extent(rect.top, rect.bottom)),
        toQColor(colour));
}

// The display draws on this surface's painter by reference, so the painter has to outlive it.
RefCounterHolder<WindowDisplayInterface> PainterSurface::createDisplayInterface(
    int mode, const ViewTransform& view, const Rect& clientRect) {
    return RefCounterHolder<WindowDisplayInterface>(
        new CDCDisplayInterface(painter_, mode, view, clientRect, drawing_));
}
