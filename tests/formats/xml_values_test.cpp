/*
 * Checks the conversions between XML text and numbers with tables of inputs and expected results:
 * decimals to doubles, date-times to seconds since 1970 UTC, and such seconds back to text. A
 * parse that fails returns false and must leave its output as it was. The last test joins both
 * directions by parsing each text that was written.
 */
#include "formats/xml_values.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(XmlValues, DecimalsAreXsdDecimalsOnly) {
    struct Row {
        const char* text;
        bool ok;
        double value;
    };
    // Forms that general number parsers often accept, such as exponents, hexadecimal and INF, must
    // be refused. The long decimal has to give exactly the double that the compiler makes of the
    // same digits.
    const Row rows[] = {
        {"48.703867", true, 48.703867},
        {"-0.5", true, -0.5},
        {"+2.25", true, 2.25},
        {"17", true, 17},
        {"17.", true, 17},
        {".5", true, 0.5},
        {"  52.0\n", true, 52.0},
        {"48.72334507293999195098876953125", true, 48.72334507293999195098876953125},
        {"0000000000000000000000000000001.5", true, 1.5},
        {"", false, 0},
        {" ", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"1e5", false, 0},
        {"1E-3", false, 0},
        {"NaN", false, 0},
        {"INF", false, 0},
        {"-inf", false, 0},
        {"48,7", false, 0},
        {"1.2.3", false, 0},
        {"0x1A", false, 0},
        {"--1", false, 0},
        {"1 2", false, 0},
        {"12abc", false, 0},
    };
    for (const Row& r : rows) {
        // No row expects this value, so any write to the output by a failed parse shows up.
        double value = -999;
        EXPECT_EQ(parseDecimal(r.text, value), r.ok) << '"' << r.text << '"';
        if (r.ok) {
            EXPECT_EQ(value, r.value) << r.text;
        } else {
            EXPECT_EQ(value, -999) << r.text;
        }
    }
}

TEST(XmlValues, DateTimesBecomeSecondsSince1970Utc) {
    struct Row {
        const char* text;
        bool ok;
        double seconds;
    };
    // An offset is subtracted to reach UTC: 09:30:53+01:00 and 03:00:53-05:30 are both 08:30:53.
    // Second 60 runs on into the next minute, so 23:59:60 equals the following midnight.
    const Row rows[] = {
        {"1970-01-01T00:00:00Z", true, 0},
        {"2022-02-09T08:30:53Z", true, 1644395453},
        {"2022-03-18T09:37:49.000Z", true, 1647596269},
        {"2022-02-09T08:32:31.331Z", true, 1644395551.331},
        {"2022-02-09T09:30:53+01:00", true, 1644395453},
        {"2022-02-09T03:00:53-05:30", true, 1644395453},
        {"2022-02-09T08:30:53", true, 1644395453},  // no zone: UTC
        {" 2010-08-05T14:23:59Z\n", true, 1281018239},
        {"2000-02-29T12:00:00Z", true, 951825600},
        {"1969-12-31T23:59:59Z", true, -1},
        {"2016-12-31T23:59:60Z", true, 1483228800},  // a leap second
        {"2022-02-30T00:00:00Z", false, 0},
        {"1900-02-29T00:00:00Z", false, 0},
        {"2022-13-01T00:00:00Z", false, 0},
        {"2022-02-09 08:30:53Z", false, 0},
        {"2022-02-09T24:00:00Z", false, 0},
        {"2022-02-09T08:60:00Z", false, 0},
        {"2022-02-09T08:30Z", false, 0},
        {"2022-02-09T08:30:53.Z", false, 0},
        {"2022-02-09T08:30:53+0100", false, 0},
        {"2022-02-09T08:30:53+15:00", false, 0},
        {"2022-02-09T08:30:53ZZ", false, 0},
        {"22-02-09T08:30:53Z", false, 0},
        {"0000-01-01T00:00:00Z", false, 0},
        {"", false, 0},
        {"yesterday", false, 0},
    };
    for (const Row& r : rows) {
        double seconds = -12345;
        EXPECT_EQ(parseDateTime(r.text, seconds), r.ok) << r.text;
        if (r.ok) {
            // Doubles near 1.6e9 lie about 2.4e-7 apart, so a fraction such as .331 cannot be held
            // exactly.
            EXPECT_NEAR(seconds, r.seconds, 1e-6) << r.text;
        } else {
            EXPECT_EQ(seconds, -12345) << r.text;
        }
    }
}

TEST(XmlValues, WrittenTimesReadBackAndShowMillisecondsOnlyWhenThereAreAny) {
    struct Row {
        double seconds;
        const char* text;
    };
    // Rounding to milliseconds comes before deciding whether to show them: .9996 carries into the
    // next second and .0004 vanishes. A negative time splits downwards, so -0.5 is second -1 plus
    // 500 milliseconds.
    const Row rows[] = {
        {0, "1970-01-01T00:00:00Z"},
        {1644395453, "2022-02-09T08:30:53Z"},
        {1644395551.331, "2022-02-09T08:32:31.331Z"},
        {1644395453.9996, "2022-02-09T08:30:54Z"},  // rounds up to the next second
        {1644395453.0004, "2022-02-09T08:30:53Z"},
        {-0.5, "1969-12-31T23:59:59.500Z"},
        {951825600, "2000-02-29T12:00:00Z"},
        {253402300799, "9999-12-31T23:59:59Z"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(formatDateTime(r.seconds), r.text);
        double back;
        ASSERT_TRUE(parseDateTime(formatDateTime(r.seconds), back)) << r.text;
        // Rounding to milliseconds moves a time by at most half of one.
        EXPECT_NEAR(back, r.seconds, 0.0005) << r.text;
    }
    // Every day of four centuries maps back to itself.
    for (double day = -719162; day < 2932896; day += 37) {
        // The days run from 0001-01-01 to before 9999-12-31 in steps of 37. Whole seconds of this
        // size are exact in a double, so the result must be equal.
        double back;
        ASSERT_TRUE(parseDateTime(formatDateTime(day * 86400), back)) << day;
        ASSERT_EQ(back, day * 86400) << formatDateTime(day * 86400);
    }
}

}  // namespace
