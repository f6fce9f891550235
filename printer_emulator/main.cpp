// orbita-printer: reads a hardcopy stream (PCL or ESC/P, a file or standard input) and writes the
// sheets the printer would have printed, as a PDF or as PNG pages.
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_file.h"
#include "printer_emulator/output.h"
#include "printer_emulator/page.h"
#include "printer_emulator/stream.h"

namespace {

// Turns one stream into output files in a single pass: the options are checked, the whole input is
// read into memory, and print_stream hands finished pages to an OutputWriter through a callback.
// Notes about skipped or lost content follow on standard error and leave the exit status alone.
// The status is 0 when something was printed, 1 when reading or writing failed or no page came
// out, and 2 for a bad command line.
constexpr const char* examples = R"(Examples:
  orbita-printer hardcopy.prn -o hardcopy.pdf   all sheets in one PDF
  orbita-printer hardcopy.prn -o page.png       one PNG a sheet: page-1.png, page-2.png ...
  ORBITA_PRINTER='|orbita-printer -o hardcopy.pdf' ./orbita
                                                the program's printer: each hardcopy its own
                                                file, hardcopy.pdf, hardcopy-2.pdf ...
An existing file is never overwritten: the next free number is taken.
)";

// The stream is read in pieces of this size, so that memory stays one sheet whatever its length.
constexpr std::size_t piece_bytes = 64 * 1024;

// The input as a descriptor: standard input for "-"; -1 with the reason when it cannot be opened.
int open_input(const std::string& input, std::string& error) {
    if (input == "-") return STDIN_FILENO;
    const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) error = "cannot read " + input + ": " + std::strerror(errno);
    return fd;
}

std::string input_name(const std::string& input) {
    return input == "-" ? "standard input" : input;
}

// Hands the stream to the printer piece by piece until it ends or `stop` says so; false with the
// reason when a read fails (a directory, an I/O error).
bool read_stream(int fd, const std::string& input, printer_emulator::StreamPrinter& printer,
                 const bool& stop, std::string& error) {
    std::vector<char> piece(piece_bytes);
    while (!stop) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot read " + input_name(input) + ": " + std::strerror(errno);
            return false;
        }
        if (got == 0) return true;
        printer.feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    }
    return true;
}

void say(const std::string& line) {
    std::cerr << "orbita-printer: " << line << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Prints a hardcopy stream of orbita (laser PCL or dot-matrix ESC/P) as a PDF or as\n"
        "PNG pages, the dots where the printer would put them.",
        "orbita-printer"};
    std::string input = "-", output, paper_name = "a4";
    app.add_option("input", input, "the stream; - or none: standard input");
    app.add_option("-o,--output", output, "NAME.pdf or NAME.png")->required();
    app.add_option("--paper", paper_name, "a4 (default) or letter")
        ->check(CLI::IsMember({"a4", "letter"}, CLI::ignore_case));
    app.footer(examples);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        say(std::string(e.what()) + " (see --help)");
        return 2;
    }
    for (char& c : paper_name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const auto paper =
        paper_name == "letter" ? printer_emulator::Paper::letter : printer_emulator::Paper::a4;
    const std::optional<printer_emulator::OutputKind> kind =
        printer_emulator::output_kind_of(output);
    if (!kind) {
        say("--output: " + output + " is neither a .pdf nor a .png name (see --help)");
        return 2;
    }

    std::string error = platform::output_problem(output);
    if (!error.empty()) {
        say(error);
        return 1;
    }
    // Past the file size limit a write fails and is reported, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const int fd = open_input(input, error);
    if (fd < 0) {
        say(error);
        return 1;
    }
    printer_emulator::OutputWriter writer(output, *kind);
    bool failed = false;
    printer_emulator::StreamPrinter printer(paper, [&](const printer_emulator::Page& page) {
        if (!failed && !writer.add(page, error)) failed = true;
    });
    const bool read = read_stream(fd, input, printer, failed, error);
    if (fd != STDIN_FILENO) ::close(fd);
    if (!read || failed) {
        say(error);
        return 1;
    }
    const printer_emulator::StreamSummary summary = printer.finish();
    if (failed || !writer.finish(error)) {
        say(error);
        return 1;
    }

    std::string skipped;
    if (summary.unknown_commands > 0)
        skipped = std::to_string(summary.unknown_commands) + " unknown command(s)";
    if (summary.text_bytes > 0) {
        skipped += (skipped.empty() ? "" : " and ") + std::to_string(summary.text_bytes) +
                   " character(s) of text";
    }
    if (!skipped.empty()) say("skipped " + skipped);
    if (summary.cut_short) say("the stream ends inside a command; what came before is printed");
    if (summary.pages_dropped > 0) {
        say(std::to_string(summary.pages_dropped) + " sheet(s) past the " +
            std::to_string(printer_emulator::max_pages) + "th not printed");
    }
    if (summary.pages == 0) {
        say("nothing printed: no dot in the stream");
        return 1;
    }
    return 0;
}
