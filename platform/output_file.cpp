// Whole-or-nothing output files: an unnamed file linked under its name, or a temporary name that
// signals clean up.
#include "platform/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string reason(int error_number) {
    return std::strerror(error_number);
}

std::string directory_of(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

constexpr std::string_view temporary_prefix = ".orbita-";
constexpr std::string_view temporary_suffix = ".tmp";

// A hidden name beside the target, unique to this process: .orbita-PID-N.tmp.
std::string temporary_name(const std::string& directory) {
    static std::atomic<unsigned> count{0};
    return (fs::path(directory) / (std::string(temporary_prefix) + std::to_string(::getpid()) +
                                   "-" + std::to_string(++count) + std::string(temporary_suffix)))
        .string();
}

// The process id in a temporary's name; 0 for any other name. (The page has no stale ones.)
[[maybe_unused]] pid_t owner_of_temporary(std::string_view name) {
    if (!name.starts_with(temporary_prefix) || !name.ends_with(temporary_suffix)) return 0;
    name.remove_prefix(temporary_prefix.size());
    name.remove_suffix(temporary_suffix.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == name.size() || dash > 9)
        return 0;
    auto digits = [](std::string_view text) {
        return text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(name.substr(0, dash)) || !digits(name.substr(dash + 1))) return 0;
    return static_cast<pid_t>(std::stol(std::string(name.substr(0, dash))));
}

std::atomic<bool> unnamed_allowed{true};

// Unnamed files are linked through /proc/self/fd, which a sandbox may lack; the browser's file
// system has neither.
bool unnamed_files_possible() {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    static const bool proc_mounted = ::access("/proc/self/fd", X_OK) == 0;
    return proc_mounted && unnamed_allowed.load();
#else
    return false;
#endif
}

// The paths a signal removes: fixed slots, since a handler may neither allocate nor lock. A slot
// is taken (free -> filling), gets its path, and only then counts (active).
enum SlotState : int { slot_free, slot_filling, slot_active };
constexpr std::size_t slot_count = 64;
constexpr std::size_t slot_bytes = 4096;
struct Slot {
    std::atomic<int> state{slot_free};
    char path[slot_bytes] = {};
};
std::array<Slot, slot_count> slots;
constexpr std::array<int, 4> cleaned_signals = {SIGTERM, SIGINT, SIGHUP, SIGXFSZ};

void remove_and_end(int signal_number) {
    for (Slot& slot : slots)
        if (slot.state.load() == slot_active) {
            if (::unlink(slot.path) != 0) ::rmdir(slot.path);
        }
    // The handler was reset on entry: the signal, raised again, ends the process as it would have.
    std::raise(signal_number);
}

// Takes the four signals where nobody else has, looked at anew for each file; a handler the
// program set, or an ignored signal (nohup), stays.
void install_handlers() {
    for (int signal_number : cleaned_signals) {
        struct sigaction old {};
        if (::sigaction(signal_number, nullptr, &old) != 0) continue;
        if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        action.sa_flags = SA_RESETHAND;
        sigfillset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
    }
}

// Past the file size limit a write fails with EFBIG instead of ending the process.
void ignore_file_size_signal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

// Kept absolute, so that a later change of directory does not move it.
std::string absolute_path(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute.string();
}

}  // namespace

