// The printer port: one buffered byte sink behind the text stream and the BIOS printer service,
// written without blocking, so that a printer that takes no bytes is let go instead of waited for.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "platform/files.h"

extern char** environ;

namespace platform {

namespace {

enum class SinkKind { none, file, command };

// Bytes are collected and written in large blocks, so a hardcopy costs a few dozen system calls.
constexpr std::size_t flush_threshold_bytes = 64 * 1024;

// A printer that takes no byte for this long is not ready: a spooler or a pipe takes the next
// block within milliseconds, and a user waiting longer would think the program hung.
constexpr int default_not_ready_ms = 5000;
constexpr long longest_not_ready_ms = 3600 * 1000;
// A command asked to end (SIGTERM) gets this long to tidy up before it is killed.
constexpr int termination_grace_ms = 500;
// How often the end of a hardcopy looks whether the command has taken its bytes or has ended.
constexpr int wait_step_ms = 2;
// A command that has taken every byte gets this long (at most the not-ready time) to end with the
// hardcopy; one still working then (a printer rendering its pages) is left to finish.
constexpr int finish_wait_ms = 500;

using Clock = std::chrono::steady_clock;

int not_ready_ms_from_environment() {
    const char* value = std::getenv("ORBITA_PRINTER_TIMEOUT_MS");
    if (value == nullptr || *value < '0' || *value > '9') return default_not_ready_ms;
    char* end = nullptr;
    errno = 0;
    const long ms = std::strtol(value, &end, 10);
    if (errno != 0 || *end != '\0' || ms < 1 || ms > longest_not_ready_ms)
        return default_not_ready_ms;
    return static_cast<int>(ms);
}

void nap(int ms) {
    ::poll(nullptr, 0, ms);
}

int milliseconds_until(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

struct PrinterPort {
    bool configured = false;  // ORBITA_PRINTER has been read
    SinkKind kind = SinkKind::none;
    std::string target;  // the absolute file path or the command
    std::chrono::milliseconds not_ready_time{default_not_ready_ms};
    int fd = -1;  // the open file, or the write end of the command's standard input
    pid_t child = -1;
    // Commands that took every byte of their hardcopy and were still working at its end; reaped
    // without waiting at the next hardcopy and at the end of the program.
    std::vector<pid_t> finishing;
    // Set during a hardcopy once the sink has failed: its remaining bytes are dropped.
    PrinterFault fault = PrinterFault::none;
    std::string buffer;
    std::size_t sent_bytes = 0;     // handed to the port during this hardcopy
    std::size_t written_bytes = 0;  // taken by write()
    std::size_t unread_bytes = 0;   // left in the pipe by a command that ended
    std::optional<std::uint8_t> status_for_test;
    bool signals_saved = false;
    struct sigaction old_sigpipe {};
    struct sigaction old_sigxfsz {};

    PrinterPort() = default;
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;
    ~PrinterPort() {
        close_sink();
        reap_finishing();
    }

    void configure() {
        if (configured) return;
        configured = true;
        not_ready_time = std::chrono::milliseconds(not_ready_ms_from_environment());
        const char* value = std::getenv("ORBITA_PRINTER");
        std::string setting = value ? value : "";
        if (setting.empty()) {
            kind = SinkKind::none;
        } else if (setting.front() == '|') {
            kind = SinkKind::command;
            target = setting.substr(1);
        } else {
            // Resolved now, so that a later change of directory does not move the printer.
            kind = SinkKind::file;
            std::error_code ec;
            std::filesystem::path path = std::filesystem::absolute(setting, ec);
            target = ec ? setting : path.string();
        }
    }

    // While a sink is open, a reader that went away gives EPIPE and a file at the size limit
    // EFBIG, instead of a signal that ends the program.
    void ignore_signals() {
        if (signals_saved) return;
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        signals_saved = ::sigaction(SIGPIPE, &ignore, &old_sigpipe) == 0 &&
                        ::sigaction(SIGXFSZ, &ignore, &old_sigxfsz) == 0;
    }

    void restore_signals() {
        if (!signals_saved) return;
        ::sigaction(SIGPIPE, &old_sigpipe, nullptr);
        ::sigaction(SIGXFSZ, &old_sigxfsz, nullptr);
        signals_saved = false;
    }

    bool open_sink() {
        if (fd >= 0) return true;
        if (kind == SinkKind::file) {
            // Without O_NONBLOCK a FIFO with no reader would block here; it fails with ENXIO
            // instead, a printer that is not ready.
            fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK,
                        0666);
            if (fd >= 0) ignore_signals();
            return fd >= 0;
        }
        if (kind == SinkKind::command) return start_command();
        return false;
    }

    // The command gets the bytes on its standard input; /bin/sh -c takes the setting as one
    // argument, so only the user's own setting decides what runs. It leads a process group of its
    // own, so that ending it ends whatever it started too.
    bool start_command() {
        if (target.find_first_not_of(" \t") == std::string::npos) return false;
        int pipe_fds[2] = {-1, -1};
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
        // Only our end is non-blocking; the command reads as from any pipe.
        if (::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK) != 0) {
            ::close(pipe_fds[0]);
            ::close(pipe_fds[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGXFSZ);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
        std::string shell = "/bin/sh", dash_c = "-c";
        char* argv[] = {shell.data(), dash_c.data(), target.data(), nullptr};
        pid_t pid = -1;
        const int error = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pipe_fds[0]);
        if (error != 0) {
            ::close(pipe_fds[1]);
            return false;
        }
        ignore_signals();
        child = pid;
        fd = pipe_fds[1];
        return true;
    }

    // Waits until the sink takes bytes again (or reports an error) or the deadline passes.
    bool wait_writable(Clock::time_point deadline) const {
        pollfd entry{fd, POLLOUT, 0};
        for (;;) {
            const int n = ::poll(&entry, 1, milliseconds_until(deadline));
            if (n > 0) return true;
            if (n == 0) return false;
            if (errno != EINTR) return true;  // the next write reports the error
        }
    }

    void write_buffer() {
        std::size_t done = 0;
        Clock::time_point deadline = Clock::now() + not_ready_time;
        while (fd >= 0 && done < buffer.size()) {
            const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                written_bytes += static_cast<std::size_t>(n);
                deadline = Clock::now() + not_ready_time;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait_writable(deadline)) give_up(PrinterFault::not_ready);
            } else {
                give_up(PrinterFault::bytes_lost);
            }
        }
        buffer.clear();
    }

