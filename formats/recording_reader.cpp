/*
 * Turns the bytes of a GPX or TCX file into a Recording of projected points. Expat callbacks drive
 * a small state machine: the element table decides what each start tag means, end tags turn
 * collected text into fields of the current point, and the point's own end tag stores it. Points
 * lie in blocks as raw degrees until a full block is handed to a projection task. The parser must
 * be fed first and finished once, because finishing waits for the tasks, projects the last partial
 * block and moves the points out. The entry points at the end sniff the first bytes before
 * creating a parser.
 */
#include "formats/recording_reader.h"

#include <expat.h>
#include <oneapi/tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/grid.h"
#include "core/handover.h"
#include "formats/xml_values.h"

namespace {

// Expat joins a namespace and a local name with this; it cannot occur in a
// namespace name (attribute values turn line ends into spaces).
constexpr char kNamespaceSeparator = '\n';
// Longest text of one value element (a name, a number, a time) that is kept.
constexpr size_t kMaxValueText = 64 * 1024;
// Has to fit an int, since XML_GetBuffer and XML_ParseBuffer take their lengths as int.
constexpr size_t kReadChunk = 256 * 1024;

// The elements the reader knows; everything else is skipped with its content.
enum class Kind : uint8_t {
    Document,
    GpxRoot,
    TcxRoot,
    Track,       // trk, TCX Activity or Course
    Route,       // rte: a track of one segment
    Segment,     // trkseg, TCX Track
    GpxPoint,    // trkpt, rtept
    TcxPoint,    // Trackpoint
    Position,    // TCX Position
    // Elevation to Longitude must stay next to each other in this order: collectsText tests them
    // as a range, so a new kind put between them would gather text as well.
    Elevation,   // ele, AltitudeMeters
    Time,        // time, Time
    Name,        // name of trk/rte, Name of a Course, Id of an Activity
    Latitude,    // LatitudeDegrees
    Longitude,   // LongitudeDegrees
    Activities,  // TCX Activities, Courses
    Lap,         // TCX Lap
};

// One allowed nesting: an element called `name` directly inside a `parent` is read as `kind`. The
// same name may mean different things under different parents.
struct Child {
    Kind parent;
    const char* name;
    Kind kind;
};

// Both formats share Track and Segment, so the rows for those parents mix GPX and TCX names. A
// pair that is not listed makes the element and all its content skipped; metadata/time, for
// example, never reaches endTime because Time is listed only under the two point kinds. Allowing
// another element takes a row here and, if it carries a value, a case in endElement.
const Child kChildren[] = {
    {Kind::GpxRoot, "trk", Kind::Track},
    {Kind::GpxRoot, "rte", Kind::Route},
    {Kind::Track, "name", Kind::Name},
    {Kind::Track, "trkseg", Kind::Segment},
    {Kind::Route, "name", Kind::Name},
    {Kind::Route, "rtept", Kind::GpxPoint},
    {Kind::Segment, "trkpt", Kind::GpxPoint},
    {Kind::GpxPoint, "ele", Kind::Elevation},
    {Kind::GpxPoint, "time", Kind::Time},
    {Kind::TcxRoot, "Activities", Kind::Activities},
    {Kind::TcxRoot, "Courses", Kind::Activities},
    {Kind::Activities, "Activity", Kind::Track},
    {Kind::Activities, "Course", Kind::Track},
    {Kind::Track, "Lap", Kind::Lap},
    {Kind::Lap, "Track", Kind::Segment},
    {Kind::Track, "Id", Kind::Name},
    {Kind::Track, "Name", Kind::Name},
    {Kind::Track, "Track", Kind::Segment},  // of a Course
    {Kind::Segment, "Trackpoint", Kind::TcxPoint},
    {Kind::TcxPoint, "Time", Kind::Time},
    {Kind::TcxPoint, "AltitudeMeters", Kind::Elevation},
    {Kind::TcxPoint, "Position", Kind::Position},
    {Kind::Position, "LatitudeDegrees", Kind::Latitude},
    {Kind::Position, "LongitudeDegrees", Kind::Longitude},
};

// Elevation, Time, Name, Latitude and Longitude pass; Position, just before them, and Activities,
// just after, do not.
bool collectsText(Kind kind) {
    return kind >= Kind::Elevation && kind <= Kind::Longitude;
}

// Points of one kind of track (GPX keeps tracks and routes apart until it is
// known whether the file has any trk).
struct PointStream {
    // The segment sizes over all tracks add up to points.size(), because addPoint raises both
    // together.
    std::vector<RecordedTrack> tracks;
    PointBlocks points;
    // Set by the first point of this stream and meaningless while there is none.
    int grid = 0;
    // Blocks below this index have been given to projectBlock, perhaps in a task that is still
    // running, so the parser must not touch them. Blocks from this index on still hold degrees.
    size_t projectedBlocks = 0;
};

// Projects a block in place: the reader leaves latitude in `north` and
// longitude in `east`.
bool projectBlock(std::vector<GPSPoint>& block, int epsg) {
    bool ok = true;
    for (GPSPoint& p : block) {
        double east, north;
        // forward stands before `&& ok` so that it still runs for the remaining points after one
        // has failed. Its results go to locals because p.north and p.east are its inputs.
        ok = grid::forward(epsg, p.north, p.east, east, north) && ok;
        p.kind = GPSPoint::KindUtm;
        p.north = north;
        p.east = east;
        p.setGrid(epsg);
    }
    // A block may go through here only once: a second pass would take metres for degrees.
    // PointStream::projectedBlocks keeps count of that.
    return ok;
}

// Ten significant digits without trailing zeros, so 90.0 prints as "90" and 200.25 as "200.25".
std::string formatNumber(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// Keeps a message short when the offending text is long: values may reach 64 KiB, and only the
// first 40 bytes are shown, followed by an ellipsis.
std::string quoted(std::string_view text) {
    if (text.size() > 40)
        return "\"" + std::string(text.substr(0, 40)) + "…\"";
    return "\"" + std::string(text) + "\"";
}

// Holds the state of one parse and serves for one file only. Its tasks and expat both keep a
// pointer to it, hence it can be neither copied nor assigned.
class RecordingParser {
  public:
    RecordingParser(std::string name, const RecordingReadOptions& options)
        : name_(std::move(name)), options_(options) {
        // With a namespace-aware parser, element names arrive as namespace, separator, local name,
        // which childKind and startElement take apart. Attributes without a prefix, such as lat,
        // arrive as the plain name.
        parser_ = XML_ParserCreateNS(nullptr, kNamespaceSeparator);
        if (parser_ == nullptr)
            throw std::bad_alloc();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, onStart, onEnd);
        XML_SetCharacterDataHandler(parser_, onText);
        XML_SetStartDoctypeDeclHandler(parser_, onDoctype);
        // Never read anything the document points to.
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~RecordingParser() {
        // Tasks write into the blocks and projectionFailed_, so they must have ended before any
        // member goes away. This matters on the ways out that skip finish(), such as a read error.
        waitForBlocks();
        XML_ParserFree(parser_);
    }
    RecordingParser(const RecordingParser&) = delete;
    RecordingParser& operator=(const RecordingParser&) = delete;

    // Feeds the next bytes of the file; false once parsing has ended (an
    // error, or the first point when that is all that is wanted).
    bool feed(const char* data, size_t size);
    // False only when reading the file fails. A parse error still returns true, because finish()
    // reports it.
    bool feedFromFile(FILE* file);
    RecordingReadResult finish();

  private:
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<RecordingParser*>(self)->startElement(name, attributes);
    }
    static void XMLCALL onEnd(void* self, const XML_Char* /*name*/) {
        static_cast<RecordingParser*>(self)->endElement();
    }
    static void XMLCALL onText(void* self, const XML_Char* text, int length) {
        static_cast<RecordingParser*>(self)->addText(text, static_cast<size_t>(length));
    }
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        static_cast<RecordingParser*>(self)->fail(
            "a document type declaration is not allowed in a GPX or TCX file");
    }

