// The printer port: one buffered byte sink behind the text stream and the BIOS printer service.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/event_log.h"

extern char** environ;

namespace platform {

namespace {

enum class SinkKind { none, file, command };

// Bytes are collected and written in large blocks, so a hardcopy costs a few dozen system calls.
constexpr std::size_t flush_threshold_bytes = 64 * 1024;

struct PrinterPort {
    bool configured = false;  // ORBITA_PRINTER has been read
    SinkKind kind = SinkKind::none;
    std::string target;  // the absolute file path or the command
    int fd = -1;         // the open file, or the write end of the command's standard input
    pid_t child = -1;
    // The sink failed during this hardcopy: its remaining bytes are dropped.
    bool failed = false;
    std::string buffer;
    std::size_t hardcopy_bytes = 0;
    std::optional<std::uint8_t> status_for_test;
    bool sigpipe_saved = false;
    struct sigaction old_sigpipe {};

    PrinterPort() = default;
    PrinterPort(const PrinterPort&) = delete;
    PrinterPort& operator=(const PrinterPort&) = delete;
    ~PrinterPort() { close_sink(); }

    void configure() {
        if (configured) return;
        configured = true;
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

    bool open_sink() {
        if (fd >= 0) return true;
        if (kind == SinkKind::file) {
            fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
            return fd >= 0;
        }
        if (kind == SinkKind::command) return start_command();
        return false;
    }

    // The command gets the bytes on its standard input; /bin/sh -c takes the setting as one
    // argument, so only the user's own setting decides what runs.
    bool start_command() {
        if (target.find_first_not_of(" \t") == std::string::npos) return false;
        int pipe_fds[2] = {-1, -1};
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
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
        // A command that ends early must not take the program with it: its pipe then reports
        // EPIPE instead of raising SIGPIPE.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigpipe_saved = ::sigaction(SIGPIPE, &ignore, &old_sigpipe) == 0;
        child = pid;
        fd = pipe_fds[1];
        return true;
    }

    void write_buffer() {
        std::size_t done = 0;
        while (fd >= 0 && done < buffer.size()) {
            const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                buffer.clear();
                failed = true;
                close_sink();
                return;
            }
        }
        buffer.clear();
    }

    void close_sink() {
        if (fd >= 0 && !buffer.empty()) write_buffer();
        buffer.clear();
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (child > 0) {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            child = -1;
        }
        if (sigpipe_saved) ::sigaction(SIGPIPE, &old_sigpipe, nullptr);
        sigpipe_saved = false;
    }

    void put(std::string_view bytes) {
        configure();
        hardcopy_bytes += bytes.size();
        if (kind == SinkKind::none || failed) return;
        if (!open_sink()) {
            failed = true;
            return;
        }
        buffer.append(bytes);
        if (buffer.size() >= flush_threshold_bytes) write_buffer();
    }

    std::uint8_t status() {
        configure();
        if (status_for_test) return *status_for_test;
        switch (kind) {
            case SinkKind::none:
                return printer_status_absent;
            case SinkKind::file:
                return !failed && open_sink() ? printer_status_ready : printer_status_off_line;
            case SinkKind::command:
                // The command itself starts with the first byte of a hardcopy.
                return !failed && target.find_first_not_of(" \t") != std::string::npos
                           ? printer_status_ready
                           : printer_status_off_line;
        }
        return printer_status_absent;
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
    p.hardcopy_bytes = 0;
    p.failed = false;
}

void end_hardcopy() {
    PrinterPort& p = port();
    // The file is opened again for the next hardcopy, so that it may be moved away in between.
    p.close_sink();
    p.failed = false;
    log_event("print " + std::to_string(p.hardcopy_bytes));
    p.hardcopy_bytes = 0;
}

void reset_printer_port() {
    PrinterPort& p = port();
    p.close_sink();
    p.configured = false;
    p.kind = SinkKind::none;
    p.target.clear();
    p.failed = false;
    p.hardcopy_bytes = 0;
    p.status_for_test.reset();
}

void set_printer_status_for_test(std::optional<std::uint8_t> status) {
    port().status_for_test = status;
}

}  // namespace platform
