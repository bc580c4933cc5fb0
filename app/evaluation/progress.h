#pragma once

// How far an evaluation has come: the stage it is in and how many of that
// stage's jobs are done.
namespace evaluation {

enum class Stage { Tracks, Matching, Merging };

struct Progress {
    Stage stage = Stage::Tracks;
    int done = 0;
    int total = 0;
};

}  // namespace evaluation
