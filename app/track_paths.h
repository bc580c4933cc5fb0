#pragma once

#include <optional>
#include <string>

// Track paths in project files. A track in or below the project's folder is
// stored relative to it ("r1.seg", "sub/r2.seg"), so that a project folder can
// be moved or sent together with its recordings; every other path is stored
// as it was given. Reading resolves a relative path against the folder of the
// project it was read from.

// Whether `path` starts at a root: a separator, or a drive letter and a colon
// as paths stored by other systems carry.
bool isAbsolutePath(const std::string& path);

// The file a stored path names: an absolute or empty path as it is, any other
// joined to `folder` (when `folder` is not empty).
std::string resolveTrackPath(const std::string& stored, const std::string& folder);

// `path` relative to `folder`, with '/' separators and no "./", when it lies
// in or below `folder` (both absolute; compared by their text after folding
// "." and ".." away); none otherwise.
std::optional<std::string> pathBelowFolder(const std::string& path, const std::string& folder);
