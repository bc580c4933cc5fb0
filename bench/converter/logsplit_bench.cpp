// Converting a 10^6-point UTM log: logsplit end to end (a child process, as a
// user runs it), the reader alone, and a scan with the bare automaton over
// the same lines, in one run so that the figures can be compared.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "converter/data_parser.h"
#include "converter/gps_file.h"
#include "converter/line_reader.h"

// POSIX leaves the declaration of environ to the program; it is passed on so that the child gets
// this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kPoints = 1000000;
constexpr int kPointsPerSegment = 100000;

// The log and the .seg files share dir, which main removes at the end.
struct LogFixture {
    fs::path dir;
    fs::path log;
    int64_t bytes = 0;
};

// A deterministic walk in zone 33: one track log, ten segments.
LogFixture& fixture() {
    // The static is initialised once, on the first call. main makes that call before the
    // benchmarks run, so writing the log is never timed.
    static LogFixture f = [] {
        LogFixture made;
        // The process id keeps two benchmarks running at once out of each other's directory.
        made.dir = fs::temp_directory_path() / ("pw_logsplit_bench_" + std::to_string(::getpid()));
        fs::create_directories(made.dir);
        made.log = made.dir / "big.txt";
        FILE* out = std::fopen(made.log.c_str(), "wb");
        std::fputs("M UTM\nN New Track Log Start - BENCH, 1\n", out);
        // A linear congruential generator: unsigned overflow wraps modulo 2^32 by definition, so
        // the sequence is the same everywhere. The shift and mask give values from 0 to 32767.
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return (state >> 16) & 0x7fff;
        };
        double east = 614803.0, north = 5451524.0, altitude = 345.0;
        for (int i = 0; i < kPoints; ++i) {
            // The log start above opens the first segment; i = 100,000, 200,000 up to 900,000 open
            // nine more, ten in all.
            if (i > 0 && i % kPointsPerSegment == 0)
                std::fputs("N New Track Segment Start\n", out);
            // next() % 2001 runs from 0 to 2000, so each step lies between -1.000 and +1.000 m.
            east += (next() % 2001) / 1000.0 - 1.0;
            north += (next() % 2001) / 1000.0 - 1.0;
            altitude += (next() % 201) / 100.0 - 1.0;
            // Reflected at zero, so the altitude never goes negative.
            if (altitude < 0)
                altitude = -altitude;
            // One point a second, wrapping at midnight while the date stays fixed: point 86,399 is
            // stamped 23:59:59 and point 86,400 is 00:00:00 again.
            int s = i % 86400;
            std::fprintf(out, "T 33U %.2f %.2f 05.05.2003 %02d:%02d:%02d; %.1f; 0;\n", east, north,
                         s / 3600, s / 60 % 60, s % 60, altitude);
        }
        // Closed before the size is asked for, since the end of the log may still be in the stdio
        // buffer.
        std::fclose(out);
        made.bytes = static_cast<int64_t>(fs::file_size(made.log));
        return made;
    }();
    return f;
}

// Both figures are totals over all iterations; the library divides them by the measured time.
void setRates(benchmark::State& state, int64_t bytes) {
    state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
    state.counters["points/s"] =
        benchmark::Counter(static_cast<double>(kPoints) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_LogsplitEndToEnd(benchmark::State& state) {
    LogFixture& f = fixture();
    std::string program = LOGSPLIT_PATH;
    std::string argument = f.log.string();
    double cpuSeconds = 0;
    for (auto _ : state) {
        // Each run writes its files anew rather than replacing the last run's.
        state.PauseTiming();
        for (auto& e : fs::directory_iterator(f.dir))
            if (e.path().extension() == ".seg")
                fs::remove(e.path());
        rusage before{};
        // These figures add up all children waited for so far, so one run's share is the
        // difference between two readings.
        getrusage(RUSAGE_CHILDREN, &before);
        state.ResumeTiming();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only standard output is discarded; error messages from logsplit still reach the
        // terminal.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        char* argv[] = {program.data(), argument.data(), nullptr};
        pid_t pid = 0;
        // posix_spawn returns an error number directly, zero meaning success.
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start logsplit");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status, so WIFEXITED is asked first.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("logsplit failed");
            break;
        }
        state.PauseTiming();
        // A child's usage is counted only once it has been waited for, so this reading must come
        // after waitpid.
        rusage after{};
        getrusage(RUSAGE_CHILDREN, &after);
        auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
        cpuSeconds += seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                      seconds(before.ru_stime);
        state.ResumeTiming();
    }
    // The time the process computed, without waiting for the disk (the
    // segment files are flushed to it before they are renamed into place).
    if (cpuSeconds > 0) {
        double runs = static_cast<double>(state.iterations());
        state.counters["cpu_MB/s"] = static_cast<double>(f.bytes) * runs / cpuSeconds / 1e6;
        state.counters["cpu_points/s"] = kPoints * runs / cpuSeconds;
    }
    setRates(state, f.bytes);
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    // Linux reports ru_maxrss in KiB. It is the largest peak of any child so far, not a sum, so no
    // reading before the loop is subtracted.
    double peak = static_cast<double>(usage.ru_maxrss) * 1024.0;
    // The yardstick for the peak: the size of all points held as GPSPoint. A ratio of 2 means
    // logsplit needed twice that.
    double parsed = static_cast<double>(kPoints) * sizeof(GPSPoint);
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak/points"] = peak / parsed;
}

// A new GPSFile in each iteration, so that every read starts without earlier track logs.
void BM_ReaderOnly(benchmark::State& state) {
    LogFixture& f = fixture();
    for (auto _ : state) {
        GPSFile file;
        file.addRef();
        if (file.read(f.log.string()) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(file.trackLogs.size());
    }
    setRates(state, f.bytes);
}

// The same lines through the same automata, with nothing captured or built.
void BM_AutomatonScan(benchmark::State& state) {
    // The automata are built once, outside the timed loop, so only reading and matching are
    // measured.
    LogFixture& f = fixture();
    DataParser mode(kModePattern), logStart(kLogStartPattern), segmentStart(kSegmentStartPattern),
        utm(kUtmPointPattern);
    for (DataParser* p : {&mode, &logStart, &segmentStart, &utm})
        p->addRef();
    for (auto _ : state) {
        FILE* in = std::fopen(f.log.c_str(), "rt");
        LineReader lines(in);
        size_t length = 0;
        int64_t matched = 0;
        while (const char* line = lines.next(length)) {
            // The first letter picks the automaton, so a line is not tried against patterns for
            // other kinds of line.
            switch (line[0]) {
                case 'M':
                    matched += mode.match(line, nullptr, nullptr);
                    break;
                case 'N':
                    // The log start is tried only when the segment start does not match, and the
                    // line adds at most 1 to the count.
                    matched += segmentStart.match(line, nullptr, nullptr) ||
                               logStart.match(line, nullptr, nullptr);
                    break;
                case 'T':
                    matched += utm.match(line, nullptr, nullptr);
                    break;
                default:
                    break;
            }
        }
        std::fclose(in);
        benchmark::DoNotOptimize(matched);
    }
    setRates(state, f.bytes);
}

BENCHMARK(BM_AutomatonScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReaderOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Real time is needed here because the work is done in a child, whose CPU time is not part of this
// process's own. The five iterations are fixed, so the library does not look for a count itself.
BENCHMARK(BM_LogsplitEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Calling fixture() here writes the log before the first benchmark starts.
    std::printf("log: %lld bytes, %d points\n", static_cast<long long>(fixture().bytes), kPoints);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(fixture().dir);
    return 0;
}
