#include "core/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

std::atomic<bool> gAnonymousEnabled{true};

// ---- named temporary files that SIGINT and SIGTERM remove

// A fixed table, so that the signal handler touches only lock-free atomics and
// memory that never moves.
constexpr int kSlotCount = 64;
struct Slot {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 armed
    char path[PATH_MAX];
};
Slot gSlots[kSlotCount];
const int kCleanedSignals[2] = {SIGINT, SIGTERM};
struct sigaction gPrevious[2];
std::once_flag gHandlersInstalled;

void onTerminatingSignal(int signal, siginfo_t* info, void* context) {
    const struct sigaction& previous = gPrevious[signal == SIGINT ? 0 : 1];
    // A program with a handler of its own decides itself whether it ends; its
    // writers then clean up as they are destroyed.
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action ends the process: take the temporary files along.
    for (Slot& slot : gSlots)
        if (slot.state.load() == 2)
            ::unlink(slot.path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void installHandlers() {
    for (int i = 0; i < 2; ++i) {
        struct sigaction current {};
        if (::sigaction(kCleanedSignals[i], nullptr, &current) != 0)
            continue;
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN)
            continue;  // an ignored signal ends nothing
        gPrevious[i] = current;
        struct sigaction ours {};
        ours.sa_sigaction = onTerminatingSignal;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        ::sigaction(kCleanedSignals[i], &ours, nullptr);
    }
}

// Registers `path` for removal on a terminating signal; -1 when the table is
// full (the file is then still removed on failure and destruction).
int arm(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    std::call_once(gHandlersInstalled, installHandlers);
    for (int i = 0; i < kSlotCount; ++i) {
        int expected = 0;
        if (gSlots[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
            gSlots[i].state.store(2);
            return i;
        }
    }
    return -1;
}

void disarm(int& slot) {
    if (slot >= 0)
        gSlots[slot].state.store(0);
    slot = -1;
}

// ---- paths

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether anonymous files can be given a name later: that goes through /proc.
bool canLinkAnonymous() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // the rename has happened; a folder that cannot be synced changes nothing
    ::close(fd);
}

}  // namespace

std::string followSymlinks(const std::string& path) {
    std::string current = path;
    // As many links as the system follows in one path.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::vector<char> buffer(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) +
                                 1);
        ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size());
        if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
            return current;
        std::string link(buffer.data(), static_cast<size_t>(length));
        if (link[0] == '/') {
            current = link;
        } else {
            std::string folder = folderOf(current);
            current = folder == "/" ? "/" + link : folder + "/" + link;
        }
    }
    return current;
}

void AtomicFile::setAnonymousTemporaries(bool enabled) {
    gAnonymousEnabled.store(enabled);
}

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() {
    discard();
}

// A fresh name next to the target that keeps at most 200 bytes of the
// target's name: a target whose name is close to the file system's limit must
// not fail only because the temporary name would be longer still.
std::string AtomicFile::temporaryName() const {
    static std::atomic<unsigned> counter{0};
    size_t slash = final_.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    constexpr size_t kMaxNameKept = 200;
    unsigned long long mix = static_cast<unsigned long long>(
                                 std::chrono::steady_clock::now().time_since_epoch().count()) *
                                 0x9E3779B97F4A7C15ULL ^
                             (static_cast<unsigned long long>(::getpid()) << 20) ^
                             counter.fetch_add(1);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += kLetters[mix % 62];
        mix /= 62;
    }
    return final_.substr(0, nameStart) + final_.substr(nameStart, kMaxNameKept) + ".tmp-" + suffix;
}

bool AtomicFile::openNamed(mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = temporaryName();
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            error_ = errno;
            return false;
        }
        temp_ = name;
        slot_ = arm(temp_);
        file_ = ::fdopen(fd, "wb");
        if (file_ == nullptr) {
            error_ = errno;
            ::close(fd);
            discard();
            return false;
        }
        return true;
    }
    error_ = EEXIST;
    return false;
}

FILE* AtomicFile::open() {
    discard();
    error_ = 0;
    final_ = followSymlinks(target_);
    struct stat existing {};
    bool replaces = ::stat(final_.c_str(), &existing) == 0;
    if (replaces && !S_ISREG(existing.st_mode)) {
        // A folder or device of that name is not replaced by a file.
        error_ = S_ISDIR(existing.st_mode) ? EISDIR : EEXIST;
        return nullptr;
    }
    struct stat link {};
    if (::lstat(final_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        error_ = ELOOP;  // links in a circle
        return nullptr;
    }
    // A new file gets what a plain create would give (the umask applies).
    mode_t mode = 0666;
    std::string folder = folderOf(final_);
    int fd = -1;
    if (gAnonymousEnabled.load() && canLinkAnonymous()) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // Without support in the kernel or the file system: the named fallback.
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error_ = errno;
            return nullptr;
        }
    }
    if (fd >= 0) {
        file_ = ::fdopen(fd, "wb");
        if (file_ == nullptr) {
            error_ = errno;
            ::close(fd);
            return nullptr;
        }
        anonymous_ = true;
    } else if (!openNamed(mode)) {
        return nullptr;
    }
    if (replaces) {
        // The replaced file's owner (where we may set it) and permission bits.
        int out = ::fileno(file_);
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            (void)::fchown(out, existing.st_uid, existing.st_gid);
        ::fchmod(out, existing.st_mode & 07777);
    }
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
    int fd = ::fileno(file_);
    if (ok && ::fsync(fd) != 0 && errno != EINVAL)
        failed();
    if (ok && anonymous_) {
        // The complete file gets a name of its own; only from here until the
        // rename can a dying process leave it behind.
        std::string procPath = "/proc/self/fd/" + std::to_string(fd);
        bool linked = false;
        for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
            std::string name = temporaryName();
            if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                temp_ = name;
                slot_ = arm(temp_);
                linked = true;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (!linked)
            failed();
    }
    if (std::fclose(file_) != 0)
        failed();
    file_ = nullptr;
    anonymous_ = false;
    if (ok && std::rename(temp_.c_str(), final_.c_str()) != 0)
        failed();
    if (ok) {
        disarm(slot_);
        temp_.clear();
        syncFolder(folderOf(final_));
    }
    discard();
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
    anonymous_ = false;
    // Removed before it leaves the signal table, so that no moment is left
    // in which a signal would miss it.
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    disarm(slot_);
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
