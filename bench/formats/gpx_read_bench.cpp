// Reading a large GPX file: the shared reader, Pathweave's track loader and
// logsplit beside gpsbabel and expat alone (the floor: expat taking lat, lon
// and ele of each point and nothing else). Each reading runs in a process of
// its own, so that its peak resident memory can be told; the table gives the
// best wall time of the runs and the largest peak.
//
//   gpx_read_bench [--points=N] [--runs=R]     (defaults 1000000 and 3)
//   gpx_read_bench --points=N --write=FILE      writes the file only

#include <expat.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/track_file.h"
#include "core/load_gps_segment.h"
#include "formats/recording_reader.h"

namespace fs = std::filesystem;

namespace {

// A phone-style recording: one fix a second along a wandering path, with
// elevation, time and precision, indented as such apps write it.
bool writeRide(const std::string& path, long points) {
    // Returns false when the file cannot be opened or closed properly.
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr)
        return false;
    std::fputs(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        " <trk>\n  <name>Long ride</name>\n  <trkseg>\n",
        out);
    // A fixed seed, so that runs of the same build read the same ride.
    std::mt19937 random(42);
    std::normal_distribution<double> turn(0.0, 0.05);
    double lat = 48.7, lon = 2.2, heading = 0.3, ele = 80;
    long t = 1644395453;
    for (long i = 0; i < points; ++i) {
        heading += turn(random);
        // At 48.7° N a degree of longitude is about 0.66 of a degree of latitude, so both factors
        // come to roughly 4.4 m and the speed hardly depends on the heading.
        lat += 4e-5 * std::cos(heading);
        lon += 6e-5 * std::sin(heading);
        ele += turn(random);
        time_t seconds = t + i;
        struct tm utc;
        gmtime_r(&seconds, &utc);
        // tm_year counts from 1900 and tm_mon from 0, hence the additions. The precision cycles
        // from 2.0 to 3.6.
        std::fprintf(out,
                     "   <trkpt lat=\"%.8f\" lon=\"%.8f\">\n    <ele>%.1f</ele>\n"
                     "    <time>%04d-%02d-%02dT%02d:%02d:%02dZ</time>\n    <hdop>%.1f</hdop>\n"
                     "   </trkpt>\n",
                     lat, lon, ele, utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                     utc.tm_min, utc.tm_sec, 2.0 + (i % 17) / 10.0);
    }
    std::fputs("  </trkseg>\n </trk>\n</gpx>\n", out);
    // fclose writes out what is still buffered, so its failure counts as a failed write.
    return std::fclose(out) == 0;
}

// Expat alone: lat/lon from the attributes and ele's text, nothing else.
struct ExpatFloor {
    long points = 0;
    // Adding the numbers up uses every converted value.
    double sum = 0;
    bool inEle = false;
    // The text of the current ele, gathered here because expat may deliver it in several pieces.
    std::string text;
};

// Returns the number of trkpt elements, or -1 when the file cannot be opened or parsed, which
// matches no real point count.
long expatAlone(const std::string& path) {
    ExpatFloor state;
    XML_Parser parser = XML_ParserCreate(nullptr);
    // The handlers are lambdas without captures, as C function pointers require, so they reach the
    // state through this pointer.
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** atts) {
            auto* s = static_cast<ExpatFloor*>(data);
            if (std::strcmp(name, "trkpt") == 0) {
                // atts alternates names and values and ends with a null pointer, so a[1] is a
                // value and the step is 2.
                for (const XML_Char** a = atts; *a; a += 2)
                    s->sum += std::strtod(a[1], nullptr);
                ++s->points;
            } else if (std::strcmp(name, "ele") == 0) {
                s->inEle = true;
                s->text.clear();
            }
        },
        [](void* data, const XML_Char* name) {
            auto* s = static_cast<ExpatFloor*>(data);
            if (s->inEle && std::strcmp(name, "ele") == 0) {
                s->sum += std::strtod(s->text.c_str(), nullptr);
                s->inEle = false;
            }
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
        auto* s = static_cast<ExpatFloor*>(data);
        if (s->inEle)
            s->text.append(text, static_cast<size_t>(length));
    });
    FILE* in = std::fopen(path.c_str(), "rb");
    bool ok = in != nullptr;
    while (ok) {
        // Reading straight into expat's own buffer saves a copy of each block.
        void* buffer = XML_GetBuffer(parser, 256 * 1024);
        size_t got = std::fread(buffer, 1, 256 * 1024, in);
        // An empty read is passed on as the final block, which lets expat report a document that
        // breaks off before its closing tags.
        ok = XML_ParseBuffer(parser, static_cast<int>(got), got == 0) == XML_STATUS_OK;
        if (got == 0)
            break;
    }
    if (in)
        std::fclose(in);
    XML_ParserFree(parser);
    return ok ? state.points : -1;
}

