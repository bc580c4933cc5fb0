#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    discard();
}

FILE* AtomicFile::open() {
    discard();
    // The temporary file sits next to the target, so that the rename stays on
    // one file system. Its name keeps at most 200 bytes of the target's name:
    // a target whose name is close to the file system's limit must not fail
    // only because the temporary name would be longer still.
    size_t slash = target_.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    constexpr size_t kMaxNameKept = 200;
    std::string pattern =
        target_.substr(0, nameStart) + target_.substr(nameStart, kMaxNameKept) + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    error_ = 0;
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error_ = errno;
        return nullptr;
    }
    // mkstemp creates the file private; give it the mode a plain create would.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        error_ = errno;
        ::close(fd);
        ::unlink(name.data());
        return nullptr;
    }
    temp_ = name.data();
    return file_;
}

bool AtomicFile::commit(bool writesOk) {
    int callerError = errno;
    if (file_ == nullptr)
        return false;
    bool ok = writesOk;
    error_ = ok ? 0 : (callerError != 0 ? callerError : EIO);
    auto failed = [&] {
        if (ok)
            error_ = errno != 0 ? errno : EIO;
        ok = false;
    };
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0)
        failed();
    if (ok && ::fsync(::fileno(file_)) != 0 && errno != EINVAL)
        failed();
    if (std::fclose(file_) != 0)
        failed();
    file_ = nullptr;
    if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0)
        failed();
    if (!ok)
        ::unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

std::string AtomicFile::errorText() const {
    return error_ == 0 ? std::string() : std::string(std::strerror(error_));
}

void AtomicFile::discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}

static size_t lastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

std::string pathFileName(const std::string& path) {
    size_t at = lastSeparator(path);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string pathDirectory(const std::string& path) {
    size_t at = lastSeparator(path);
    if (at == std::string::npos)
        return std::string();
    // A root ("/" or a drive root such as "C:\") keeps its separator.
    if (at == 0)
        return path.substr(0, 1);
    if (at == 2 && path[1] == ':')
        return path.substr(0, 3);
    return path.substr(0, at);
}

std::string pathJoin(const std::string& directory, const std::string& name) {
    if (directory.empty())
        return name;
    if (isPathSeparator(directory.back()))
        return directory + name;
    // Keep the style of the directory: backslashes only where it uses no slash.
    bool backslashOnly =
        directory.find('\\') != std::string::npos && directory.find('/') == std::string::npos;
    return directory + (backslashOnly ? "\\" : "/") + name;
}
