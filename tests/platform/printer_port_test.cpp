// The printer port: no printer, a file, a command per hardcopy; statuses, byte order and the log.
#include "platform/printer_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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
    std::exit(0);
}

TEST_F(PrinterPortTest, EachHardcopyLogsItsByteCount) {
    const std::string log = directory_.file("log");
    EXPECT_EXIT(print_two_hardcopies_with_log(log, directory_.file("out")),
                ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(file_bytes(log), "print 8\nprint 0\n");
    EXPECT_EQ(file_bytes(directory_.file("out")), "12345678");
}

}  // namespace
}  // namespace platform
