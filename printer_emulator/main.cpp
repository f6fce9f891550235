// orbita-printer: reads a hardcopy stream (PCL or ESC/P, a file or standard input) and writes the
// sheets the printer would have printed, as a PDF or as PNG pages.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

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

// On false, error holds the message for the user. Empty input is not an error here; main reports
// it later as nothing printed.
bool read_all(const std::string& input, std::string& bytes, std::string& error) {
    if (input == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        bytes = all.str();
        if (std::cin.bad()) {
            error = "cannot read standard input";
            return false;
        }
        return true;
    }
    // Binary mode, because the stream holds printer commands and raw dot data that must arrive
    // unchanged.
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        error = "cannot read " + input + ": " + std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + input;
        return false;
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
        // Help is also a ParseError in CLI11, so this handler has to come first. The library
        // prints the text and supplies the status.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        say(std::string(e.what()) + " (see --help)");
        return 2;
    }
    // The option check accepts any letter case, so the name is lowered before the comparison
    // below; otherwise LETTER would select a4.
    for (char& c : paper_name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const auto paper =
        paper_name == "letter" ? printer_emulator::Paper::letter : printer_emulator::Paper::a4;
    const std::optional<printer_emulator::OutputKind> kind =
        printer_emulator::output_kind_of(output);
    // Tested before any input is read, so a wrong output name does not use up a piped stream.
    if (!kind) {
        say("--output: " + output + " is neither a .pdf nor a .png name (see --help)");
        return 2;
    }

    std::string bytes, error;
    if (!read_all(input, bytes, error)) {
        say(error);
        return 1;
    }
    printer_emulator::OutputWriter writer(output, *kind);
    bool failed = false;
    const printer_emulator::StreamSummary summary =
        printer_emulator::print_stream(bytes, paper, [&](const printer_emulator::Page& page) {
            // After the first failure later pages are passed over, which keeps the first message
            // in error. The callback returns nothing, so it cannot stop print_stream.
            if (!failed && !writer.add(page, error)) failed = true;
        });
    // A PDF gets its final name only here, so after a failed page this is skipped and the writer's
    // destructor removes the temporary file. PNG pages got their names in add, and those written
    // before a failure remain.
    if (!failed && !writer.finish(error)) failed = true;

    std::string skipped;
    if (summary.unknown_commands > 0)
        skipped = std::to_string(summary.unknown_commands) + " unknown command(s)";
    if (summary.text_bytes > 0) {
        // Joins the two counts only when both exist: 2 commands and 5 characters give "2 unknown
        // command(s) and 5 character(s) of text".
        skipped += (skipped.empty() ? "" : " and ") + std::to_string(summary.text_bytes) +
                   " character(s) of text";
    }
    if (!skipped.empty()) say("skipped " + skipped);
    if (summary.cut_short) say("the stream ends inside a command; what came before is printed");
    if (summary.pages_dropped > 0) {
        say(std::to_string(summary.pages_dropped) + " sheet(s) past the " +
            std::to_string(printer_emulator::max_pages) + "th not printed");
    }
    // Comes after the notes, so the user sees them even when writing failed, and before the page
    // count, so a write error is not reported as an empty stream.
    if (failed) {
        say(error);
        return 1;
    }
    // A stream without dots ends with status 1, so a calling script can tell that there is no
    // output.
    if (summary.pages == 0) {
        say("nothing printed: no dot in the stream");
        return 1;
    }
    return 0;
}
