#include "converter/gps_file.h"

#include <GeographicLib/TransverseMercator.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>

#include "converter/data_parser.h"
#include "converter/line_reader.h"

const char* const kModePattern = "M +{[DMUT]+}[^DMUT]*";
const char* const kLogStartPattern = "N +New +Track +Log +Start +- {[^,]*},?*";
const char* const kSegmentStartPattern = "N +New +Track +Segment +Start?*";
const char* const kDmmPointPattern =
    "T +{[NS]}{[0123456789]+} +{[0123456789.]+} +{[EW]}{[0123456789]+} +{[0123456789.]+} "
    "+{[^;]+}; +{[0123456789.]+}; +{[e0123456789.]+};?*";
const char* const kUtmPointPattern =
    "T +{[0123456789]+}{[U]} +{[0123456789.]+} +{[0123456789.]+} +{[^;]+}; "
    "+{[0123456789.]+}; +{[e0123456789.]+};?*";

// ---------------------------------------------------------------- projection

void standardUtmZone(double latitude, double longitude, int& zone, bool& north) {
    // The UTM zone even near the poles, where the standard rules would pick UPS.
    zone = GeographicLib::UTMUPS::StandardZone(latitude, longitude, GeographicLib::UTMUPS::UTM);
    north = latitude >= 0;
}

void projectToUtm(double latitude, double longitude, int zone, bool north, double& easting,
                  double& northing) {
    // The same steps as GeographicLib's UTM conversion, but with the zone and
    // hemisphere held fixed, so that every point of a file shares one grid.
    double x = 0, y = 0;
    double centralMeridian = 6.0 * zone - 183.0;
    GeographicLib::TransverseMercator::UTM().Forward(centralMeridian, latitude, longitude, x, y);
    easting = x + 500000.0;
    northing = y + (north ? 0.0 : 10000000.0);
}

// ---------------------------------------------------------------- archiving

void GPSFile::serialize(ExtendedArchive& archive, int version) {
    GPSFileObject::serialize(archive, version);
    archive.serializeInt(coordinateMode);
    serializeString(archive, filePath);
    serializeChildren(archive, trackLogs);
}

// ---------------------------------------------------------------- reading

namespace {

// A number as atof reads it. The captured fields hold only digits and dots.
// Up to 15 significant digits and 22 decimals, the digits as an integer and
// one division by an exact power of ten give the correctly rounded value, the
// same as atof's; anything else (an empty field, a lone dot, a second dot,
// long or huge values) goes the general way.
double readNumber(std::string_view text) {
    static const double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (!text.empty() && text.size() <= 16) {
        const char* p = text.data();
        const char* end = p + text.size();
        uint64_t mantissa = 0;
        while (p < end && static_cast<unsigned>(*p - '0') < 10)
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
        size_t digits = static_cast<size_t>(p - text.data());
        size_t decimals = 0;
        if (p < end && *p == '.') {
            const char* fraction = ++p;
            while (p < end && static_cast<unsigned>(*p - '0') < 10)
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p++ - '0');
            decimals = static_cast<size_t>(p - fraction);
            digits += decimals;
        }
        if (p == end && digits > 0 && digits <= 15) {
            double value = static_cast<double>(mantissa);
            return decimals > 0 ? value / kPowersOfTen[decimals] : value;
        }
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc())
        return value;
    std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

std::string_view capture(const ParserCaptures& captures, int index) {
    // lower_bound, not find: only it is sure to give the first of equal keys.
    auto it = captures.lower_bound(index);
    if (it == captures.end() || it->first != index)
        return {};
    return it->second;
}

}  // namespace

int32_t GPSFile::read(const std::string& path) {
    trackLogs.clear();
    errorLine = 0;
    errorText.clear();
    FILE* stream = std::fopen(path.c_str(), "rt");
    if (stream == nullptr) {
        errorText = "cannot open the file";
        return ReadOpenFailed;
    }
    int32_t result = read(stream, path);
    std::fclose(stream);
    return result;
}

