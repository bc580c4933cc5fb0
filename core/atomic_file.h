#pragma once

#include <cstdio>
#include <string>

// Writes a file so that the target is either left as it was or replaced whole:
// the data goes to a temporary file in the target's folder, which is flushed
// and renamed over the target only when every write succeeded.
class AtomicFile {
  public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();  // discards the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; null when it cannot be created.
    FILE* open();
    // Flushes, closes and renames; false (and the target untouched) on any error.
    // `writesOk` lets the caller report a write failure it detected itself; pass
    // it straight after that failure, so that errno still tells why.
    bool commit(bool writesOk = true);
    // Why open or commit failed: an errno value (0 when nothing failed), and
    // the system's text for it.
    int error() const { return error_; }
    std::string errorText() const;
    void discard();
    // Gives up the stream to a caller that closes it itself (commit then only renames).
    FILE* stream() const { return file_; }

  private:
    std::string target_;
    std::string temp_;
    FILE* file_ = nullptr;
    int error_ = 0;
};

// Path helpers. Both '/' and '\\' separate path components.
bool isPathSeparator(char c);
// The text after the last separator (the whole path when it has none).
std::string pathFileName(const std::string& path);
// The text before the last separator; a root keeps its separator; empty when
// the path has no separator.
std::string pathDirectory(const std::string& path);
// `directory` and `name` joined by one separator.
std::string pathJoin(const std::string& directory, const std::string& name);
