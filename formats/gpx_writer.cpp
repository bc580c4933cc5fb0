/*
 * Writes a track as a GPX 1.1 document with a single segment. writeGpxTrack checks that every
 * point has a grid of its own or a valid fallback before it opens the output, then sends
 * everything to one FILE, the points through writePoint and the rest through GpxOutput. The shared
 * error string separates two kinds of failure: a point that cannot be converted sets it, a failed
 * write leaves it empty.
 */
#include "formats/gpx_writer.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "core/atomic_file.h"
#include "core/grid.h"
#include "formats/xml_values.h"

namespace {

// Length of the UTF-8 sequence starting at `i` that XML 1.0 allows, 0 when
// there is none (a malformed sequence or a character XML cannot hold).
size_t xmlCharacterLength(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80)
        return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? 1 : 0;
    size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (length == 0 || i + length > s.size())
        return 0;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. So E2 82 AC gives 2, then 0x82, then 0x20AC.
    uint32_t code = c & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (d & 0x3F);
    }
    // Overlong forms are refused: E0 80 80 decodes to 0, below 0x800. Two bytes need no check, as
    // the leads C0 and C1 were excluded above.
    bool shortest =
        (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000) || length == 2;
    bool allowed =
        code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE && code != 0xFFFF;
    return shortest && allowed ? length : 0;
}

class GpxOutput {
  public:
    explicit GpxOutput(FILE* file) : file_(file) {}
    // fputs comes first in the expression, so later text is still attempted after a failure, while
    // ok_ stays false once cleared.
    void put(const std::string& text) { ok_ = std::fputs(text.c_str(), file_) >= 0 && ok_; }
    void put(const char* text) { ok_ = std::fputs(text, file_) >= 0 && ok_; }
    bool ok() const { return ok_ && !std::ferror(file_); }

  private:
    FILE* file_;
    bool ok_ = true;
};

// Only a failed conversion fills error; a failed write returns false with it untouched, and
// writeGpxTrack relies on that difference. A time of 0 gives no time element.
bool writePoint(FILE* file, const GPSPoint& point, int grid, std::string& error) {
    double latitude, longitude;
    if (!grid::reverse(grid, point.east, point.north, latitude, longitude)) {
        error = "a point cannot be converted back to latitude and longitude";
        return false;
    }
    char text[160];
    int n =
        std::snprintf(text, sizeof text, "      <trkpt lat=\"%.9f\" lon=\"%.9f\"><ele>%.3f</ele>",
                      latitude, longitude, point.altitude);
    if (std::fwrite(text, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n))
        return false;
    if (point.time() != 0) {
        std::string time = "<time>" + formatDateTime(point.time()) + "</time>";
        if (std::fputs(time.c_str(), file) < 0)
            return false;
    }
    return std::fputs("</trkpt>\n", file) >= 0;
}

}  // namespace

const char* const kUnknownGridText = "the track's map grid is unknown";

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        size_t length = xmlCharacterLength(text, i);
        if (length == 0) {
            // Control characters go; stray bytes become the replacement character.
            if (static_cast<unsigned char>(c) >= 0x80)
                out += "\xEF\xBF\xBD";
            // Advancing by one byte rechecks the rest of a broken sequence: E2 82 41 gives two
            // replacement characters and then A.
            ++i;
            continue;
        }
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out.append(text, i, length);
        i += length;
    }
    return out;
}

bool isGpxOutputName(const std::string& path) {
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".gpx";
}

bool writeGpxTrack(const std::string& path, const std::deque<GPSPoint>& points,
                   const GpxTrackOptions& options, std::string& error) {
    error.clear();
    // Done before the file is opened, so a track without a grid fails with nothing written.
    for (const GPSPoint& point : points) {
        if (point.grid() == 0 && !grid::isGrid(options.fallbackGrid)) {
            error = kUnknownGridText;
            return false;
        }
    }
    AtomicFile out(path);
    FILE* file = out.open();
    if (file == nullptr) {
        error = out.errorText();
        return false;
    }
    // A negative metadataTime selects the current time.
    double now =
        options.metadataTime >= 0 ? options.metadataTime : static_cast<double>(std::time(nullptr));
    GpxOutput gpx(file);
    gpx.put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    gpx.put("<gpx version=\"1.1\" creator=\"" + xmlEscaped(options.creator) +
            "\" xmlns=\"http://www.topografix.com/GPX/1/1\""
            " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
            " xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1"
            " http://www.topografix.com/GPX/1/1/gpx.xsd\">\n");
    gpx.put("  <metadata>\n    <time>" + formatDateTime(now) + "</time>\n  </metadata>\n");
    gpx.put("  <trk>\n    <name>" + xmlEscaped(options.trackName) + "</name>\n    <trkseg>\n");
    bool ok = gpx.ok();
    for (size_t i = 0; ok && i < points.size(); ++i) {
        int grid = points[i].grid() != 0 ? points[i].grid() : options.fallbackGrid;
        ok = writePoint(file, points[i], grid, error);
    }
    if (ok) {
        gpx.put("    </trkseg>\n  </trk>\n</gpx>\n");
        ok = gpx.ok();
    }
    // A conversion error already has its text, so that is kept and the output discarded. A failed
    // write goes on to commit with ok false, and its message comes from out or the fallback text.
    if (!error.empty()) {
        out.discard();
        return false;
    }
    if (!out.commit(ok)) {
        error = out.errorText();
        if (error.empty())
            error = "write error";
        return false;
    }
    return true;
}
