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
#include "core/grid.h"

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

namespace {

// Minutes of arc to degrees.
constexpr double kDegreesPerMinute = 0.016666666666666666;

// Degrees from the whole degrees and the minutes of a DMM position.
double dmmDegrees(std::string_view degrees, std::string_view minutes) {
    return readNumber(degrees) + readNumber(minutes) * kDegreesPerMinute;
}

// Reads one text log into a GPSFile: a loop over the lines, and one small
// function per kind of line. The track log and the segment being read are
// attached to their parents when the next one starts and at the end.
class TextLogReader {
  public:
    // `lineNumber` is kept by the caller, so that it can name the line of a
    // failure that leaves the reader by an exception (out of memory).
    TextLogReader(GPSFile& file, int64_t& lineNumber) : file_(file), lineNumber_(lineNumber) {
        for (DataParser* parser :
             {&modeParser_, &logStartParser_, &segmentStartParser_, &dmmParser_, &utmParser_})
            parser->addRef();  // members: no holder may delete them
    }

    // 0 or one of the negative GPSFile::ReadResult codes.
    int32_t readAll(FILE* stream);

  private:
    // One line (piece of at most 998 bytes); false after a syntax error.
    bool readLine(const char* line, ParserCaptures& captures);
    bool readModeLine(const char* line, ParserCaptures& captures);
    bool readTrackStart(const char* line, ParserCaptures& captures);
    void readLogStart(const ParserCaptures& captures);
    void readSegmentStart();
    bool readDmmPoint(const char* line, ParserCaptures& captures);
    bool readUtmPoint(const char* line, ParserCaptures& captures);
    // A point before the first segment has nowhere to go; a point of the
    // segment before the first track log would be dropped with it.
    bool hasSegment() const { return currentSegment_ && currentLog_; }
    void addPoint(const GPSPoint& point) {
        if (hasSegment())
            currentSegment_->points.push_back(point);
    }
    // Attaches the segment being read to its track log, and the log to the file.
    void closeSegment();
    void closeLog();
    bool syntaxError(const char* what) {
        file_.errorLine = lineNumber_;
        file_.errorText = what;
        return false;
    }