void remove_on_signal(const std::string& given) {
    const std::string path = absolute_path(given);
    if (path.empty() || path.size() >= slot_bytes) return;
    install_handlers();
    for (Slot& slot : slots) {
        int expected = slot_free;
        if (!slot.state.compare_exchange_strong(expected, slot_filling)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.state.store(slot_active);
        return;
    }
}

void forget_on_signal(const std::string& given) {
    const std::string path = absolute_path(given);
    for (Slot& slot : slots) {
        int expected = slot_active;
        if (!slot.state.compare_exchange_strong(expected, slot_filling)) continue;
        if (path == slot.path) {
            slot.path[0] = '\0';
            slot.state.store(slot_free);
            return;
        }
        slot.state.store(slot_active);
    }
}

void set_unnamed_output_files(bool allowed) {
    unnamed_allowed.store(allowed);
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::open(const std::string& path, std::string& error, std::optional<mode_t> mode) {
    discard();
    ignore_file_size_signal();
    const std::string directory = directory_of(path);
    const mode_t permissions = mode.value_or(0666);
    write_errno_ = 0;
    if (unnamed_files_possible()) {
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
        descriptor_ = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
#endif
        if (descriptor_ < 0) {
            // A directory that is missing or refuses files fails as a named file would; a file
            // system without unnamed files takes the named one.
            const int unnamed_errno = errno;
            if (unnamed_errno == ENOENT || unnamed_errno == ENOTDIR || unnamed_errno == EACCES ||
                unnamed_errno == EROFS || unnamed_errno == ENOSPC || unnamed_errno == EDQUOT ||
                unnamed_errno == EMFILE || unnamed_errno == ENFILE) {
                error = "cannot write " + path + ": " + reason(unnamed_errno);
                return false;
            }
        }
    }
    while (descriptor_ < 0) {
        // Known to the signal handlers before it exists, so that no moment leaves it behind.
        std::string temporary = temporary_name(directory);
        remove_on_signal(temporary);
        descriptor_ =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
        if (descriptor_ >= 0) {
            temporary_ = temporary;
            break;
        }
        const int open_errno = errno;
        forget_on_signal(temporary);
        if (open_errno != EEXIST) {
            error = "cannot write " + path + ": " + reason(open_errno);
            return false;
        }
    }
    // An explicit mode is kept whatever the umask.
    if (mode) (void)::fchmod(descriptor_, *mode);
    path_ = path;
    return true;
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (descriptor_ < 0) return false;
    if (write_errno_ != 0) return false;
    const auto* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(descriptor_, bytes + done, size - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            write_errno_ = written < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

bool OutputFile::commit(std::string& error) {
    if (descriptor_ < 0) {
        error = "cannot write " + path_ + ": not open";
        return false;
    }
    int failure = write_errno_;
    if (failure == 0 && synced_ && ::fsync(descriptor_) != 0 && errno != EINVAL && errno != ENOSYS)
        failure = errno;
    std::string named = temporary_;
    bool in_place = false;
    if (failure == 0 && named.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        // Where no file has the name yet the link gives it at once.
        in_place =
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    if (failure == 0 && named.empty() && !in_place) {
        // Else the unnamed file gets a hidden name first, since a link cannot replace a file.
        named = temporary_name(directory_of(path_));
        remove_on_signal(named);
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            failure = errno;
            forget_on_signal(named);
            named.clear();
        }
    }
    if (::close(descriptor_) != 0 && failure == 0 && errno != EINTR) failure = errno;
    descriptor_ = -1;
    if (failure == 0 && !in_place && std::rename(named.c_str(), path_.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        if (!named.empty()) ::unlink(named.c_str());
        error = "cannot write " + path_ + ": " + reason(failure);
    }
    if (!named.empty()) forget_on_signal(named);
    temporary_.clear();
    return failure == 0;
}

void OutputFile::discard() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        forget_on_signal(temporary_);
        temporary_.clear();
    }
}

std::string OutputFile::content_path() const {
    if (!temporary_.empty()) return temporary_;
    return "/proc/self/fd/" + std::to_string(descriptor_);
}

bool write_whole_file(const std::string& path, std::string_view bytes, std::string& error) {
    OutputFile file;
    if (!file.open(path, error)) return false;
    file.write(bytes);
    return file.commit(error);
}

std::string output_problem(const std::string& path) {
    std::error_code ec;
    if (path.empty()) return "no file name";
    if (fs::is_directory(path, ec)) return "cannot write " + path + ": it is a directory";
    const std::string directory = directory_of(path);
    if (!fs::is_directory(directory, ec))
        return "cannot write " + path + ": no directory " + directory;
    if (::access(directory.c_str(), W_OK | X_OK) != 0)
        return "cannot write " + path + ": " + reason(errno);
    return {};
}

int remove_stale_temporaries(const std::string& directory) {
#ifdef __EMSCRIPTEN__
    // The page keeps only finished files, and every run has the same process id.
    (void)directory;
    return 0;
#else
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t owner = owner_of_temporary(entry->d_name);
        if (owner <= 0 || owner == ::getpid()) continue;
        // Only a process that is gone: a running one, or one of another user (EPERM), keeps it.
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        struct stat status {};
        if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
#endif
}

}  // namespace platform
