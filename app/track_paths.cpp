/*
 * Sorts track paths into absolute and relative ones and converts between the two by their text.
 */
#include "app/track_paths.h"

#include <cctype>
#include <filesystem>

#include "core/atomic_file.h"

bool isAbsolutePath(const std::string& path) {
    if (path.empty())
        return false;
    if (isPathSeparator(path[0]))
        return true;
    // The cast matters because isalpha is undefined for negative char values. "C:r1.seg" counts as
    // absolute too.
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

std::string resolveTrackPath(const std::string& stored, const std::string& folder) {
    if (stored.empty() || folder.empty() || isAbsolutePath(stored))
        return stored;
    return pathJoin(folder, stored);
}

std::optional<std::string> pathBelowFolder(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty() || path[0] != '/' || folder[0] != '/')
        return std::nullopt;
    std::filesystem::path file = std::filesystem::path(path).lexically_normal();
    std::filesystem::path base = std::filesystem::path(folder).lexically_normal();
    if (!file.has_filename())
        return std::nullopt;  // a folder, not a file
    std::filesystem::path relative = file.lexically_relative(base);
    if (relative.empty() || relative == ".")
        return std::nullopt;
    // Compares the whole first component, so a file named "..a.seg" in the folder is accepted.
    // "/q/r.seg" against "/p" gives "../q/r.seg" and is refused.
    if (*relative.begin() == "..")
        return std::nullopt;
    return relative.generic_string();
}
