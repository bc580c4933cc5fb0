// Tick steps, tick labels and the scale bar of the view, and the palette of
// new tracks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "app/axis_ticks.h"
#include "app/track_palette.h"
#include "app/view_transform.h"

namespace {

TEST(AxisTicks, NiceStepIsOneTwoOrFiveTimesAPowerOfTen) {
    const std::pair<double, double> rows[] = {
        {0.3, 0.5},  {1.0, 1.0},    {1.01, 2.0},    {2.0, 2.0},   {2.2, 5.0},     {4.9, 5.0},
        {5.1, 10.0}, {73.0, 100.0}, {0.003, 0.005}, {1.9e6, 2e6}, {0.1 * 3, 0.5},
    };
    for (auto [minStep, expected] : rows) {
        SCOPED_TRACE(minStep);
        EXPECT_NEAR(niceStep(minStep), expected, expected * 1e-12);
    }
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(niceStep(bad), 0.0);
}

TEST(AxisTicks, TicksAreReadableAndInsideTheRange) {
    struct Row {
        AxisQuantity quantity;
        double lo, hi, pixels;
        double step;
        AxisUnit unit;
        std::vector<std::string> labels;  // first, second and last
    };
    const Row rows[] = {
        // 600 m over 600 px, ticks at least 60 px apart: every 100 m, in km.
        {AxisQuantity::East,
         512030.0,
         512630.0,
         600,
         100.0,
         AxisUnit::Kilometre,
         {"512.1", "512.2", "512.6"}},
        // Grid positions in kilometres from 10 m steps on.
        {AxisQuantity::North,
         5394750.0,
         5395550.0,
         960,
         50.0,
         AxisUnit::Kilometre,
         {"5394.75", "5394.80", "5395.55"}},
        // A few metres: metres with decimals.
        {AxisQuantity::North, 5.25, 7.0, 240, 0.5, AxisUnit::Metre, {"5.5", "6.0", "7.0"}},
        // Altitude stays in metres at any step.
        {AxisQuantity::Altitude, 0.0, 1200.0, 300, 500.0, AxisUnit::Metre, {"0", "500", "1000"}},
        // A negative range crosses zero without a "-0".
        {AxisQuantity::Distance, -30.0, 30.0, 240, 20.0, AxisUnit::Metre, {"-20", "0", "20"}},
        // Kilometres of distance from 100 m steps on.
        {AxisQuantity::Distance, 0.0, 12000.0, 600, 2000.0, AxisUnit::Kilometre, {"0", "2", "12"}},
        // Fractions of the length have no unit.
        {AxisQuantity::Fraction, 0.0, 1.0, 500, 0.2, AxisUnit::None, {"0.0", "0.2", "1.0"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.lo);
        AxisTicks t = axisTicks(r.quantity, r.lo, r.hi, r.pixels, 60.0);
        EXPECT_NEAR(t.step, r.step, r.step * 1e-9);
        EXPECT_EQ(t.unit, r.unit);
        ASSERT_GE(t.values.size(), 2u);
        EXPECT_GE(t.values.front(), r.lo);
        EXPECT_LE(t.values.back(), r.hi);
        // Ticks are at least the spacing apart on the screen.
        EXPECT_GE(t.step / (r.hi - r.lo) * r.pixels, 60.0 - 1e-9);
        EXPECT_EQ(tickLabel(t, t.values[0]), r.labels[0]);
        EXPECT_EQ(tickLabel(t, t.values[1]), r.labels[1]);
        EXPECT_EQ(tickLabel(t, t.values.back()), r.labels[2]);
    }
}

TEST(AxisTicks, UnusableRangesGiveNoTicks) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double rows[][3] = {
        {5.0, 5.0, 100},  // no extent
        {7.0, 5.0, 100},  // reversed
        {0.0, inf, 100},  // not finite
        {nan, 1.0, 100},  //
        {0.0, 1.0, 0},    // no pixels
        // Zoomed beyond the precision of the coordinate: every label would repeat.
        {5432100.0, 5432100.0 + 1e-9, 1000},
    };
    for (const auto& r : rows) {
        AxisTicks t = axisTicks(AxisQuantity::North, r[0], r[1], r[2], 50.0);
        EXPECT_TRUE(t.values.empty()) << r[0] << " " << r[1];
    }
}

TEST(AxisTicks, ModesNameTheirQuantities) {
    const AxisQuantity rows[kAxisModeCount][2] = {
        {AxisQuantity::East, AxisQuantity::North},
        {AxisQuantity::North, AxisQuantity::Altitude},
        {AxisQuantity::East, AxisQuantity::Altitude},
        {AxisQuantity::Distance, AxisQuantity::North},
        {AxisQuantity::Distance, AxisQuantity::East},
        {AxisQuantity::Distance, AxisQuantity::Altitude},
        {AxisQuantity::Fraction, AxisQuantity::North},
        {AxisQuantity::Fraction, AxisQuantity::East},
        {AxisQuantity::Fraction, AxisQuantity::Altitude},
    };
    for (int mode = 0; mode < kAxisModeCount; ++mode) {
        EXPECT_EQ(axisQuantity(mode, false), rows[mode][0]) << mode;
        EXPECT_EQ(axisQuantity(mode, true), rows[mode][1]) << mode;
    }
}

TEST(ScaleBarTest, TakesTheLongestReadableLengthThatFits) {
    struct Row {
        double pixelsPerMetre, maxPixels;
        double metres;
        const char* label;
    };
    const Row rows[] = {
        {1.0, 150, 100.0, "100 m"},    {0.1, 150, 1000.0, "1 km"}, {0.1, 120, 1000.0, "1 km"},
        {0.01, 150, 10000.0, "10 km"}, {0.5, 150, 200.0, "200 m"}, {0.03, 150, 5000.0, "5 km"},
        {40.0, 150, 2.0, "2 m"},       {400.0, 150, 0.2, "0.2 m"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        ScaleBar bar = scaleBar(r.pixelsPerMetre, r.maxPixels);
        EXPECT_NEAR(bar.metres, r.metres, r.metres * 1e-9);
        EXPECT_LE(bar.pixels, r.maxPixels + 1e-9);
        // Never less than a fifth of the room: the next readable length would not fit.
        EXPECT_GT(bar.pixels, r.maxPixels / 5.0);
        EXPECT_EQ(bar.label, r.label);
    }
    EXPECT_EQ(scaleBar(0.0, 150).metres, 0.0);
    EXPECT_EQ(scaleBar(1.0, 0.0).metres, 0.0);
}

TEST(TrackPalette, NewTracksGetDifferentColoursThatAreNotWhite) {
    const std::vector<COLORREF>& palette = trackPalette();
    ASSERT_GE(palette.size(), 6u);
    std::set<COLORREF> distinct(palette.begin(), palette.end());
    EXPECT_EQ(distinct.size(), palette.size());
    for (COLORREF c : palette) {
        EXPECT_NE(c, kColourWhite);
        EXPECT_NE(c, kMarkColour);
        // Bright enough on black: the brightest channel well above half.
        int brightest = std::max({colourRed(c), colourGreen(c), colourBlue(c)});
        EXPECT_GE(brightest, 0xC0) << std::hex << c;
    }

    std::vector<COLORREF> used;
    for (int i = 0; i < 3; ++i)
        used.push_back(nextTrackColour(used));
    EXPECT_EQ(std::set<COLORREF>(used.begin(), used.end()).size(), 3u);
    // Stored colours of loaded tracks are skipped, white ones do not count.
    EXPECT_EQ(nextTrackColour({kColourWhite, palette[0]}), palette[1]);
    // A colour freed by a deleted track is taken again first.
    EXPECT_EQ(nextTrackColour({palette[1], palette[2]}), palette[0]);
    // With every colour in use the palette goes round by count.
    EXPECT_EQ(nextTrackColour(palette), palette[palette.size() % palette.size()]);
}

}  // namespace