struct Measure {
    double seconds = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Runs `work` (returning an exit status) in a child process.
Measure inChild(const std::function<int()>& work) {
    // ok stays false until the child has exited with status 0, so the early returns count as
    // failures.
    Measure m;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid < 0)
        return m;
    // _exit leaves without flushing the stdio buffers copied from the parent, which would
    // otherwise print the parent's pending output twice.
    if (pid == 0)
        ::_exit(work());
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child, so an earlier reading with a larger peak cannot
    // affect it.
    if (::wait4(pid, &status, 0, &usage) != pid)
        return m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakMiB = usage.ru_maxrss / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// Runs a program with its output thrown away.
int runProgram(const std::vector<std::string>& args) {
    // Replaces the current process and returns only on failure, so it must be called in a child.
    // The pointers refer to the strings in args, which outlive the call.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int null = ::open("/dev/null", 1);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execvp(argv[0], argv.data());
    // Reached only when the program could not be started; 127 is the shell's own status for a
    // command not found.
    return 127;
}

// The shell looks the name up in PATH and gives status 0 when it finds it.
bool haveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

struct Row {
    const char* name;
    // Returns 0 for a complete reading. The rows that run a program do not come back at all when
    // it starts: the program's exit status takes the place of the result.
    std::function<int()> work;
    bool available;
};

// The readings of `gpx`, `points` points; logsplit writes its file beside it.
std::vector<Row> readings(const std::string& gpx, long points) {
    // The order matters: a fresh process picks its reading by index from the same list, and main
    // takes the first row as the expat floor and the last as gpsbabel. The lambdas copy gpx and
    // points, so they stay valid after this function returns.
    return {
        {"expat alone (lat, lon, ele)", [=] { return expatAlone(gpx) == points ? 0 : 1; }, true},
        {"shared reader, projecting on other cores",
         [=] {
             RecordingReadResult r = readRecording(gpx);
             return r.status == RecordingReadResult::Status::Ok &&
                            r.recording.points.size() == size_t(points)
                        ? 0
                        : 1;
         },
         true},
        {"shared reader, one thread",
         [=] {
             // The same reader as the row above, held to one thread, so the two rows show what the
             // other cores bring.
             RecordingReadOptions options;
             options.singleThreaded = true;
             RecordingReadResult r = readRecording(gpx, options);
             return r.ok() && r.recording.points.size() == size_t(points) ? 0 : 1;
         },
         true},
        {"Pathweave's track loader",
         [=] {
             installTrackFileReader();
             LoadGPSSegmentFilter loader(gpx);
             loader.addRef();
             PointBufferHolder out = loader.process({});
             return out && out->size() == size_t(points) ? 0 : 1;
         },
         true},
        {"logsplit (reads and writes .seg)",
         [=] {
             // Replaces this process, whose id stays the same, so the time and memory measured by
             // the parent include logsplit's own.
             return runProgram({LOGSPLIT_PATH, gpx});
         },
         true},
        {"gpsbabel -i gpx -o unicsv",
         [=] {
             return runProgram(
                 {"gpsbabel", "-i", "gpx", "-f", gpx, "-o", "unicsv", "-F", "/dev/null"});
         },
         haveProgram("gpsbabel")},
    };
}

}  // namespace

