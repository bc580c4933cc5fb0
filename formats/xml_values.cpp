/*
 * Converts decimals and timestamps between XML text and doubles without going through the locale
 * or the system's time zone. parseDateTime walks the text with one position that the small readers
 * move forward, checks the ranges, then turns the date into a day count and adds the time of day.
 * formatDateTime goes the other way, splitting a rounded millisecond count into days and a
 * remainder. Both directions share the same calendar arithmetic, in which years start in March.
 * The parsers write their result only on success, so a caller's value survives a failed parse.
 */
#include "formats/xml_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly `count` digits at `pos`.
bool readDigits(std::string_view text, size_t& pos, size_t count, int& value) {
    // Checked before any character is read; on failure pos stays put, though value may already
    // hold part of a number.
    if (pos + count > text.size())
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (!isDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month must be 1..12, since it indexes the table; the caller checks it first.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
    // January and February count as months of the year before, which puts the leap day at the very
    // end of a year.
    year -= month <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down: -1 gives
    // era -1, not 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // Months run from March = 0 to February = 11, and (153 * m + 2) / 5 gives the days before
    // month m. For 1970-01-01 that is m = 10 and day 306 of year 1969, which leads to 4 * 146097 +
    // 135080 - 719468 = 0.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// Inverse of daysFromCivil, with the same 400-year eras of 146097 days and years from March.
void civilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Taking out the leap days first makes every year 365 days long. The last term keeps the final
    // day of an era in year 399 instead of 400.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February get back the year that counting from March took away.
    year = static_cast<int>(static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2));
}

// "Z", "+hh:mm" or "-hh:mm" at the end; no zone is UTC.
bool readZone(std::string_view text, size_t& pos, int& offsetMinutes) {
    offsetMinutes = 0;
    if (pos == text.size())
        return true;
    if (text[pos] == 'Z') {
        ++pos;
        return true;
    }
    if (text[pos] != '+' && text[pos] != '-')
        return false;
    int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int hours, minutes;
    if (!readDigits(text, pos, 2, hours) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, minutes))
        return false;
    // Offsets reach 14:00 at most, so "+14:00" passes and "+14:01" does not.
    if (hours > 14 || minutes > 59 || (hours == 14 && minutes != 0))
        return false;
    offsetMinutes = sign * (hours * 60 + minutes);
    return true;
}

}  // namespace

bool parseDecimal(std::string_view text, double& value) {
    text = trimmed(text);
    size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // from_chars rejects a leading '+', so the sign is handled here; a second sign then fails the
    // digit check below.
    std::string_view number = text.substr(pos);
    size_t digits = 0, dots = 0;
    // from_chars would also take "inf" and "nan", so the characters are checked beforehand.
    for (char c : number) {
        if (isDigit(c))
            ++digits;
        else if (c == '.')
            ++dots;
        else
            return false;
    }
    // "5." and ".5" pass; "." alone and empty text do not.
    if (digits == 0 || dots > 1)
        return false;
    double parsed;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed,
                                        std::chars_format::fixed);
    // A number outside the range of double fails here too.
    if (error != std::errc() || end != number.data() + number.size())
        return false;
    value = negative ? -parsed : parsed;
    return true;
}

bool parseDateTime(std::string_view text, double& secondsSince1970) {
    text = trimmed(text);
    size_t pos = 0;
    int year, month, day, hour, minute, second;
    // Four-digit years: a GPS fix before year 1 or after 9999 is a damaged file.
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, month) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, day) || !expect(text, pos, 'T') ||
        !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, minute) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, second))
        return false;
    // The month is tested before daysInMonth uses it. Second 60 is let through for leap seconds
    // and comes out as the first second of the next minute.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 60)
        return false;
    double fraction = 0.0;
    if (pos < text.size() && text[pos] == '.') {
        size_t start = pos++;
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
        if (pos == start + 1)
            return false;
        // The slice starts with the dot, so ".25" becomes "0.25" before it is converted.
        std::string digits = "0" + std::string(text.substr(start, pos - start));
        std::from_chars(digits.data(), digits.data() + digits.size(), fraction,
                        std::chars_format::fixed);
    }
    int offsetMinutes;
    // Anything left after the zone makes the whole text invalid.
    if (!readZone(text, pos, offsetMinutes) || pos != text.size())
        return false;
    int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Local time is ahead of UTC for a positive offset, so it is subtracted: 12:00+02:00 becomes
    // 10:00.
    int64_t whole = days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
    secondsSince1970 = static_cast<double>(whole) + fraction;
    return true;
}

std::string formatDateTime(double secondsSince1970) {
    // Rounding comes before the split so that it carries: 59.9996 becomes 60000 ms and prints as
    // 00:01:00, never as second 60.
    const int64_t totalMs = static_cast<int64_t>(std::llround(secondsSince1970 * 1000.0));
    int64_t ms = totalMs % 1000, seconds = totalMs / 1000;
    // The remainder takes the sign of the dividend, so times before 1970 borrow a second: -0.5
    // gives -500 ms, then 500 ms of second -1, printed as 1969-12-31T23:59:59.500Z.
    if (ms < 0) {
        ms += 1000;
        seconds -= 1;
    }
    int64_t days = seconds / 86400, ofDay = seconds % 86400;
    // The same borrow for days: second -1 is second 86399 of day -1.
    if (ofDay < 0) {
        ofDay += 86400;
        days -= 1;
    }
    int year, month, day;
    civilFromDays(days, year, month, day);
    char text[48];
    int hour = static_cast<int>(ofDay / 3600), minute = static_cast<int>(ofDay / 60 % 60),
        second = static_cast<int>(ofDay % 60);
    if (ms == 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, day, hour,
                      minute, second);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day,
                      hour, minute, second, static_cast<int>(ms));
    return text;
}