    void startElement(const char* name, const char** attributes);
    void endElement();
    void addText(const char* text, size_t length);
    std::optional<Kind> childKind(Kind parent, const char* name) const;

    // One function per element kind.
    void startRoot(std::string_view local, const char** attributes);
    void startTrack(Kind kind);
    void startSegment();
    void startGpxPoint(const char** attributes);
    void startTcxPoint();
    void endGpxPoint();
    void endTcxPoint();
    void endPosition();
    void endElevation();
    void endTime();
    void endName();
    void endCoordinate(Kind kind);

    // On failure this has already called fail(), so a caller only has to return.
    bool readCoordinate(std::string_view text, bool latitude, double& value);
    void addPoint();
    void fail(const std::string& reason);
    void countLines(const char* data, size_t size);
    std::string where(int64_t line, int64_t column) const;

    std::string name_;
    RecordingReadOptions options_;
    XML_Parser parser_ = nullptr;
    // Set by fail() and also by a wanted stop after the first point; firstPointDone_ tells the two
    // apart in finish().
    bool stopped_ = false;
    std::string error_;
    int64_t errorLine_ = 0, errorColumn_ = 0;

    // The known elements now open, outermost first, above a Document entry that is never popped.
    // Unknown elements are counted in skippedDepth_ instead, so back() is the nearest known one. A
    // size above 1 means that the root is open.
    std::vector<Kind> stack_{Kind::Document};
    int skippedDepth_ = 0;  // depth inside an element that is skipped
    std::string rootNamespace_;
    bool sawGpxTrack_ = false;
    std::string text_;
    // Stays set until the next value element starts, so the end handler can refuse a text of which
    // pieces were dropped.
    bool textTooLong_ = false;

