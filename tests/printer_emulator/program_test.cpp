// The orbita-printer program: an input it cannot read and an output it cannot write are one line
// and exit 1, the output checked before any input is read; a failed write under a file size limit
// and a signal while the stream still comes leave nothing of the output; a sheet goes out while
// the stream still comes, and a long stream needs no more memory than a short one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pc_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A laser sheet of 400 raster rows of random dots, which neither a PDF nor a PNG squeezes into a
// few kilobytes.
std::string laser_sheet(unsigned seed) {
    std::mt19937 random(seed);
    std::string sheet =
        "\x1B"
        "E\x1B*t150R\x1B*r0A";
    for (int row = 0; row < 400; ++row) {
        sheet += "\x1B*b300W";
        for (int k = 0; k < 300; ++k) sheet += static_cast<char>(random());
    }
    return sheet + "\x1B*rB\x0C";
}

struct Printer {
    pid_t pid = -1;
    int input = -1;  // the printer's standard input, while the test holds it open
};

class PrinterProgram : public testing::Test {
  protected:
    // ctest names the build directory; run by hand, the printer is looked for beside this test
    // program, which the build puts there too.
    void SetUp() override {
        const char* build = std::getenv("ORBITA_BUILD_DIR");
        const fs::path directory =
            build ? fs::path(build) : fs::read_symlink("/proc/self/exe").parent_path();
        program_ = (directory / "orbita-printer").string();
        if (!fs::exists(program_)) GTEST_SKIP() << program_ << " is not built";
        // A printer that stops reading must not end the test's writes to it.
        std::signal(SIGPIPE, SIG_IGN);
        fs::create_directory(out_);
    }

    // Starts the printer with the arguments, its standard input a pipe, its messages to a file;
    // file_limit bytes at most in any file it writes.
    Printer start(const std::vector<std::string>& arguments, rlim_t file_limit = RLIM_INFINITY) {
        std::vector<std::string> words{program_};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0) return {};
        const std::string errors = directory_.file("errors.txt");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipe_ends[0], STDIN_FILENO);
            ::close(pipe_ends[0]);
            ::close(pipe_ends[1]);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, STDERR_FILENO);
            // The signals as a shell leaves them, whatever the test runner ignores.
            for (int signal_number : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGXFSZ})
                std::signal(signal_number, SIG_DFL);
            const rlimit limit{file_limit, file_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipe_ends[0]);
        return {pid, pipe_ends[1]};
    }

    static void send(const Printer& run, const std::string& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t written = ::write(run.input, bytes.data() + done, bytes.size() - done);
            if (written <= 0) return;
            done += static_cast<std::size_t>(written);
        }
    }

    // The exit status, or minus the signal that ended it; the run is ended after 30 s. The most
    // memory it held, in kilobytes, goes to peak_kb.
    static int wait(Printer& run, long* peak_kb = nullptr) {
        int status = 0;
        rusage usage{};
        for (int tries = 0; ::wait4(run.pid, &status, WNOHANG, &usage) == 0; ++tries) {
            if (tries == 3000) {
                ::kill(run.pid, SIGKILL);
                ::wait4(run.pid, &status, 0, &usage);
                ADD_FAILURE() << "the printer did not end";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (run.input >= 0) ::close(run.input);
        run.input = -1;
        if (peak_kb != nullptr) *peak_kb = usage.ru_maxrss;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    static void end_input(Printer& run) {
        ::close(run.input);
        run.input = -1;
    }

    // Whether the running printer has a file open in the output folder, unnamed or not.
    bool writing_output(const Printer& run) const {
        std::error_code ec;
        for (const auto& entry :
             fs::directory_iterator("/proc/" + std::to_string(run.pid) + "/fd", ec)) {
            const std::string target = fs::read_symlink(entry.path(), ec).string();
            if (target.rfind(out_ + "/", 0) == 0) return true;
        }
        return false;
    }

    std::string errors() const { return test_support::read_file(directory_.file("errors.txt")); }

    std::set<std::string> outputs() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(out_))
            names.insert(entry.path().filename().string());
        return names;
    }

    test_support::TempDirectory directory_;
    const std::string out_ = directory_.file("out");
    std::string program_;
};

bool one_line_naming(const std::string& errors, const std::string& name) {
    return std::count(errors.begin(), errors.end(), '\n') == 1 &&
           errors.find(name) != std::string::npos;
}

