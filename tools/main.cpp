// orbita-masks: compiles the readable mask sources into the Maskendatei, prints a Maskendatei
// back as source, and converts the information text to code page 437.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "tools/detail/mask_compiler.h"

namespace {

constexpr const char* usage =
    "usage: orbita-masks compile OUTBASE SOURCE...   sources to OUTBASE.poy and OUTBASE.msk\n"
    "       orbita-masks text IN OUT                 UTF-8 text to code page 437 with CR LF\n"
    "       orbita-masks print BASE                  BASE.poy and BASE.msk as source text\n";

// Returns the exit status 1, so that a caller can report and leave in one statement. Messages go
// to standard error because print uses standard output for the mask source itself.
int fail(const std::string& message) {
    std::cerr << "orbita-masks: " << message << "\n";
    return 1;
}

// Binary mode hands over each byte as stored, so carriage returns and line feeds reach the
// converters unchanged. An empty file counts as read and gives empty bytes.
bool read_file(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes every file unnamed or under a hidden name first and names them all only when every write
// succeeded, so that a failed or interrupted run never leaves half a Maskendatei behind.
bool write_files(const std::vector<std::pair<std::string, const std::string*>>& files,
                 std::string& error) {
    // The first loop only opens and writes; names are given in the second, so an early return in
    // the first loop happens before any commit. The pointers keep each OutputFile at a fixed
    // address while the vector grows.
    std::vector<std::unique_ptr<platform::OutputFile>> outputs;
    for (const auto& [path, bytes] : files) {
        outputs.push_back(std::make_unique<platform::OutputFile>());
        if (!outputs.back()->open(path, error)) return false;
        if (!outputs.back()->write(*bytes)) {
            error = "cannot write " + path + ": " + std::strerror(outputs.back()->write_error());
            return false;
        }
    }
    for (const auto& output : outputs) {
        if (!output->commit(error)) return false;
    }
    return true;
}

// Sources are handed over in command-line order, each with its path. All are read before compiling
// starts, so an unreadable one ends the run before any output is opened.
int compile(const std::string& out_base, const std::vector<std::string>& paths) {
    std::vector<tools::SourceText> sources;
    for (const std::string& path : paths) {
        tools::SourceText source;
        source.file_name = path;
        if (!read_file(path, source.text)) return fail("cannot read " + path);
        sources.push_back(std::move(source));
    }
    tools::CompileResult result = tools::compile_masks(sources);
    if (!result.error.empty()) return fail(result.error);
    std::string error;
    // The list holds pointers to the two byte strings, not copies, so result must stay alive until
    // write_files returns.
    if (!write_files(
            {{out_base + ".poy", &result.files.poy}, {out_base + ".msk", &result.files.msk}},
            error)) {
        return fail(error);
    }
    return 0;
}

// The input is read completely and converted before the output is opened; a conversion error
// therefore leaves the output path untouched.
int convert_text(const std::string& in_path, const std::string& out_path) {
    std::string text;
    if (!read_file(in_path, text)) return fail("cannot read " + in_path);
    tools::TextResult result = tools::convert_information_text(text, in_path);
    if (!result.error.empty()) return fail(result.error);
    std::string error;
    if (!write_files({{out_path, &result.text}}, error)) return fail(error);
    return 0;
}

int print(const std::string& base) {
    std::string poy, msk;
    if (!read_file(base + ".poy", poy)) return fail("cannot read " + base + ".poy");
    if (!read_file(base + ".msk", msk)) return fail("cannot read " + base + ".msk");
    tools::TextResult result = tools::print_masks(poy, msk, base + ".poy", base + ".msk");
    if (!result.error.empty()) return fail(result.error);
    std::cout.write(result.text.data(), static_cast<std::streamsize>(result.text.size()));
    // Without the flush, buffered text could still fail to go out after the stream was tested, and
    // the exit status would wrongly be 0.
    std::cout.flush();
    return std::cout ? 0 : fail("cannot write the standard output");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Three is the least: the command, the output base and one source. For "compile out a b",
    // args[1] is "out" and the paths are "a" and "b".
    if (args.size() >= 3 && args[0] == "compile") {
        return compile(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    // These commands take an exact number of arguments; one too many or too few falls through to
    // the usage text and status 1.
    if (args.size() == 3 && args[0] == "text") return convert_text(args[1], args[2]);
    if (args.size() == 2 && args[0] == "print") return print(args[1]);
    std::cerr << usage;
    return 1;
}