    Recording recording_;
    PointStream tracks_, routes_;
    // The stream that new tracks, names and points go to. A GPX trk or rte switches it; for TCX it
    // stays on tracks_.
    PointStream* stream_ = &tracks_;

    // The point being read.
    struct {
        double latitude = 0, longitude = 0, elevation = 0, time = 0;
        bool hasLatitude = false, hasLongitude = false, hasPosition = false;
    } point_;

    tbb::task_group tasks_;
    // Atomic because several tasks may set it at the same time.
    std::atomic<bool> projectionFailed_{false};

    // Must come before anything reads, moves or destroys the blocks, as running tasks hold
    // pointers to them.
    void waitForBlocks() {
        tasks_.wait();
        takeOver(this);
    }
    bool firstPointDone_ = false;

    // Where the bytes fed so far end, for the warning about a cut-off file.
    int64_t endLine_ = 1, endColumn_ = 1;
};

bool RecordingParser::feed(const char* data, size_t size) {
    countLines(data, size);
    while (size > 0 && !stopped_) {
        // XML_Parse takes its length as an int, so large input goes in pieces of at most 1 GiB:
        // 2.5 GiB takes three calls.
        int piece = static_cast<int>(std::min<size_t>(size, 1 << 30));
        // XML_StopParser also makes this call return an error. When a handler has stopped the
        // parse, its reason is already recorded and expat's generic text must not be used.
        if (XML_Parse(parser_, data, piece, XML_FALSE) != XML_STATUS_OK) {
            if (!stopped_) {
                fail(XML_ErrorString(XML_GetErrorCode(parser_)));
            }
            return false;
        }
        data += piece;
        size -= static_cast<size_t>(piece);
    }
    return !stopped_;
}

