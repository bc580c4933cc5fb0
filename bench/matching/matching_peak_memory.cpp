// Matches two noisy recordings of one route once (10,000 points each unless
// given) and prints the time, the time per cell and the process's peak
// resident memory, before and after.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/matching/synthetic_tracks.h"
#include "matching/deformation_matching.h"

namespace {
double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}
}  // namespace

int main(int argc, char** argv) {
    size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 10000;
    if (n < 2) {
        std::fprintf(stderr, "usage: %s [points >= 2]\n", argv[0]);
        return 1;
    }
    RefCounterHolder<Buffer<GPSPoint>> a, b;
    synthetic::pair(n, a, b);
    double before = peakMiB();
    ConfDeformationMatchingFilter filter;
    RefCounterHolder<Buffer<CrossInfo<GPSPoint>>> out;
    auto start = std::chrono::steady_clock::now();
    filter.match(a, b, out);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cells = static_cast<double>(n) * static_cast<double>(n);
    std::printf("points %zu x %zu, correspondences %zu\n", n, n, out ? out->size() : 0);
    std::printf("time %.3f s, %.2f ns per cell\n", seconds, seconds * 1e9 / cells);
    std::printf("peak resident memory: %.1f MiB before matching, %.1f MiB (%.1f MB) after\n",
                before, peakMiB(), peakMiB() * 1.048576);
    return 0;
}