    // The sink takes no more bytes during this hardcopy: a command that is stuck is ended now.
    void give_up(PrinterFault why) {
        if (fault == PrinterFault::none) fault = why;
        buffer.clear();
        if (child > 0) {
            end_command(why == PrinterFault::not_ready);
        } else if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        restore_signals();
    }

    // Whether the command has ended; it stays a zombie, so that its process group cannot be
    // taken by another process before it is reaped.
    bool child_ended() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
               info.si_pid != 0;
    }

    std::size_t pipe_unread() const {
        int count = 0;
        return ::ioctl(fd, FIONREAD, &count) == 0 && count > 0 ? static_cast<std::size_t>(count)
                                                               : 0;
    }

    // Ends the command's process group by its id: asked first, then killed. The command itself
    // is killed by its own id too, in case it has left its group.
    void stop_child() {
        ::kill(-child, SIGTERM);
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(termination_grace_ms);
        while (!child_ended() && Clock::now() < deadline) nap(wait_step_ms);
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        reap_child();
    }

    void reap_child() {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        child = -1;
    }

    void reap_finishing() {
        std::erase_if(finishing, [](pid_t pid) {
            int status = 0;
            pid_t reaped = 0;
            do {
                reaped = ::waitpid(pid, &status, WNOHANG);
            } while (reaped < 0 && errno == EINTR);
            return reaped != 0;
        });
    }

    // The end of the command's run. A stuck one is ended at once; otherwise it has the not-ready
    // time to take what is left in its pipe. Bytes still in the pipe when it ended never reached
    // it. One that took every byte is not stuck, however long it works on them: it gets a moment
    // to end and is otherwise left to finish. One that refused bytes has the not-ready time to end.
    void end_command(bool stuck) {
        if (!stuck && fault == PrinterFault::none) {
            Clock::time_point deadline = Clock::now() + not_ready_time;
            std::size_t left = pipe_unread();
            while (left > 0 && !child_ended()) {
                if (Clock::now() >= deadline) {
                    stuck = true;
                    break;
                }
                nap(wait_step_ms);
                const std::size_t now_left = pipe_unread();
                if (now_left < left) deadline = Clock::now() + not_ready_time;
                left = now_left;
            }
        }
        if (stuck) {
            if (fault == PrinterFault::none) fault = PrinterFault::not_ready;
            stop_child();
        }
        unread_bytes = pipe_unread();
        ::close(fd);
        fd = -1;
        if (child > 0) {
            const bool took_every_byte = fault == PrinterFault::none && unread_bytes == 0;
            const Clock::time_point deadline =
                Clock::now() +
                (took_every_byte
                     ? std::min(not_ready_time, std::chrono::milliseconds(finish_wait_ms))
                     : not_ready_time);
            while (!child_ended() && Clock::now() < deadline) nap(wait_step_ms);
            if (child_ended()) {
                reap_child();
            } else if (took_every_byte) {
                finishing.push_back(child);
                child = -1;
            } else {
                if (fault == PrinterFault::none) fault = PrinterFault::not_ready;
                stop_child();
            }
        }
        if (unread_bytes > 0 && fault == PrinterFault::none) fault = PrinterFault::bytes_lost;
    }

    void close_sink() {
        if (fd >= 0 && !buffer.empty()) write_buffer();
        buffer.clear();
        if (child > 0) {
            end_command(false);
        } else if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        restore_signals();
    }

    void put(std::string_view bytes) {
        configure();
        sent_bytes += bytes.size();
        if (kind == SinkKind::none || fault != PrinterFault::none) return;
        if (!open_sink()) {
            fault = PrinterFault::bytes_lost;
            return;
        }
        buffer.append(bytes);
        if (buffer.size() >= flush_threshold_bytes) write_buffer();
    }

    std::uint8_t status() {
        configure();
        if (status_for_test) return *status_for_test;
        if (fault == PrinterFault::not_ready) return printer_status_timed_out;
        switch (kind) {
            case SinkKind::none:
                return printer_status_absent;
            case SinkKind::file:
                return fault == PrinterFault::none && open_sink() ? printer_status_ready
                                                                  : printer_status_off_line;
            case SinkKind::command:
                // The command itself starts with the first byte of a hardcopy.
                return fault == PrinterFault::none &&
                               target.find_first_not_of(" \t") != std::string::npos
                           ? printer_status_ready
                           : printer_status_off_line;
        }
        return printer_status_absent;
    }

    void clear_hardcopy() {
        fault = PrinterFault::none;
        sent_bytes = 0;
        written_bytes = 0;
        unread_bytes = 0;
    }
};