bool RecordingParser::feedFromFile(FILE* file) {
    for (;;) {
        // Reading straight into expat's own buffer saves a copy of every chunk.
        void* buffer = XML_GetBuffer(parser_, static_cast<int>(kReadChunk));
        if (buffer == nullptr)
            throw std::bad_alloc();
        size_t got = std::fread(buffer, 1, kReadChunk, file);
        if (got == 0)
            return !std::ferror(file);
        countLines(static_cast<const char*>(buffer), got);
        if (XML_ParseBuffer(parser_, static_cast<int>(got), XML_FALSE) != XML_STATUS_OK) {
            if (!stopped_)
                fail(XML_ErrorString(XML_GetErrorCode(parser_)));
            return true;
        }
        if (stopped_)
            return true;
    }
}

// Moves the end position past `data`. From 1:1, the bytes "ab\ncd" lead to 2:3, just after the d.
// A chunk without a line end carries on from the column the previous chunk reached.
void RecordingParser::countLines(const char* data, size_t size) {
    const char* end = data + size;
    endLine_ += std::count(data, end, '\n');
    const void* last = ::memrchr(data, '\n', size);
    const char* tail = last ? static_cast<const char*>(last) + 1 : data;
    if (last)
        endColumn_ = 1;
    // Columns count characters: skip UTF-8 continuation bytes.
    endColumn_ += std::count_if(tail, end, [](char c) { return (c & 0xC0) != 0x80; });
}

