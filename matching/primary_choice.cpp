#include "matching/primary_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "matching/robust_merge.h"

size_t choosePrimary(const std::vector<const Buffer<GPSPoint>*>& recordings,
                     const positional::Parameters& parameters) {
    const size_t count = recordings.size();
    if (count < 2)
        return 0;
    // distance[c][o]: median distance of c's points matched against o;
    // covered[c][o]: the share of c's points that o matches.
    std::vector<std::vector<double>> distance(count, std::vector<double>(count, 0.0));
    std::vector<std::vector<double>> covered(count, std::vector<double>(count, 0.0));
    for (size_t c = 0; c < count; ++c) {
        const Buffer<GPSPoint>& candidate = *recordings[c];
        for (size_t o = 0; o < count; ++o) {
            if (o == c || candidate.size() < 2 || recordings[o]->size() < 2)
                continue;
            const Buffer<GPSPoint>& other = *recordings[o];
            positional::Result r = positional::matchTracks(candidate, other, parameters);
            std::vector<double> distances;
            for (size_t j = 0; j < r.places.size(); ++j) {
                const positional::Place& p = r.places[j];
                if (p.segment < 0)
                    continue;
                const GPSPoint& a = other[static_cast<size_t>(p.segment)];
                const GPSPoint& b =
                    other[std::min(other.size() - 1, static_cast<size_t>(p.segment) + 1)];
                double n = a.north + p.t * (b.north - a.north);
                double e = a.east + p.t * (b.east - a.east);
                distances.push_back(std::hypot(n - candidate[j].north, e - candidate[j].east));
            }
            distance[c][o] = distances.empty() ? parameters.gate : robust::median(distances);
            covered[c][o] =
                static_cast<double>(distances.size()) / static_cast<double>(candidate.size());
        }
    }
    // A candidate pays for its distance to the others and, at the gate, for
    // every share of another recording it does not cover (a late start, an
    // early end, another street).
    size_t best = 0;
    double bestScore = std::numeric_limits<double>::infinity();
    for (size_t c = 0; c < count; ++c) {
        if (recordings[c]->size() < 2)
            continue;
        double score = 0.0;
        for (size_t o = 0; o < count; ++o)
            if (o != c)
                score += distance[c][o] + parameters.gate * (1.0 - covered[o][c]);
        if (score < bestScore) {
            bestScore = score;
            best = c;
        }
    }
    return best;
}