int main(int argc, char** argv) {
    // Options take effect in the order given. --write acts at once, so --points must come before
    // it.
    long points = 1000000;
    int runs = 3;
    // A negative row means the table is wanted; zero or more selects a single reading.
    int row = -1;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--points=", 9) == 0)
            points = std::atol(argv[i] + 9);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "--write=", 8) == 0)
            return writeRide(argv[i] + 8, points) ? 0 : 1;
        else if (std::strncmp(argv[i], "--row=", 6) == 0)
            row = std::atoi(argv[i] + 6);
        else if (std::strncmp(argv[i], "--file=", 7) == 0)
            file = argv[i] + 7;
    }
    // One reading in a fresh process (started by the table below).
    if (row >= 0) {
        // --file and --points come from the parent, which wrote the ride, so the count can be
        // checked. An index beyond the list gives status 2.
        std::vector<Row> rows = readings(file, points);
        return row < int(rows.size()) ? rows[size_t(row)].work() : 2;
    }

    std::string pattern = (fs::temp_directory_path() / "pw_gpxbench_XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a null
    // character.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        return 1;
    const fs::path dir = name.data();
    const std::string gpx = (dir / "ride.gpx").string();
    if (!writeRide(gpx, points)) {
        std::fprintf(stderr, "cannot write %s\n", gpx.c_str());
        return 1;
    }
    const double megabytes = fs::file_size(gpx) / 1e6;
    // The yardstick for the peaks: the size of the points alone, held as GPSPoint.
    const double pointsMiB = points * sizeof(GPSPoint) / (1024.0 * 1024.0);
    std::printf(
        "%ld points, %.1f MB of GPX; the points held in memory: %.1f MiB (%zu bytes each)\n",
        points, megabytes, pointsMiB, sizeof(GPSPoint));
    std::printf("%u hardware threads; best of %d runs, peak resident memory of each process\n\n",
                std::thread::hardware_concurrency(), runs);

    // The link leads to the running executable, whatever argv[0] or the current directory says.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<Row> rows = readings(gpx, points);
    std::vector<Measure> best(rows.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i].available)
                continue;
            // The forked child at once replaces itself with a new copy of this program, so a
            // reading does not inherit this process's heap. The measured time includes starting
            // that copy.
            Measure m = inChild([&] {
                return runProgram({self, "--points=" + std::to_string(points),
                                   "--row=" + std::to_string(i), "--file=" + gpx});
            });
            if (!m.ok) {
                std::fprintf(stderr, "%s failed\n", rows[i].name);
                // One failure marks the reading as failed for good, since a later run never sets
                // ok back to true.
                best[i].ok = false;
                continue;
            }
            // The first run is stored unconditionally: seconds starts at 0, and no measured time
            // would be smaller.
            if (run == 0 || m.seconds < best[i].seconds)
                best[i].seconds = m.seconds;
            best[i].peakMiB = std::max(best[i].peakMiB, m.peakMiB);
            best[i].ok = run == 0 ? true : best[i].ok;
        }
    }
    // Zero stands for no comparison, when gpsbabel is not installed or failed; the ratio column
    // then keeps its dash.
    const double babel = rows.back().available && best.back().ok ? best.back().seconds : 0;
    const double floor = best[0].seconds;
    std::printf("%-42s %8s %8s %10s %10s %12s\n", "reading", "s", "MB/s", "peak MiB", "x gpsbabel",
                "vs expat");
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].available) {
            std::printf("%-42s %8s   (not installed)\n", rows[i].name, "-");
            continue;
        }
        if (!best[i].ok) {
            std::printf("%-42s   failed\n", rows[i].name);
            continue;
        }
        char ratio[16] = "-";
        // Above 1 is faster than gpsbabel: 6 s against 1.5 s gives 4.00x.
        if (babel > 0)
            std::snprintf(ratio, sizeof ratio, "%.2fx", babel / best[i].seconds);
        // The last column is the extra time over expat alone: 3 s against a floor of 2 s gives
        // +50%.
        std::printf("%-42s %8.2f %8.1f %10.1f %10s %+11.0f%%\n", rows[i].name, best[i].seconds,
                    megabytes / best[i].seconds, best[i].peakMiB, ratio,
                    100.0 * (best[i].seconds / floor - 1.0));
    }
    std::printf("\npeak memory target: under 2 x %.1f MiB = %.1f MiB (plus a few MiB)\n", pointsMiB,
                2 * pointsMiB);
    // The ride goes together with whatever logsplit wrote beside it.
    fs::remove_all(dir);
    return 0;
}