    GPSFile& file_;
    int64_t& lineNumber_;
    DataParser modeParser_{kModePattern};
    DataParser logStartParser_{kLogStartPattern};
    DataParser segmentStartParser_{kSegmentStartPattern};
    DataParser dmmParser_{kDmmPointPattern};
    DataParser utmParser_{kUtmPointPattern};
    RefCounterHolder<TrackLog> currentLog_;
    RefCounterHolder<TrackLogSegment> currentSegment_;
};

int32_t TextLogReader::readAll(FILE* stream) {
    // The captures of one line live in an arena that is reset for every
    // line. The multimap itself is made anew in the arena for each line
    // and dropped with it: it holds nothing but arena memory, so there is
    // nothing to destroy node by node.
    alignas(std::max_align_t) std::byte arenaBytes[16384];
    std::pmr::monotonic_buffer_resource arena(arenaBytes, sizeof arenaBytes);
    alignas(ParserCaptures) std::byte capturesSlot[sizeof(ParserCaptures)];

    LineReader lines(stream);
    size_t length = 0;
    while (const char* line = lines.next(length)) {
        bool endsLine = length > 0 && line[length - 1] == '\n';
        arena.release();
        ParserCaptures& captures = *new (capturesSlot) ParserCaptures(&arena);
        if (!readLine(line, captures))
            return GPSFile::ReadSyntaxError;
        if (endsLine)
            ++lineNumber_;
    }
    // A stream that cannot be read to its end (a folder, an I/O error) is
    // as unreadable as one that cannot be opened.
    if (lines.failed()) {
        file_.errorLine = lineNumber_;
        file_.errorText = "read error";
        return GPSFile::ReadOpenFailed;
    }
    closeSegment();
    closeLog();
    return GPSFile::ReadOk;
}

bool TextLogReader::readLine(const char* line, ParserCaptures& captures) {
    switch (line[0]) {
        case 'M':
            return readModeLine(line, captures);
        case 'N':
            return readTrackStart(line, captures);
        case 'T':
            return file_.coordinateMode == GPSFile::ModeDmm ? readDmmPoint(line, captures)
                                                            : readUtmPoint(line, captures);
        default:
            return true;  // header lines, blank lines
    }
}

bool TextLogReader::readModeLine(const char* line, ParserCaptures& captures) {
    if (!modeParser_.matchCaptures(line, captures))
        return syntaxError("mode line does not match its pattern");
    std::string_view mode = capture(captures, 0);
    if (mode == "DMM")
        file_.coordinateMode = GPSFile::ModeDmm;
    else if (mode == "UTM")
        file_.coordinateMode = GPSFile::ModeUtm;
    else
        return syntaxError("unknown coordinate mode");
    return true;
}

bool TextLogReader::readTrackStart(const char* line, ParserCaptures& captures) {
    if (segmentStartParser_.matchCaptures(line, captures))
        readSegmentStart();
    else if (logStartParser_.matchCaptures(line, captures))
        readLogStart(captures);
    else
        return syntaxError("track log or segment start does not match");
    return true;
}

void TextLogReader::readSegmentStart() {
    closeSegment();
    currentSegment_ = new TrackLogSegment;
}

// A track log starts with a segment of its own; the segment before it
// still goes to the log before.
void TextLogReader::readLogStart(const ParserCaptures& captures) {
    readSegmentStart();
    closeLog();
    currentLog_ = new TrackLog;
    currentLog_->name = std::string(capture(captures, 0));
}

bool TextLogReader::readDmmPoint(const char* line, ParserCaptures& captures) {
    if (!dmmParser_.matchCaptures(line, captures))
        return syntaxError("DMM point does not match its pattern");
    double longitude = dmmDegrees(capture(captures, 4), capture(captures, 5));
    std::string_view ew = capture(captures, 3);
    if (!ew.empty() && ew[0] == 'W')
        longitude = -longitude;
    else if (ew.empty() || ew[0] != 'E')
        return syntaxError("unknown hemisphere letter");
    double latitude = dmmDegrees(capture(captures, 1), capture(captures, 2));
    std::string_view ns = capture(captures, 0);
    if (!ns.empty() && ns[0] == 'S')
        latitude = -latitude;
    else if (ns.empty() || ns[0] != 'N')
        return syntaxError("unknown hemisphere letter");
    double altitude = readNumber(capture(captures, 7));
    // Only points that reach a segment file count; the grid is the one of
    // the first of them.
    if (!hasSegment())
        return true;
    // A position off the globe cannot be projected.
    if (!(std::fabs(latitude) <= 90.0))
        return syntaxError("latitude beyond 90 degrees");
    if (!(std::fabs(longitude) <= 180.0))
        return syntaxError("longitude beyond 180 degrees");
    if (file_.utmZone == 0)
        standardUtmZone(latitude, longitude, file_.utmZone, file_.utmNorth);
    double easting = 0, northing = 0;
    projectToUtm(latitude, longitude, file_.utmZone, file_.utmNorth, easting, northing);
    GPSPoint point;
    point.setUtm(northing, easting, altitude);
    point.setGrid(grid::epsgCode(file_.utmZone, file_.utmNorth));
    addPoint(point);
    return true;
}

bool TextLogReader::readUtmPoint(const char* line, ParserCaptures& captures) {
    if (!utmParser_.matchCaptures(line, captures))
        return syntaxError("UTM point does not match its pattern");
    GPSPoint point;
    point.setUtm(readNumber(capture(captures, 3)), readNumber(capture(captures, 2)),
                 readNumber(capture(captures, 5)));
    addPoint(point);
    return true;
}

void TextLogReader::closeSegment() {
    if (!hasSegment())
        return;
    currentSegment_->parent = currentLog_.get();
    currentLog_->segments.push_back(currentSegment_);
}

void TextLogReader::closeLog() {
    if (!currentLog_)
        return;
    currentLog_->parent = &file_;
    file_.trackLogs.push_back(currentLog_);
}

}  // namespace

int32_t GPSFile::read(FILE* stream, const std::string& path) {
    trackLogs.clear();
    errorLine = 0;
    errorText.clear();
    // The grid belongs to the file being read, not to an earlier one.
    utmZone = 0;
    utmNorth = true;
    int64_t lineNumber = 1;
    try {
        TextLogReader reader(*this, lineNumber);
        int32_t result = reader.readAll(stream);
        if (result != ReadOk)
            return result;
    } catch (const std::bad_alloc&) {
        errorLine = lineNumber;
        errorText = "out of memory";
        return ReadNoMemory;
    }
    filePath = path;
    return ReadOk;
}
