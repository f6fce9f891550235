// One lock over standard error and output, shared by the messages, the progress bar and the lines
// of values.
#include "render/messages.h"

#include <cstdio>
#include <mutex>

namespace render {

namespace {

std::mutex error_lines;
// Whether a bar stands on the last line, to be wiped before a message; under the lock.
bool bar_shown = false;
thread_local int job_line = 0;

void wipe_bar() {
    if (bar_shown) std::fputs("\r\x1b[K", stderr);
    bar_shown = false;
}

}  // namespace

BatchJobLine::BatchJobLine(int line) : before_(job_line) {
    job_line = line;
}

BatchJobLine::~BatchJobLine() {
    job_line = before_;
}

int batch_job_line() {
    return job_line;
}

void complain(const std::string& message) {
    std::string line = "orbita-render: ";
    if (job_line != 0) line += "line " + std::to_string(job_line) + ": ";
    line += message;
    line += '\n';
    std::lock_guard lock(error_lines);
    wipe_bar();
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

bool write_output(std::string_view text) {
    std::lock_guard lock(error_lines);
    wipe_bar();
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

void draw_bar(const std::string& text) {
    std::lock_guard lock(error_lines);
    std::fputs(("\r" + text).c_str(), stderr);
    std::fflush(stderr);
    bar_shown = true;
}

void clear_bar() {
    std::lock_guard lock(error_lines);
    wipe_bar();
    std::fflush(stderr);
}

}  // namespace render
