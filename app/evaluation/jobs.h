#pragma once

// The size of the evaluation's thread pool: `--jobs N` on the command line,
// otherwise one thread per processor. One job means today's order: every
// filter, matching and merge runs in turn on the calling thread.
namespace evaluation {

// The number set last (0: none, the default of one per processor).
int requestedJobs();
void setRequestedJobs(int jobs);
// The number of threads evaluations use: the one requested, or one per processor.
int jobs();

}  // namespace evaluation
