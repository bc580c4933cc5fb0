#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

// Writes a file so that the target is either left as it was or replaced whole.
// The data goes to an anonymous file in the target's folder (O_TMPFILE), which
// vanishes by itself if the process dies; once every byte is flushed and
// synced it gets a temporary name and is renamed over the target, and the
// folder is synced. Where the file system has no anonymous files, a named
// temporary file is used instead, removed on failure, on destruction and on
// SIGINT/SIGTERM. A target that is a symbolic link is written through the
// link, and a replaced file keeps its permission bits.
class AtomicFile {
  public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();  // discards the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; null when it cannot be created.
    FILE* open();
    // Flushes, syncs and renames; false (and the target untouched) on any error.
    // `writesOk` lets the caller report a write failure it detected itself; pass
    // it straight after that failure, so that errno still tells why.
    bool commit(bool writesOk = true);
    void discard();
    // The open stream (owned here; commit and discard close it).
    FILE* stream() const { return file_; }
    // Why open or commit failed: an errno value (0 when nothing failed), and
    // the system's text for it.
    int error() const { return error_; }
    std::string errorText() const;
    // The file that is written: the target with its symbolic links followed.
    const std::string& finalTarget() const { return final_; }
    // Whether the open file is anonymous (has no name in the folder yet).
    bool anonymous() const { return anonymous_; }

    // Whether anonymous temporary files are tried at all (true by default);
    // tests switch them off to run the named fallback.
    static void setAnonymousTemporaries(bool enabled);

  private:
    bool openNamed(mode_t mode);
    std::string temporaryName() const;

    std::string target_;
    std::string final_;
    std::string temp_;  // the named temporary file while it exists
    FILE* file_ = nullptr;
    bool anonymous_ = false;
    int slot_ = -1;  // where the named file is registered for signal cleanup
    int error_ = 0;
};

// `path` with the symbolic links of its last component followed (a relative
// link resolved against the link's folder); `path` itself when it is no link.
// A dangling link gives the path it points to, which a write then creates.
std::string followSymlinks(const std::string& path);

// Path helpers. Both '/' and '\\' separate path components.
bool isPathSeparator(char c);
// The text after the last separator (the whole path when it has none).
std::string pathFileName(const std::string& path);
// The text before the last separator; a root keeps its separator; empty when
// the path has no separator.
std::string pathDirectory(const std::string& path);
// `directory` and `name` joined by one separator.
std::string pathJoin(const std::string& directory, const std::string& name);
