#pragma once

#include <string>
#include <string_view>

// The value types of GPX and TCX files as text.

// An xsd:decimal: optional sign, digits with at most one '.', no exponent, no
// NaN/INF, no decimal comma; whitespace around it is allowed (as XML Schema
// collapses it). Any number of digits, rounded correctly to the nearest double.
bool parseDecimal(std::string_view text, double& value);

// An xsd:dateTime (ISO 8601 "YYYY-MM-DDThh:mm:ss[.s…][Z|±hh:mm]") as seconds
// since 1970-01-01 UTC with its fraction; an offset is converted to UTC, a
// time without a zone is taken as UTC. Years 1..9999; whitespace around it
// is allowed.
bool parseDateTime(std::string_view text, double& secondsSince1970);

// "YYYY-MM-DDThh:mm:ssZ", with ".mmm" before the Z when the time is not a
// whole second once rounded to milliseconds.
std::string formatDateTime(double secondsSince1970);
