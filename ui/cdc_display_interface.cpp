/*
 * Turns line segments into QPainter calls. In batched mode drawPixelSegment puts each segment into
 * one of two stores, a bitmap for steps between neighbouring pixels and a list for longer lines,
 * and both are drawn with the batch's one colour and width when flush() runs. The destructor does
 * not flush, so finish() has to be called after the last segment. PainterSurface fills the
 * background and then creates the display interface; it sets transform and clip first, because the
 * constructor reads the painter's transform to decide whether the bitmap can be used.
 */
#include "ui/cdc_display_interface.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPen>
#include <QRect>
#include <QTransform>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
// Lines are handed to the painter in chunks of this many, which bounds the
// memory of one batch.
constexpr size_t kLineChunk = 4096;
// Tested only after a whole 64-bit word has been unpacked, so one call can carry up to 4095 + 64 =
// 4159 points.
constexpr size_t kPointChunk = 4096;

QPen linePen(COLORREF colour, int width) {
    QPen pen(toQColor(colour));
    pen.setStyle(Qt::SolidLine);
    if (width <= 1) {
        pen.setWidth(0);  // cosmetic: one pixel whatever the transform
        pen.setCapStyle(Qt::SquareCap);
    } else {
        pen.setWidth(width);
        // A cosmetic pen is not scaled by the painter's transform, such as the 1/r that
        // createDisplayInterface sets.
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

// The tolerance absorbs rounding left by matrix products: 3.0000000001 counts as whole, 3.5 does
// not.
bool isWhole(double v) {
    return std::abs(v - std::round(v)) < 1e-9;
}
}  // namespace

// Each early return leaves pixelsAllowed_ false; neighbouring-pixel segments then go to the line
// list like all others, and no bitmap is allocated.
CDCDisplayInterface::CDCDisplayInterface(QPainter& painter, int mode, const ViewTransform& view,
                                         const Rect& clientRect, Drawing drawing, double pixelRatio,
                                         const Rect* clip)
    : WindowDisplayInterface(mode, view, clientRect), painter_(painter), drawing_(drawing) {
    // `this->` is needed because the parameter hides the member. Zero, negative and NaN ratios all
    // become 1.
    this->pixelRatio = pixelRatio > 0.0 ? pixelRatio : 1.0;
    // A ratio of 1.25 gives 1 pixel, 1.5 gives 2; the lower limit keeps ratios below one half from
    // giving 0.
    trackWidth_ = std::max(1, static_cast<int>(std::lround(this->pixelRatio)));
    painter_.setRenderHint(QPainter::Antialiasing, false);
    QPaintDevice* device = painter_.device();
    if (drawing_ != Drawing::Batched || device == nullptr || device->width() <= 0 ||
        device->height() <= 0)
        return;
    // A neighbouring-pixel segment covers just its two end pixels only when
    // coordinates are device pixels, moved by whole pixels at most.
    double ratio = device->devicePixelRatio();
    QTransform toDevice = painter_.combinedTransform() * QTransform::fromScale(ratio, ratio);
    if (toDevice.type() > QTransform::TxTranslate || !isWhole(toDevice.dx()) ||
        !isWhole(toDevice.dy()))
        return;
    int64_t dx = std::llround(toDevice.dx());
    int64_t dy = std::llround(toDevice.dy());
    // The bounds are in painter coordinates, right and bottom exclusive. With ratio 1, a shift of
    // 40 and a device 800 wide, they run from -40 to 760.
    int64_t left = -dx;
    int64_t top = -dy;
    int64_t right = std::llround(device->width() * ratio) - dx;
    int64_t bottom = std::llround(device->height() * ratio) - dy;
    if (clip != nullptr) {
        left = std::max<int64_t>(left, clip->left);
        top = std::max<int64_t>(top, clip->top);
        right = std::min<int64_t>(right, clip->right);
        bottom = std::min<int64_t>(bottom, clip->bottom);
    }
    // Halving the limits keeps the subtractions below within 32 bits: at worst 1073741823 +
    // 1073741824 = 2147483647.
    if (right <= left || bottom <= top || left < INT32_MIN / 2 || right > INT32_MAX / 2 ||
        top < INT32_MIN / 2 || bottom > INT32_MAX / 2)
        return;
    pixelsAllowed_ = true;
    boundsLeft_ = static_cast<int32_t>(left);
    boundsTop_ = static_cast<int32_t>(top);
    deviceWidth_ = static_cast<int32_t>(right - left);
    deviceHeight_ = static_cast<int32_t>(bottom - top);
    // Rounded up to whole words: a width of 64 takes one word, 65 takes two.
    wordsPerRow_ = (deviceWidth_ + 63) / 64;
    bitmap_.assign(static_cast<size_t>(wordsPerRow_) * static_cast<size_t>(deviceHeight_), 0);
}

int CDCDisplayInterface::widthOfLine() const {
    return thin ? 1 : trackWidth_;
}

CDCDisplayInterface::~CDCDisplayInterface() = default;

// Skips setPen when the pen is already right, which holds only while nobody else changes the
// painter's pen. penSet_ is needed because the initial colour 0 and width 1 would otherwise pass
// for a pen already set.
void CDCDisplayInterface::usePen(COLORREF colour, int width) {
    if (penSet_ && penColour_ == colour && penWidth_ == width)
        return;
    painter_.setPen(linePen(colour, width));
    penSet_ = true;
    penColour_ = colour;
    penWidth_ = width;
}

void CDCDisplayInterface::drawPixelSegment(const PixelSegment& s, COLORREF colour) {
    const int width = widthOfLine();
    switch (drawing_) {
        case Drawing::PenPerSegment: {
            QPen oldPen = painter_.pen();
            QBrush oldBrush = painter_.brush();
            painter_.setPen(linePen(colour, width));
            painter_.setBrush(QBrush(toQColor(colour)));
            painter_.drawLine(s.x1, s.y1, s.x2, s.y2);
            painter_.setPen(oldPen);
            painter_.setBrush(oldBrush);
            return;
        }
        case Drawing::PerSegment:
            usePen(colour, width);
            painter_.drawLine(s.x1, s.y1, s.x2, s.y2);
            return;
        case Drawing::Batched:
            break;
    }
    // The stores carry no colour of their own, so they must be drawn before batchColour_ and
    // batchWidth_ are overwritten.
    if (batchOpen_ && (batchColour_ != colour || batchWidth_ != width))
        flush();
    batchOpen_ = true;
    batchColour_ = colour;
    batchWidth_ = width;
    // Differences of clipped coordinates fit in 32 bits (|c| <= 2^29).
    bool neighbours = std::abs(s.x2 - s.x1) <= 1 && std::abs(s.y2 - s.y1) <= 1;
    if (neighbours && pixelsAllowed_ && width == 1) {
        // Connected segments share their joints: the start is usually the
        // previous segment's end.
        if (!hasPixels_ || s.x1 != lastPixelX_ || s.y1 != lastPixelY_)
            addPixel(s.x1, s.y1);
        // (5,5)-(6,5) followed by (6,5)-(6,6) adds three pixels, not four.
        addPixel(s.x2, s.y2);
        return;
    }
    // A segment wholly beyond one edge of what can be drawn draws no pixel
    // (a wide line reaches a little further).
    const int64_t reach = width;
    const int64_t x1 = int64_t{s.x1} - boundsLeft_, x2 = int64_t{s.x2} - boundsLeft_;
    const int64_t y1 = int64_t{s.y1} - boundsTop_, y2 = int64_t{s.y2} - boundsTop_;
    // Without pixelsAllowed_ the bounds are still zero and say nothing about the device, so no
    // segment is dropped. With a width of 100 and a reach of 1, a segment is dropped when both
    // ends have x >= 101 or both have x < -1.
    if (pixelsAllowed_ && ((x1 < -reach && x2 < -reach) || (y1 < -reach && y2 < -reach) ||
                           (x1 >= deviceWidth_ + reach && x2 >= deviceWidth_ + reach) ||
                           (y1 >= deviceHeight_ + reach && y2 >= deviceHeight_ + reach)))
        return;
    lines_.emplace_back(s.x1, s.y1, s.x2, s.y2);
    if (lines_.size() >= kLineChunk)
        flushLines();
}

// The last position is stored before the bounds test, so a chain of segments keeps its joints
// while it runs outside the bitmap.
void CDCDisplayInterface::addPixel(int32_t x, int32_t y) {
    lastPixelX_ = x;
    lastPixelY_ = y;
    if (!hasPixels_) {
        hasPixels_ = true;
        // An empty row range: if every pixel of the batch falls outside, the loop in flushPixels
        // runs zero times.
        pixelTop_ = deviceHeight_;
        pixelBottom_ = -1;
    }
    // Nothing outside the device (or the clip) is ever drawn.
    x -= boundsLeft_;
    y -= boundsTop_;
    if (x < 0 || y < 0 || x >= deviceWidth_ || y >= deviceHeight_)
        return;
    // The upper bits of x choose the word and the lower six the bit: x = 130 is bit 2 of word 2.
    bitmap_[static_cast<size_t>(y) * wordsPerRow_ + (x >> 6)] |= uint64_t{1} << (x & 63);
    if (y < pixelTop_)
        pixelTop_ = y;
    if (y > pixelBottom_)
        pixelBottom_ = y;
}

// Also called in mid-batch when the list is full, so it leaves the batch open and the pixels
// untouched.
void CDCDisplayInterface::flushLines() {
    if (lines_.empty())
        return;
    usePen(batchColour_, batchWidth_);
    painter_.drawLines(lines_.data(), static_cast<int>(lines_.size()));
    lines_.clear();
}

void CDCDisplayInterface::flushPixels() {
    if (!hasPixels_)
        return;
    usePen(batchColour_, batchWidth_);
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
                // Clears the lowest set bit, so the loop runs once per pixel: 1100 becomes 1000,
                // then 0.
                bits &= bits - 1;
                points_.emplace_back(boundsLeft_ + w * 64 + bit, boundsTop_ + y);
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
    // Also forgets the last joint, so the next batch sets the start pixel of its first segment
    // itself.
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

void PainterSurface::place(QPoint origin, double pixelRatio) {
    placed_ = true;
    origin_ = origin;
    pixelRatio_ = pixelRatio > 0.0 ? pixelRatio : 1.0;
}

void PainterSurface::fillRect(const Rect& rect, COLORREF colour) {
    // Replaces the 1/r scale that an earlier createDisplayInterface left, since the rectangle is
    // in unscaled painter pixels.
    if (placed_)
        painter_.setTransform(QTransform::fromTranslate(origin_.x(), origin_.y()));
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    // Computed wide: the difference of two extreme coordinates overflows 32 bits.
    auto extent = [](int32_t from, int32_t to) {
        // From -2147483648 to 2147483647 the difference is 4294967295, which is capped at
        // 2147483647.
        return static_cast<int>(std::min<int64_t>(int64_t{to} - from, INT32_MAX));
    };
    painter_.fillRect(
        QRect(rect.left, rect.top, extent(rect.left, rect.right), extent(rect.top, rect.bottom)),
        toQColor(colour));
    if (background_) {
        // Keeps pen, transform or clip changes made by the callback away from the drawing that
        // follows.
        painter_.save();
        background_(painter_);
        painter_.restore();
    }
}

RefCounterHolder<WindowDisplayInterface> PainterSurface::createDisplayInterface(
    int mode, const ViewTransform& view, const Rect& clientRect) {
    if (!placed_)
        return RefCounterHolder<WindowDisplayInterface>(
            new CDCDisplayInterface(painter_, mode, view, clientRect, drawing_));
    // The view in device pixels: every window position scaled by the ratio.
    const double r = pixelRatio_;
    // With r = 2 a client rectangle of 0..300 becomes 0..600, and the transform's factor of 1/2
    // brings it back to 300 painter pixels.
    ViewTransform fine = view;
    fine.scaleX *= r;
    fine.scaleY *= r;
    auto scaled = [r](int32_t v) { return static_cast<int32_t>(std::lround(v * r)); };
    Rect rect{scaled(clientRect.left), scaled(clientRect.top), scaled(clientRect.right),
              scaled(clientRect.bottom)};
    // The clip is given in the scaled coordinates, so the transform has to be set before it.
    painter_.setTransform(QTransform(1.0 / r, 0.0, 0.0, 1.0 / r, origin_.x(), origin_.y()));
    painter_.setClipRect(QRectF(rect.left, rect.top, rect.width(), rect.height()));
    // The constructor reads the clip only while it runs, so the address of a local is enough. The
    // painter is kept by reference and must outlive the result.
    return RefCounterHolder<WindowDisplayInterface>(
        new CDCDisplayInterface(painter_, mode, fine, rect, drawing_, r, &rect));
}