PrinterPort& port() {
    static PrinterPort instance;
    return instance;
}

}  // namespace

void open_printer_stream() {
    port().configure();
}

bool printer_set_up() {
    port().configure();
    return port().kind != SinkKind::none;
}

void printer_stream_write(std::string_view bytes) {
    port().put(bytes);
}

std::uint8_t bios_print_byte(std::uint8_t byte) {
    const char c = static_cast<char>(byte);
    port().put(std::string_view(&c, 1));
    const std::uint8_t status = port().status();
    return status == printer_status_ready ? status
                                          : static_cast<std::uint8_t>(status | printer_time_out);
}

std::uint8_t bios_printer_status() {
    return port().status();
}

void begin_hardcopy() {
    PrinterPort& p = port();
    p.configure();
    p.reap_finishing();
    p.clear_hardcopy();
}

HardcopyResult end_hardcopy() {
    PrinterPort& p = port();
    // The file is opened again for the next hardcopy, so that it may be moved away in between.
    p.close_sink();
    if (p.kind == SinkKind::file) (void)store_host_file(p.target, p.target);
    const HardcopyResult result{p.fault, p.sent_bytes, p.written_bytes - p.unread_bytes};
    log_event("print " + std::to_string(result.delivered_bytes));
    p.clear_hardcopy();
    return result;
}

void reset_printer_port() {
    PrinterPort& p = port();
    p.close_sink();
    p.reap_finishing();
    p.configured = false;
    p.kind = SinkKind::none;
    p.target.clear();
    p.clear_hardcopy();
    p.status_for_test.reset();
}

void set_printer_status_for_test(std::optional<std::uint8_t> status) {
    port().status_for_test = status;
}

}  // namespace platform