int32_t GPSFile::read(FILE* stream, const std::string& path) {
    trackLogs.clear();
    errorLine = 0;
    errorText.clear();
    // The grid belongs to the file being read, not to an earlier one.
    utmZone = 0;
    utmNorth = true;
    int64_t lineNumber = 1;
    auto syntaxError = [&](const char* what) {
        errorLine = lineNumber;
        errorText = what;
        return ReadSyntaxError;
    };

    try {
        DataParser modeParser(kModePattern);
        DataParser logStartParser(kLogStartPattern);
        DataParser segmentStartParser(kSegmentStartPattern);
        DataParser dmmParser(kDmmPointPattern);
        DataParser utmParser(kUtmPointPattern);
        modeParser.addRef();  // local objects: no holder may delete them
        logStartParser.addRef();
        segmentStartParser.addRef();
        dmmParser.addRef();
        utmParser.addRef();

        // The captures of one line live in an arena that is reset for every
        // line. The multimap itself is made anew in the arena for each line
        // and dropped with it: it holds nothing but arena memory, so there is
        // nothing to destroy node by node.
        alignas(std::max_align_t) std::byte arenaBytes[16384];
        std::pmr::monotonic_buffer_resource arena(arenaBytes, sizeof arenaBytes);
        alignas(ParserCaptures) std::byte capturesSlot[sizeof(ParserCaptures)];

        RefCounterHolder<TrackLog> currentLog;
        RefCounterHolder<TrackLogSegment> currentSegment;
        LineReader lines(stream);
        size_t length = 0;
        while (const char* line = lines.next(length)) {
            bool endsLine = length > 0 && line[length - 1] == '\n';
            arena.release();
            ParserCaptures& captures = *new (capturesSlot) ParserCaptures(&arena);
            switch (line[0]) {
                case 'M': {
                    if (!modeParser.matchCaptures(line, captures))
                        return syntaxError("mode line does not match its pattern");
                    std::string_view mode = capture(captures, 0);
                    if (mode == "DMM")
                        coordinateMode = ModeDmm;
                    else if (mode == "UTM")
                        coordinateMode = ModeUtm;
                    else
                        return syntaxError("unknown coordinate mode");
                    break;
                }
                case 'N': {
                    bool logStart = false;
                    if (!segmentStartParser.matchCaptures(line, captures)) {
                        if (!logStartParser.matchCaptures(line, captures))
                            return syntaxError("track log or segment start does not match");
                        logStart = true;
                    }
                    if (currentSegment && currentLog) {
                        currentSegment->parent = currentLog.get();
                        currentLog->segments.push_back(currentSegment);
                    }
                    currentSegment = new TrackLogSegment;
                    if (logStart) {
                        if (currentLog) {
                            currentLog->parent = this;
                            trackLogs.push_back(currentLog);
                        }
                        currentLog = new TrackLog;
                        currentLog->name = std::string(capture(captures, 0));
                    }
                    break;
                }
                case 'T': {
                    GPSPoint point;
                    if (coordinateMode == ModeDmm) {
                        if (!dmmParser.matchCaptures(line, captures))
                            return syntaxError("DMM point does not match its pattern");
                        double longitude = readNumber(capture(captures, 4)) +
                                           readNumber(capture(captures, 5)) * 0.016666666666666666;
                        std::string_view ew = capture(captures, 3);
                        if (!ew.empty() && ew[0] == 'W')
                            longitude = -longitude;
                        else if (ew.empty() || ew[0] != 'E')
                            return syntaxError("unknown hemisphere letter");
                        double latitude = readNumber(capture(captures, 1)) +
                                          readNumber(capture(captures, 2)) * 0.016666666666666666;
                        std::string_view ns = capture(captures, 0);
                        if (!ns.empty() && ns[0] == 'S')
                            latitude = -latitude;
                        else if (ns.empty() || ns[0] != 'N')
                            return syntaxError("unknown hemisphere letter");
                        double altitude = readNumber(capture(captures, 7));
                        // Only points that reach a segment file count; the grid
                        // is the one of the first of them.
                        if (!currentSegment || !currentLog)
                            break;
                        // A position off the globe cannot be projected.
                        if (!(std::fabs(latitude) <= 90.0))
                            return syntaxError("latitude beyond 90 degrees");
                        if (!(std::fabs(longitude) <= 180.0))
                            return syntaxError("longitude beyond 180 degrees");
                        if (utmZone == 0)
                            standardUtmZone(latitude, longitude, utmZone, utmNorth);
                        double easting = 0, northing = 0;
                        projectToUtm(latitude, longitude, utmZone, utmNorth, easting, northing);
                        point.setUtm(northing, easting, altitude);
                    } else {
                        if (!utmParser.matchCaptures(line, captures))
                            return syntaxError("UTM point does not match its pattern");
                        point.setUtm(readNumber(capture(captures, 3)),
                                     readNumber(capture(captures, 2)),
                                     readNumber(capture(captures, 5)));
                    }
                    // A point before the first segment has nowhere to go; a point of
                    // the segment before the first track log would be dropped with it.
                    if (currentSegment && currentLog)
                        currentSegment->points.push_back(point);
                    break;
                }
                default:
                    break;  // header lines, blank lines
            }
            if (endsLine)
                ++lineNumber;
        }

        // A stream that cannot be read to its end (a folder, an I/O error) is
        // as unreadable as one that cannot be opened.
        if (lines.failed()) {
            errorLine = lineNumber;
            errorText = "read error";
            return ReadOpenFailed;
        }
        if (currentLog && currentSegment) {
            currentSegment->parent = currentLog.get();
            currentLog->segments.push_back(currentSegment);
            currentLog->parent = this;
            trackLogs.push_back(currentLog);
        }
        // The parsers' hand references go with them; nothing else points at them.
    } catch (const std::bad_alloc&) {
        errorLine = lineNumber;
        errorText = "out of memory";
        return ReadNoMemory;
    }
    filePath = path;
    return ReadOk;
}