TEST_F(PrinterProgram, AnInputItCannotReadIsOneLineNamingItAndExitOne) {
    test_support::write_file(directory_.file("locked.prn"), laser_sheet(1));
    ::chmod(directory_.file("locked.prn").c_str(), 0);
    std::vector<std::string> inputs{directory_.path(), directory_.file("missing.prn")};
    // The superuser reads any file.
    if (::geteuid() != 0) inputs.push_back(directory_.file("locked.prn"));
    for (const std::string& input : inputs) {
        Printer run = start({input, "-o", out_ + "/h.pdf"});
        EXPECT_EQ(wait(run), 1) << input;
        EXPECT_TRUE(one_line_naming(errors(), input)) << errors();
        EXPECT_TRUE(outputs().empty()) << input;
    }
}

TEST_F(PrinterProgram, AnOutputItCannotWriteIsRefusedBeforeTheInputIsRead) {
    fs::create_directory(out_ + "/folder.pdf");
    for (const std::string name : {"nodir/h.pdf", "nodir/page.png", "folder.pdf"}) {
        // The input stays open and empty: only a check before reading ends the printer.
        Printer run = start({"-o", out_ + "/" + name});
        EXPECT_EQ(wait(run), 1) << name;
        EXPECT_TRUE(one_line_naming(errors(), name)) << errors();
        EXPECT_EQ(outputs(), std::set<std::string>{"folder.pdf"}) << name;
    }
}

TEST_F(PrinterProgram, AWriteFailingAtTheFileSizeLimitLeavesNoFile) {
    struct Case {
        const char* output;
        rlim_t limit;
        int status;
        std::set<std::string> left;  // or the name the message gives
    };
    const Case cases[] = {{"h.pdf", 4096, 1, {"h.pdf"}},
                          {"page.png", 4096, 1, {"page-1.png"}},
                          {"h.pdf", RLIM_INFINITY, 0, {"h.pdf"}},
                          {"page.png", RLIM_INFINITY, 0, {"page-1.png", "page-2.png"}}};
    for (const Case& c : cases) {
        fs::remove_all(out_);
        fs::create_directory(out_);
        Printer run = start({"-o", out_ + "/" + c.output}, c.limit);
        send(run, laser_sheet(1) + laser_sheet(2));
        end_input(run);
        EXPECT_EQ(wait(run), c.status) << c.output << " limit " << c.limit;
        if (c.status == 0) {
            EXPECT_EQ(outputs(), c.left) << c.output;
        } else {
            EXPECT_TRUE(outputs().empty()) << c.output;
            EXPECT_TRUE(one_line_naming(errors(), *c.left.begin())) << errors();
        }
    }
}

// A raster row that claims 100 MB before the sheet's dots: the bytes are read as they come, in
// the memory of a sheet and a piece, not held until the stream ends.
TEST_F(PrinterProgram, AStreamFarLargerThanASheetIsReadInASheetsMemory) {
    Printer run = start({"-o", out_ + "/h.pdf"});
    send(run,
         "\x1B"
         "E\x1B*b100000000W");
    const std::string zeros(1 << 20, '\0');
    for (int megabytes = 0; megabytes < 100000000 / (1 << 20); ++megabytes) send(run, zeros);
    send(run, std::string(100000000 % (1 << 20), '\0') + laser_sheet(4));
    end_input(run);
    long peak_kb = 0;
    EXPECT_EQ(wait(run, &peak_kb), 0) << errors();
    EXPECT_EQ(outputs(), std::set<std::string>{"h.pdf"});
    EXPECT_LT(peak_kb, 48 * 1024) << "kilobytes held";
}

// The first sheet is written while the stream goes on; a signal then ends the printer and
// nothing of the PDF is left.
TEST_F(PrinterProgram, ASignalWhileTheStreamStillComesLeavesNothing) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        Printer run = start({"-o", out_ + "/h.pdf"});
        send(run, laser_sheet(3));
        bool writing = false;
        for (int tries = 0; tries < 1000 && !writing; ++tries) {
            writing = writing_output(run);
            if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(writing) << "the first sheet goes out before the stream ends";
        ::kill(run.pid, signal_number);
        EXPECT_EQ(wait(run), -signal_number);
        EXPECT_TRUE(outputs().empty()) << "signal " << signal_number;
    }
}

}  // namespace