std::string RecordingParser::where(int64_t line, int64_t column) const {
    return name_ + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The first reason wins: later calls return at once, so the position stays that of the first
// problem. Callers must still return themselves, since stopping expat does not leave the running
// handler.
void RecordingParser::fail(const std::string& reason) {
    if (stopped_)
        return;
    stopped_ = true;
    error_ = reason;
    errorLine_ = XML_GetCurrentLineNumber(parser_);
    // Expat counts lines from 1 but columns from 0.
    errorColumn_ = XML_GetCurrentColumnNumber(parser_) + 1;
    XML_StopParser(parser_, XML_FALSE);
}

// With the root in namespace N, "N\ntrk" is looked up as "trk", while a trk of another namespace
// gives nullopt and is skipped. When the root has no namespace, a child that has one is refused.
std::optional<Kind> RecordingParser::childKind(Kind parent, const char* name) const {
    // Only elements of the root's namespace count; extensions live in others.
    const char* local = name;
    if (!rootNamespace_.empty()) {
        // The name is at least as long as the namespace when the strncmp passes.
        if (std::strncmp(name, rootNamespace_.c_str(), rootNamespace_.size()) != 0 ||
            name[rootNamespace_.size()] != kNamespaceSeparator)
            return std::nullopt;
        local += rootNamespace_.size() + 1;
    } else if (std::strchr(name, kNamespaceSeparator) != nullptr) {
        return std::nullopt;
    }
    for (const Child& child : kChildren)
        if (child.parent == parent && std::strcmp(local, child.name) == 0)
            return child.kind;
    return std::nullopt;
}

void RecordingParser::startElement(const char* name, const char** attributes) {
    if (stopped_)
        return;  // expat may still report the end of an empty element
    if (skippedDepth_ > 0) {
        // Counts the nesting so that the matching end tag is found: for an unknown element with
        // one child the depth goes 1, 2, 1, 0. Known names inside it are not looked at.
        ++skippedDepth_;
        return;
    }
    Kind parent = stack_.back();
    if (parent == Kind::Document) {
        std::string_view full = name;
        // Searching from the right finds the separator before the local name. The namespace found
        // here is the one all later elements are measured against.
        size_t separator = full.rfind(kNamespaceSeparator);
        std::string_view local =
            separator == std::string_view::npos ? full : full.substr(separator + 1);
        if (separator != std::string_view::npos)
            rootNamespace_ = std::string(full.substr(0, separator));
        // startRoot pushes the root's kind itself, and only when it recognises the name.
        startRoot(local, attributes);
        return;
    }
    std::optional<Kind> kind = childKind(parent, name);
    if (!kind) {
        skippedDepth_ = 1;
        return;
    }
    stack_.push_back(*kind);
    switch (*kind) {
        case Kind::Track:
        case Kind::Route:
            startTrack(*kind);
            break;
        case Kind::Segment:
            startSegment();
            break;
        case Kind::GpxPoint:
            startGpxPoint(attributes);
            break;
        case Kind::TcxPoint:
            startTcxPoint();
            break;
        default:
            if (collectsText(*kind)) {
                // Cleared at the start tag, because expat may deliver one element's text in
                // several pieces that addText joins.
                text_.clear();
                textTooLong_ = false;
            }
            break;
    }
}

void RecordingParser::endElement() {
    if (stopped_)
        return;
    if (skippedDepth_ > 0) {
        --skippedDepth_;
        return;
    }
    Kind kind = stack_.back();
    switch (kind) {
        case Kind::GpxPoint:
            endGpxPoint();
            break;
        case Kind::TcxPoint:
            endTcxPoint();
            break;
        case Kind::Position:
            endPosition();
            break;
        case Kind::Elevation:
            endElevation();
            break;
        case Kind::Time:
            endTime();
            break;
        case Kind::Name:
            endName();
            break;
        case Kind::Latitude:
        case Kind::Longitude:
            endCoordinate(kind);
            break;
        default:
            break;
    }
    // Comes after the handlers, and balances the one push made for this element at its start tag.
    stack_.pop_back();
}

void RecordingParser::addText(const char* text, size_t length) {
    if (skippedDepth_ > 0 || !collectsText(stack_.back()))
        return;
    if (text_.size() + length > kMaxValueText) {
        textTooLong_ = true;
        return;
    }
    text_.append(text, length);
}

// `attributes` alternates names and values and ends with a null pointer, hence the steps of two.
void RecordingParser::startRoot(std::string_view local, const char** attributes) {
    if (local == "gpx") {
        recording_.format = Recording::Format::Gpx;
        stack_.push_back(Kind::GpxRoot);
        for (const char** a = attributes; *a; a += 2)
            if (std::strcmp(a[0], "version") == 0)
                recording_.version = a[1];
    } else if (local == "TrainingCenterDatabase") {
        recording_.format = Recording::Format::Tcx;
        stack_.push_back(Kind::TcxRoot);
    } else {
        fail("not a GPX or TCX file: the root element is " + quoted(local));
    }
}

void RecordingParser::startTrack(Kind kind) {
    if (recording_.format == Recording::Format::Gpx) {
        stream_ = kind == Kind::Route ? &routes_ : &tracks_;
        // Even a trk without points counts, and then the file's routes are not used.
        sawGpxTrack_ = sawGpxTrack_ || kind == Kind::Track;
    }
    stream_->tracks.emplace_back();
    // A route has no segment element, yet addPoint counts into segmentSizes.back(), so its single
    // segment is opened here.
    if (kind == Kind::Route)
        stream_->tracks.back().segmentSizes.push_back(0);
}

void RecordingParser::startSegment() {
    // A track must exist already; the element table ensures it by allowing segments only below a
    // Track, directly or through a Lap.
    stream_->tracks.back().segmentSizes.push_back(0);
}

bool RecordingParser::readCoordinate(std::string_view text, bool latitude, double& value) {
    const char* what = latitude ? "latitude" : "longitude";
    if (!parseDecimal(text, value)) {
        fail(std::string(what) + " " + quoted(text) + " is not a decimal number");
        return false;
    }
    double limit = latitude ? 90.0 : 180.0;
    // Written as a negated `<=` so that NaN fails as well. The limits themselves pass: 90 is a
    // valid latitude, 90.5 is not.
    if (!(std::abs(value) <= limit)) {
        fail(std::string(what) + " " + formatNumber(value) + " is outside ±" + formatNumber(limit));
        return false;
    }
    return true;
}

void RecordingParser::startGpxPoint(const char** attributes) {
    // Resetting the point gives a missing elevation or time its 0 instead of the value of the
    // previous point.
    point_ = {};
    for (const char** a = attributes; *a; a += 2) {
        if (std::strcmp(a[0], "lat") == 0) {
            if (!readCoordinate(a[1], true, point_.latitude))
                return;
            point_.hasLatitude = true;
        } else if (std::strcmp(a[0], "lon") == 0) {
            if (!readCoordinate(a[1], false, point_.longitude))
                return;
            point_.hasLongitude = true;
        }
    }
    if (!point_.hasLatitude || !point_.hasLongitude)
        fail(std::string("a point without ") + (point_.hasLatitude ? "lon" : "lat"));
}

void RecordingParser::startTcxPoint() {
    point_ = {};
}

// The point is stored at its end tag because ele and time come as children. A point cut off by the
// end of the file is therefore not kept.
void RecordingParser::endGpxPoint() {
    addPoint();
}

void RecordingParser::endTcxPoint() {
    if (point_.hasPosition)
        addPoint();  // a Trackpoint without Position holds no place (heart rate only, a pause)
}

// Both coordinates must have been read by now, in either order, since addPoint uses them without
// checking again.
void RecordingParser::endPosition() {
    if (!point_.hasLatitude || !point_.hasLongitude) {
        fail(std::string("a Position without ") +
             (point_.hasLatitude ? "LongitudeDegrees" : "LatitudeDegrees"));
        return;
    }
    point_.hasPosition = true;
}

void RecordingParser::endCoordinate(Kind kind) {
    bool latitude = kind == Kind::Latitude;
    double value;
    // The message below takes effect only for an overlong text. If readCoordinate failed, its more
    // exact reason stands, because fail() ignores a second call.
    if (textTooLong_ || !readCoordinate(text_, latitude, value))
        return fail(std::string(latitude ? "latitude" : "longitude") + " is not a decimal number");
    (latitude ? point_.latitude : point_.longitude) = value;
    (latitude ? point_.hasLatitude : point_.hasLongitude) = true;
}

void RecordingParser::endElevation() {
    if (textTooLong_ || !parseDecimal(text_, point_.elevation))
        fail("elevation " + quoted(text_) + " is not a decimal number");
}

void RecordingParser::endTime() {
    if (textTooLong_ || !parseDateTime(text_, point_.time))
        fail("time " + quoted(text_) + " is not an ISO 8601 date and time");
}

void RecordingParser::endName() {
    if (textTooLong_)
        return fail("a track name longer than 64 KiB");
    // A later name element of the same track replaces an earlier one, so an Activity's Id gives
    // way to a Name that follows it.
    stream_->tracks.back().name = text_;
}

// Needs an open track with an open segment in stream_; the element table lets points occur only
// there.
void RecordingParser::addPoint() {
    PointStream& stream = *stream_;
    if (stream.points.empty()) {
        // Tracks and routes each take their grid from their own first point, since only one of the
        // two streams ends up in the result.
        stream.grid = grid::standardGrid(point_.latitude, point_.longitude);
    } else if (!grid::inReach(stream.grid, point_.latitude, point_.longitude)) {
        return fail("the point " + formatNumber(point_.latitude) + ", " +
                    formatNumber(point_.longitude) + " is too far from the grid " +
                    grid::name(stream.grid) + " of the file's first point");
    }
    GPSPoint& p = stream.points.append();
    // Degrees are parked in the metre fields until projectBlock replaces them, which saves a
    // second array.
    p.north = point_.latitude;
    p.east = point_.longitude;
    p.altitude = point_.elevation;
    p.setTime(point_.time);
    ++stream.tracks.back().segmentSizes.back();

    // Full blocks go to other cores while the parser reads on.
    auto& blocks = stream.points.blocks();
    // Reaching 8192 points hands over the first block at once; point 8193 opens the next one,
    // which stays with the parser until it is full too.
    while (blocks.size() > stream.projectedBlocks + 1 ||
           (blocks.size() == stream.projectedBlocks + 1 &&
            blocks.back().size() == PointBlocks::kBlockSize)) {
        // The pointer stays valid while the parser appends, because adding at the back of a deque
        // does not move its elements. A full block gets no more points, so task and parser do not
        // write to the same one.
        std::vector<GPSPoint>* block = &blocks[stream.projectedBlocks++];
        // Copied so that the task does not read the stream, which the parser goes on changing.
        int epsg = stream.grid;
        if (options_.singleThreaded) {
            if (!projectBlock(*block, epsg))
                projectionFailed_ = true;
        } else {
            handOver(this);
            tasks_.run([this, block, epsg] {
                takeOver(this);
                if (!projectBlock(*block, epsg))
                    projectionFailed_ = true;
                handOver(this);
            });
        }
    }
    // A route point may precede the tracks that the file is read for.
    if (options_.firstPointOnly && !firstPointDone_ && stream_ == &tracks_) {
        firstPointDone_ = true;
        stopped_ = true;
        XML_StopParser(parser_, XML_FALSE);
    }
}

RecordingReadResult RecordingParser::finish() {
    RecordingReadResult result;
    bool truncated = false;
    // The empty final call tells expat that the input is complete, which brings up elements left
    // open. `stopped_` is tested again after it because a handler may have stopped the parse
    // meanwhile.
    if (!stopped_ && XML_Parse(parser_, nullptr, 0, XML_TRUE) != XML_STATUS_OK && !stopped_) {
        XML_Error code = XML_GetErrorCode(parser_);
        bool endsEarly = code == XML_ERROR_NO_ELEMENTS || code == XML_ERROR_UNCLOSED_TOKEN ||
                         code == XML_ERROR_PARTIAL_CHAR || code == XML_ERROR_UNCLOSED_CDATA_SECTION;
        // Only an end inside an open root counts as a cut. Other errors, such as mismatched tags,
        // fail the whole file even if points were read before them.
        if (endsEarly && stack_.size() > 1)
            truncated = true;
        else if (stack_.size() == 1 && code == XML_ERROR_NO_ELEMENTS)
            fail("not a GPX or TCX file: no root element");
        else
            fail(XML_ErrorString(code));
    }
    // The tasks must be done before projectionFailed_ is read and before the points are moved out
    // below.
    waitForBlocks();
    // A stop after the wanted first point is a success and goes on to the normal result.
    if (stopped_ && !firstPointDone_) {
        result.status = RecordingReadResult::Status::Failed;
        result.line = errorLine_;
        result.column = errorColumn_;
        result.message = where(errorLine_, errorColumn_) + ": " + error_;
        return result;
    }

    bool useRoutes = recording_.format == Recording::Format::Gpx && !sawGpxTrack_;
    PointStream& stream = useRoutes ? routes_ : tracks_;
    auto& blocks = stream.points.blocks();
    // Projects what addPoint did not hand over, usually the last partial block: of 20000 points,
    // two blocks of 8192 are already under way and 3616 are left for here.
    for (size_t i = stream.projectedBlocks; i < blocks.size(); ++i)
        if (!projectBlock(blocks[i], stream.grid))
            projectionFailed_ = true;
    if (projectionFailed_) {
        // The status stays at its default, Failed, and line stays 0, because the message has no
        // position.
        result.message =
            name_ + ": a point could not be projected into the grid " + grid::name(stream.grid);
        return result;
    }
    recording_.grid = stream.grid;
    recording_.tracks = std::move(stream.tracks);
    recording_.points = std::move(stream.points);
    result.recording = std::move(recording_);
    if (truncated) {
        result.status = RecordingReadResult::Status::Truncated;
        result.line = endLine_;
        result.column = endColumn_;
        result.message = where(endLine_, endColumn_) +
                         ": the file ends early; the points before the cut are kept";
    } else {
        result.status = RecordingReadResult::Status::Ok;
    }
    return result;
}

// Looks at no more than 4096 bytes, so white space filling all of them counts as not XML. Empty
// input gives false without reading `data`.
bool startsLikeXml(const char* data, size_t size) {
    const auto* head = reinterpret_cast<const unsigned char*>(data);
    size_t n = std::min<size_t>(size, 4096);
    size_t i = 0;
    if (n >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
        return true;  // UTF-16, which expat reads too
    if (n >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        i = 3;
    while (i < n && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < n && head[i] == '<';
}

RecordingReadResult notXml(const std::string& name, size_t size) {
    RecordingReadResult result;
    result.message = name + (size == 0 ? ": the file is empty, not XML" : ": not an XML file");
    return result;
}

}  // namespace

// The reference is good until moveFront releases its block: the reserved capacity means that the
// vector does not reallocate while it fills up.
GPSPoint& PointBlocks::append() {
    if (blocks_.empty() || blocks_.back().size() == kBlockSize) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlockSize);
    }
    ++size_;
    return blocks_.back().emplace_back();
}

// Finds the block by division, which works because every block but the last is full. With 8000
// points of the first block handed on, index 500 becomes 8500, which is entry 308 of the second
// block. `i` must be below size().
const GPSPoint& PointBlocks::operator[](size_t i) const {
    i += taken_;
    return blocks_[i / kBlockSize][i % kBlockSize];
}

void PointBlocks::moveFront(size_t count, std::deque<GPSPoint>& out) {
    while (count > 0 && !blocks_.empty()) {
        std::vector<GPSPoint>& first = blocks_.front();
        // Takes what is left of the first block at most. Asked for 10000 points from blocks of
        // 8192 and 5000, the first round moves 8192 and drops the block, and the second moves 1808
        // and leaves taken_ at 1808.
        size_t n = std::min(count, first.size() - taken_);
        out.insert(out.end(), first.begin() + static_cast<std::ptrdiff_t>(taken_),
                   first.begin() + static_cast<std::ptrdiff_t>(taken_ + n));
        taken_ += n;
        size_ -= n;
        count -= n;
        if (taken_ == first.size()) {
            blocks_.pop_front();
            taken_ = 0;
        }
    }
}

RecordingReadResult readRecordingFromMemory(const char* data, size_t size, const std::string& name,
                                            const RecordingReadOptions& options) {
    if (!startsLikeXml(data, size))
        return notXml(name, size);
    RecordingParser parser(name, options);
    // The result can be ignored, as finish() sees from stopped_ whether and why the parse ended.
    parser.feed(data, size);
    return parser.finish();
}

RecordingReadResult readRecording(const std::string& path, const RecordingReadOptions& options) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        RecordingReadResult result;
        result.message = path + ": cannot open the file";
        return result;
    }
    // Closes the file on every return below and also when an exception passes through.
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, std::fclose);
    char head[4096];
    size_t got = std::fread(head, 1, sizeof head, file);
    if (!startsLikeXml(head, got))
        return notXml(path, got);
    RecordingParser parser(path, options);
    // The bytes read for sniffing are gone from the stream, so they are fed first. False means an
    // error or the first point already found, and finish() handles both.
    if (!parser.feed(head, got))
        return parser.finish();
    // A read error must not reach finish(), which would take the missing rest for a file cut off
    // early.
    if (!parser.feedFromFile(file)) {
        RecordingReadResult result;
        result.message = path + ": cannot read the file";
        return result;
    }
    return parser.finish();
}

FileContent sniffFileContent(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return FileContent::Unreadable;
    char head[4096];
    size_t got = std::fread(head, 1, sizeof head, file);
    // Asked before fclose, after which the stream may not be used. A file that opens but cannot be
    // read is thereby reported as Unreadable instead of NotXml.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return FileContent::Unreadable;
    return startsLikeXml(head, got) ? FileContent::Xml : FileContent::NotXml;
}

bool hasRecordingExtension(const std::string& path) {
    // Keeps size() - 4 below from wrapping around for shorter names.
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".gpx" || tail == ".tcx";
}
