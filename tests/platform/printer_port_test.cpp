// The printer port: no printer, a file, a command per hardcopy; statuses, byte order and the log;
// printers that take no bytes, or refuse them, once a hardcopy has started.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "platform/event_log.h"
#include "tests/support/pc_fixture.h"

namespace platform {
namespace {

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void send_raw(std::string_view bytes) {
    for (char c : bytes) bios_print_byte(static_cast<std::uint8_t>(c));
}

// A fresh port on the given ORBITA_PRINTER setting (nullptr: unset), reset again afterwards.
class PrinterPortTest : public ::testing::Test {
  protected:
    void TearDown() override {
        reset_printer_port();
        unsetenv("ORBITA_PRINTER");
        unsetenv("ORBITA_PRINTER_TIMEOUT_MS");
    }
    static void use_printer(const char* setting) {
        reset_printer_port();
        if (setting) {
            setenv("ORBITA_PRINTER", setting, 1);
        } else {
            unsetenv("ORBITA_PRINTER");
        }
        open_printer_stream();
    }
    test_support::TempDirectory directory_;
};

// One hardcopy of the given number of bytes, in blocks as a screen's hardcopy sends them.
HardcopyResult print_bytes(std::size_t count) {
    begin_hardcopy();
    for (std::size_t done = 0; done < count; done += 1000)
        printer_stream_write(std::string(std::min<std::size_t>(1000, count - done), 'x'));
    return end_hardcopy();
}

const char* fault_name(PrinterFault fault) {
    switch (fault) {
        case PrinterFault::none:
            return "none";
        case PrinterFault::not_ready:
            return "not ready";
        case PrinterFault::bytes_lost:
            return "bytes lost";
        case PrinterFault::none_set_up:
            return "none set up";
    }
    return "?";
}

// Whether the process the file names still runs (a zombie has ended); it is given a moment to
// take a signal sent to it.
bool process_still_runs(const std::string& pid_file) {
    const std::string contents = file_bytes(pid_file);
    const std::string pid = contents.substr(0, contents.find('\n'));
    if (pid.empty()) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string stat = file_bytes("/proc/" + pid + "/stat");
        const std::size_t after_name = stat.rfind(')');
        if (after_name == std::string::npos || stat.compare(after_name, 3, ") Z") == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Runs body in a child process and returns its exit status (128 + the signal that ended it).
int status_of_child(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(PrinterPortTest, WithoutASinkThePrinterIsNeverReadyAndNothingIsWritten) {
    use_printer(nullptr);
    EXPECT_EQ(bios_printer_status(), printer_status_absent);
    begin_hardcopy();
    printer_stream_write(
        "\x1B"
        "E");
    EXPECT_NE(bios_print_byte(0x41), printer_status_ready);
    end_hardcopy();
    EXPECT_TRUE(std::filesystem::is_empty(directory_.path()));
}

TEST_F(PrinterPortTest, AFileSinkIsReadyAndGetsTextAndRawBytesInProgramOrderAppended) {
    const std::string out = directory_.file("lpt1.prn");
    test_support::write_file(out, "old|");
    use_printer(out.c_str());
    EXPECT_EQ(bios_printer_status(), printer_status_ready);
    begin_hardcopy();
    // More than one buffer's worth, alternating paths, with NUL bytes among them.
    std::string expected = "old|";
    for (int i = 0; i < 3000; ++i) {
        const std::string text = "T" + std::to_string(i) + std::string(1, '\0');
        const std::string raw(40, static_cast<char>(i % 256));
        printer_stream_write(text);
        send_raw(raw);
        expected += text + raw;
    }
    end_hardcopy();
    EXPECT_EQ(file_bytes(out), expected);
}

TEST_F(PrinterPortTest, ARelativeFileIsTheOneInTheDirectoryAtStart) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(directory_.path());
    use_printer("out.prn");
    std::filesystem::current_path(before);
    begin_hardcopy();
    printer_stream_write("abc");
    end_hardcopy();
    EXPECT_EQ(file_bytes(directory_.file("out.prn")), "abc");
}

TEST_F(PrinterPortTest, ASinkThatCannotBeOpenedIsOffLineAndDropsItsBytes) {
    for (const std::string& setting :
         {directory_.file("no/such/dir/out.prn"), directory_.path(), std::string("|  ")}) {
        use_printer(setting.c_str());
        EXPECT_EQ(bios_printer_status(), printer_status_off_line) << setting;
        begin_hardcopy();
        printer_stream_write("abc");
        send_raw("def");
        end_hardcopy();
    }
    EXPECT_TRUE(std::filesystem::is_empty(directory_.path()));
}

TEST_F(PrinterPortTest, TheTestHookReplacesTheStatusUntilCleared) {
    use_printer(directory_.file("out.prn").c_str());
    set_printer_status_for_test(0xD0);
    EXPECT_EQ(bios_printer_status(), 0xD0);
    set_printer_status_for_test(std::nullopt);
    EXPECT_EQ(bios_printer_status(), printer_status_ready);
}

TEST_F(PrinterPortTest, ACommandRunsOncePerHardcopyFromItsFirstByteAndHasAllBytesAtItsEnd) {
    const std::string out = directory_.file("out"), runs = directory_.file("runs");
    const std::string command = "|cat >> " + out + "; echo run >> " + runs;
    use_printer(command.c_str());
    EXPECT_EQ(bios_printer_status(), printer_status_ready);

    begin_hardcopy();
    end_hardcopy();
    EXPECT_FALSE(std::filesystem::exists(runs)) << "a hardcopy without bytes starts no command";

    // Shell syntax in the data is only data.
    const std::string first = "$(touch " + directory_.file("evil") + "); `x` 'q\"\n";
    begin_hardcopy();
    printer_stream_write(first.substr(0, 5));
    send_raw(first.substr(5));
    end_hardcopy();
    EXPECT_EQ(file_bytes(out), first);

    begin_hardcopy();
    const std::string second(200000, 'z');
    printer_stream_write(second);
    end_hardcopy();
    EXPECT_EQ(file_bytes(out), first + second);
    EXPECT_EQ(file_bytes(runs), "run\nrun\n");
    EXPECT_FALSE(std::filesystem::exists(directory_.file("evil")));
}

TEST_F(PrinterPortTest, ACommandThatStopsReadingGoesOffLineForTheRestOfItsHardcopyOnly) {
    const std::string runs = directory_.file("runs");
    const std::string command = "|echo run >> " + runs + "; exec 0<&-";
    use_printer(command.c_str());
    for (int hardcopy = 0; hardcopy < 2; ++hardcopy) {
        EXPECT_EQ(bios_printer_status(), printer_status_ready) << hardcopy;
        begin_hardcopy();
        // Enough bytes to fill the pipe, so that the broken pipe is noticed; no SIGPIPE ends us.
        for (int i = 0; i < 40; ++i) printer_stream_write(std::string(64 * 1024, 'x'));
        EXPECT_EQ(bios_printer_status(), printer_status_off_line) << hardcopy;
        end_hardcopy();
    }
    EXPECT_EQ(file_bytes(runs), "run\nrun\n");
}

TEST_F(PrinterPortTest, AStuckPrinterIsLetGoAfterItsNotReadyTimeAndItsCommandIsEnded) {
    const std::string pid = directory_.file("pid");
    struct Case {
        std::string setting;
        std::size_t delivered;
    };
    const Case cases[] = {
        {"|echo $$ > " + pid + "; exec sleep 100", 0},
        // What the command started ends with it.
        {"|sleep 100 & echo $! > " + pid + "; wait", 0},
        // It reads a part and then no more.
        {"|head -c 1000 > /dev/null; echo $$ > " + pid + "; exec sleep 100", 1000},
    };
    setenv("ORBITA_PRINTER_TIMEOUT_MS", "300", 1);
    for (const Case& c : cases) {
        std::filesystem::remove(pid);
        use_printer(c.setting.c_str());
        const auto start = std::chrono::steady_clock::now();
        const HardcopyResult result = print_bytes(300000);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << c.setting;
        EXPECT_EQ(fault_name(result.fault), std::string("not ready")) << c.setting;
        EXPECT_EQ(result.sent_bytes, 300000u) << c.setting;
        EXPECT_EQ(result.delivered_bytes, c.delivered) << c.setting;
        EXPECT_FALSE(process_still_runs(pid)) << c.setting;
        EXPECT_EQ(bios_printer_status(), printer_status_ready) << "the next hardcopy tries again";
    }
}

// A printer that renders its pages once it has read them may take longer than the not-ready
// time: it is left to finish, and reaped at the next hardcopy.
TEST_F(PrinterPortTest, ACommandThatTookEveryByteIsLeftToFinish) {
    const std::string pid_file = directory_.file("pid"), done = directory_.file("done");
    const std::string command =
        "|cat > /dev/null; echo $$ > " + pid_file + "; sleep 1; echo done > " + done;
    setenv("ORBITA_PRINTER_TIMEOUT_MS", "200", 1);
    use_printer(command.c_str());
    const HardcopyResult result = print_bytes(300000);
    EXPECT_FALSE(std::filesystem::exists(done)) << "the end of the hardcopy waits not for it";
    EXPECT_EQ(fault_name(result.fault), std::string("none"));
    EXPECT_EQ(result.delivered_bytes, 300000u);
    for (int attempt = 0; attempt < 500 && !std::filesystem::exists(done); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(file_bytes(done), "done\n");
    // The next hardcopy reaps it: it is no child of ours any more.
    const pid_t pid = std::stoi(file_bytes(pid_file));
    for (int attempt = 0; attempt < 200 && process_still_runs(pid_file); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    begin_hardcopy();
    end_hardcopy();
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(PrinterPortTest, WhileTheSinkTakesNoBytesTheStatusReportsATimeOut) {
    setenv("ORBITA_PRINTER_TIMEOUT_MS", "100", 1);
    use_printer("|exec sleep 100");
    begin_hardcopy();
    for (int i = 0; i < 4 && bios_printer_status() == printer_status_ready; ++i)
        printer_stream_write(std::string(64 * 1024, 'x'));
    EXPECT_EQ(bios_printer_status(), printer_status_timed_out);
    EXPECT_EQ(bios_print_byte(0x41) & printer_time_out, printer_time_out);
    EXPECT_EQ(fault_name(end_hardcopy().fault), std::string("not ready"));
}

TEST_F(PrinterPortTest, AFifoIsNeverWaitedForWithoutAReaderNorBeyondTheNotReadyTime) {
    const std::string fifo = directory_.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    setenv("ORBITA_PRINTER_TIMEOUT_MS", "100", 1);
    use_printer(fifo.c_str());
    EXPECT_EQ(bios_printer_status(), printer_status_off_line) << "no reader";

    // A reader that never reads: the FIFO fills up and the printer counts as not ready.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    use_printer(fifo.c_str());
    EXPECT_EQ(bios_printer_status(), printer_status_ready);
    HardcopyResult result = print_bytes(300000);
    EXPECT_EQ(fault_name(result.fault), std::string("not ready"));
    EXPECT_LT(result.delivered_bytes, result.sent_bytes);

    // A reader that has gone: the bytes are lost, and no SIGPIPE ends the program.
    EXPECT_EQ(bios_printer_status(), printer_status_ready);
    begin_hardcopy();
    printer_stream_write("abc");
    close(reader);
    printer_stream_write(std::string(100000, 'x'));
    result = end_hardcopy();
    EXPECT_EQ(fault_name(result.fault), std::string("bytes lost"));
    EXPECT_EQ(result.delivered_bytes, 0u);
}

TEST_F(PrinterPortTest, BytesRefusedAfterTheStartAreCountedAsLost) {
    const std::string out = directory_.file("out");
    const std::pair<std::string, std::size_t> cases[] = {
        {"/dev/full", 0},
        {"|false", 0},
        {"|no-such-printer-command-here", 0},
        // Ends half-way; what it read is what it printed.
        {"|head -c 100000 > " + out, 100000},
    };
    for (const auto& [setting, delivered] : cases) {
        use_printer(setting.c_str());
        EXPECT_EQ(bios_printer_status(), printer_status_ready) << setting;
        const HardcopyResult result = print_bytes(300000);
        EXPECT_EQ(fault_name(result.fault), std::string("bytes lost")) << setting;
        EXPECT_EQ(result.sent_bytes, 300000u) << setting;
        EXPECT_EQ(result.delivered_bytes, delivered) << setting;
    }
    EXPECT_EQ(std::filesystem::file_size(out), 100000u);
}

// A full disk and a file size limit, in children of their own: a mount namespace with a small
// file system, and a limit that would otherwise end the program with SIGXFSZ.
TEST_F(PrinterPortTest, AFileThatRunsOutOfSpaceKeepsWhatFitAndCountsTheRestAsLost) {
    constexpr int no_namespace = 77;
    const std::string disk = directory_.file("disk");
    std::filesystem::create_directory(disk);
    const std::string out = disk + "/lpt1.prn";
    const auto print_into_full_file = [&]() {
        use_printer(out.c_str());
        const HardcopyResult result = print_bytes(300000);
        const std::size_t size = std::filesystem::file_size(out);
        const bool sound = result.fault == PrinterFault::bytes_lost && size > 0 && size < 300000 &&
                           result.delivered_bytes == size;
        if (!sound)
            std::fprintf(stderr, "%s, %zu delivered, %zu in the file\n", fault_name(result.fault),
                         result.delivered_bytes, size);
        return sound ? 0 : 1;
    };
    EXPECT_EQ(status_of_child([&]() {
                  const rlimit limit{100000, 100000};
                  setrlimit(RLIMIT_FSIZE, &limit);
                  return print_into_full_file();
              }),
              0)
        << "file size limit";
    const int full_disk = status_of_child([&]() {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            return no_namespace;
        return print_into_full_file();
    });
    if (full_disk == no_namespace) GTEST_SKIP() << "no mount namespace for a small file system";
    EXPECT_EQ(full_disk, 0) << "full disk";
}

// The event log is opened once per process, so the hardcopies run in a child of their own.
void print_two_hardcopies_with_log(const std::string& log, const std::string& sink) {
    open_event_log(log);
    setenv("ORBITA_PRINTER", sink.c_str(), 1);
    reset_printer_port();
    begin_hardcopy();
    printer_stream_write("12345");
    send_raw("678");
    end_hardcopy();
    begin_hardcopy();
    end_hardcopy();
    // A printer that refuses every byte: the log counts those delivered.
    setenv("ORBITA_PRINTER", "/dev/full", 1);
    reset_printer_port();
    print_bytes(100000);
    std::exit(0);
}

TEST_F(PrinterPortTest, EachHardcopyLogsItsByteCount) {
    const std::string log = directory_.file("log");
    EXPECT_EXIT(print_two_hardcopies_with_log(log, directory_.file("out")),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(file_bytes(log), "print 8\nprint 0\nprint 0\n");
    EXPECT_EQ(file_bytes(directory_.file("out")), "12345678");
}

}  // namespace
}  // namespace platform
