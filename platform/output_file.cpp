// Whole-or-nothing output files: an unnamed file linked under its name, or a temporary name that
// signals clean up.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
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

// A hidden name beside the target, unique to this process.
std::string temporary_name(const std::string& directory) {
    static std::atomic<unsigned> count{0};
    return (fs::path(directory) /
            (".orbita-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".tmp"))
        .string();
}

// The paths a signal removes: fixed slots, since a handler may neither allocate nor lock.
constexpr std::size_t slot_count = 16;
constexpr std::size_t slot_bytes = 4096;
struct Slot {
    std::atomic<bool> used{false};
    char path[slot_bytes] = {};
};
std::array<Slot, slot_count> slots;
constexpr std::array<int, 4> cleaned_signals = {SIGTERM, SIGINT, SIGHUP, SIGXFSZ};

void remove_and_end(int signal_number) {
    for (Slot& slot : slots)
        if (slot.used.load()) {
            if (::unlink(slot.path) != 0) ::rmdir(slot.path);
        }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Takes the four signals where nobody else has; a handler the program set stays.
void install_handlers() {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return;
    for (int signal_number : cleaned_signals) {
        struct sigaction old {};
        if (::sigaction(signal_number, nullptr, &old) != 0) continue;
        if (old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace

void remove_on_signal(const std::string& path) {
    if (path.size() >= slot_bytes) return;
    install_handlers();
    for (Slot& slot : slots) {
        bool expected = false;
        if (!slot.used.load() && slot.path[0] == '\0') {
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            if (slot.used.compare_exchange_strong(expected, true)) return;
            slot.path[0] = '\0';
        }
    }
}

void forget_on_signal(const std::string& path) {
    for (Slot& slot : slots)
        if (slot.used.load() && path == slot.path) {
            slot.used.store(false);
            slot.path[0] = '\0';
            return;
        }
}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::open(const std::string& path, std::string& error, std::optional<mode_t> mode) {
    discard();
    // Past the file size limit a write fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::string directory = directory_of(path);
    const mode_t permissions = mode.value_or(0666);
    int unnamed_errno = 0;
#ifdef O_TMPFILE
    descriptor_ = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, permissions);
    unnamed_errno = errno;
#endif
    if (descriptor_ < 0) {
        if (unnamed_errno == ENOENT || unnamed_errno == ENOTDIR || unnamed_errno == EACCES ||
            unnamed_errno == EROFS) {
            error = "cannot write " + path + ": " + reason(unnamed_errno);
            return false;
        }
        for (;;) {
            std::string temporary = temporary_name(directory);
            descriptor_ =
                ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
            if (descriptor_ >= 0) {
                temporary_ = temporary;
                remove_on_signal(temporary_);
                break;
            }
            if (errno != EEXIST) {
                error = "cannot write " + path + ": " + reason(errno);
                return false;
            }
        }
    }
    // An explicit mode is kept whatever the umask.
    if (mode) (void)::fchmod(descriptor_, *mode);
    path_ = path;
    write_errno_ = 0;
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
    if (failure == 0 && ::fsync(descriptor_) != 0 && errno != EINVAL) failure = errno;
    std::string named = temporary_;
    if (failure == 0 && named.empty()) {
        // The unnamed file gets a hidden name first, since a link cannot replace a file.
        named = temporary_name(directory_of(path_));
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            failure = errno;
            named.clear();
        }
    }
    if (::close(descriptor_) != 0 && failure == 0) failure = errno;
    descriptor_ = -1;
    if (failure == 0 && std::rename(named.c_str(), path_.c_str()) != 0) failure = errno;
    if (failure != 0) {
        if (!named.empty()) ::unlink(named.c_str());
        error = "cannot write " + path_ + ": " + reason(failure);
    }
    if (!temporary_.empty()) forget_on_signal(temporary_);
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

}  // namespace platform
