#include "filters/filter_parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filters/clip_start.h"
#include "filters/save_gps_segment.h"
#include "filters/subdivide.h"

namespace {

using Type = ParameterDeclaration::Type;

// The range checks decide as the dialogs' validation does: whole numbers
// against the range cut to int32_t (or uint32_t, no negative), floats
// compared as floats, nothing that is not finite.
TEST(ParameterDeclaration, AcceptsWhatTheDialogAccepts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Type type;
        double min, max, value;
        bool accepted;
    } cases[] = {
        {Type::Int, 0, 99999, 0, true},
        {Type::Int, 0, 99999, 99999, true},
        {Type::Int, 0, 99999, -1, false},
        {Type::Int, 0, 99999, 100000, false},
        {Type::Unsigned, 1, 30000, 1, true},
        {Type::Unsigned, 1, 30000, 0, false},
        {Type::Unsigned, 0, 300000, -1, false},
        {Type::Float, 0.01, 100000, 0.01f, true},  // the float nearest 0.01 is inside
        {Type::Float, 0.01, 100000, 0.0099999, false},
        {Type::Float, 0, 999999.875, 999999.875, true},
        {Type::Float, 0, 999999.875, 1000000, false},
        {Type::Float, 0, 100000, nan, false},
        {Type::Float, 0, 1e38, inf, false},
        {Type::Float, -1, 1, -0.0, true},
        {Type::Text, 0, 0, 5, true},
        {Type::Check, 0, 0, 7, true},
    };
    for (const Case& c : cases) {
        ParameterDeclaration declaration{1000, c.type, c.min, c.max};
        EXPECT_EQ(declaration.accepts(c.value), c.accepted)
            << int(c.type) << " [" << c.min << ", " << c.max << "] " << c.value;
    }
}

struct Plain {
    int32_t count = 0;
    float size = 0.0f;
    std::string name;
    bool flag = false;
};

// A declaration that would archive or exchange the wrong bytes is refused
// when the list is made, not when a project is read.
TEST(ParameterList, RefusesADeclarationThatDoesNotFit) {
    using List = ParameterList<Plain>;
    EXPECT_THROW((List{{{1, Type::Float, 0, 1}, &Plain::count, 0}}), std::logic_error);
    EXPECT_THROW((List{{{1, Type::Int, 0, 1}, &Plain::size, 0}}), std::logic_error);
    EXPECT_THROW((List{{{1, Type::Text, 0, 0}, &Plain::flag, 0}}), std::logic_error);
    EXPECT_THROW(
        (List{{{1, Type::Int, 0, 1}, &Plain::count, 0}, {{2, Type::Float, 0, 1}, &Plain::size, 0}}),
        std::logic_error);  // two parameters in one archive place
    EXPECT_THROW((List{{{1, Type::Int, 0, 1}, &Plain::count, 1}}), std::logic_error);
    List fits{{{1, Type::Int, 0, 1}, &Plain::count, 3},
              {{2, Type::Float, 0, 1}, &Plain::size, 2},
              {{3, Type::Text, 0, 0}, &Plain::name, 1},
              {{4, Type::Check, 0, 0}, &Plain::flag, 0},
              {{5, Type::Check, 0, 0}, &Plain::count, 4}};
    ASSERT_EQ(fits.declarations().size(), 5u);
    EXPECT_EQ(fits.declarations()[2].controlId, 3);
}

// Values a project may hold but no dialog produces: every number outside its
// range is found, in row order, with its value; texts and checks never are.
TEST(ParameterList, FindsTheNumbersNoDialogCouldProduce) {
    ConfClipStartFilter clip;
    EXPECT_TRUE(clip.parametersOutOfRange().empty());  // the defaults fit
    clip.skipCount = -3;
    clip.maxDistance = std::numeric_limits<float>::quiet_NaN();
    clip.initialLength = 99999;  // the largest the dialog takes
    std::vector<OutOfRangeParameter> found = clip.parametersOutOfRange();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].declaration.controlId, ConfClipStartFilter::SkipCountControl);
    EXPECT_EQ(found[0].value, -3.0);
    EXPECT_EQ(found[1].declaration.controlId, ConfClipStartFilter::MaxDistanceControl);
    EXPECT_TRUE(std::isnan(found[1].value));

    ConfSubdivideFilter subdivide(6e-6f);
    found = subdivide.parametersOutOfRange();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].value, double(6e-6f));

    ConfSaveGPSSegmentFilter save("", false);
    EXPECT_TRUE(save.parametersOutOfRange().empty());
}

}  // namespace
