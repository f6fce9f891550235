// The batch: its lines read first, then handed out in order to one thread per core, each drawing
// its pictures on one thread.
#include "render/batch.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "numerics/kernels/lane_width.h"
#include "pictures/worker_pool.h"
#include "render/messages.h"
#include "render/progress.h"

namespace render {

namespace {

struct Line {
    int number = 0;
    std::vector<std::string> words;
};

// Buffers up to this size (a picture's pixels) are kept by the allocator for the next job rather
// than given back and faulted in afresh; larger ones go back at once.
constexpr int kept_buffer_bytes = 32 << 20;

// The failing lines named in the closing note, at most.
constexpr std::size_t most_named_failures = 10;

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The lines with words; a line that does not split is reported and counted as failed.
bool read_lines(std::istream& in, std::vector<Line>& lines, std::vector<int>& failed) {
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::string error;
        std::optional<std::vector<std::string>> words = batch_words(text, error);
        if (!words) {
            BatchJobLine job(number);
            complain(error);
            failed.push_back(number);
        } else if (!words->empty()) {
            lines.push_back({number, std::move(*words)});
        }
    }
    return !in.bad();
}

// The job of one line, what it throws reported as its failure; beside others it draws on its own
// thread alone, as the pictures' shared pool serves one thread at a time.
int run_line(const Line& line, const BatchJob& job, bool alone) {
    BatchJobLine scope(line.number);
    std::optional<pictures::PictureThreadLimit> one_thread;
    if (!alone) one_thread.emplace(1);
    try {
        return job(line.words);
    } catch (const std::exception& e) {
        complain(e.what());
    } catch (...) {
        complain("the job failed");
    }
    return 1;
}

}  // namespace

std::optional<std::vector<std::string>> batch_words(std::string_view line, std::string& error) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (blank(c)) {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else if (c == '#' && !in_word) {
            break;
        } else if (c == '\\') {
            if (++i == line.size()) {
                error = "the line ends in a backslash";
                return std::nullopt;
            }
            word += line[i];
            in_word = true;
        } else if (c == '\'' || c == '"') {
            const std::size_t open = i;
            for (++i; i < line.size() && line[i] != c; ++i) {
                if (c == '"' && line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("\"\\$`").find(line[i + 1]) != std::string_view::npos)
                    ++i;
                word += line[i];
            }
            if (i == line.size()) {
                error = std::string("the quote ") + c + " at column " + std::to_string(open + 1) +
                        " is not closed";
                return std::nullopt;
            }
            in_word = true;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(std::move(word));
    return words;
}

int run_batch(const std::string& file, const BatchJob& job) {
    std::vector<Line> lines;
    std::vector<int> failed;
    bool read = false;
    if (file == "-") {
        read = read_lines(std::cin, lines, failed);
    } else {
        std::error_code ec;
        std::ifstream in;
        if (!std::filesystem::is_directory(file, ec)) in.open(file, std::ios::binary);
        read = in.is_open() && read_lines(in, lines, failed);
    }
    if (!read) {
        complain(file + ": cannot read the batch file");
        return 2;
    }
    // The lines that did not split are jobs that failed.
    const std::size_t jobs = lines.size() + failed.size();

    // The lane width is chosen once, before any job's screen changes the environment.
    numerics::kernels::lane_width();
    mallopt(M_MMAP_THRESHOLD, kept_buffer_bytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kept_buffer_bytes);
    std::vector<int> statuses(lines.size(), 0);
    std::atomic<std::size_t> next{0};
    std::atomic<int> done{0};
    ProgressBar bar("batch");
    bar.set(0, static_cast<int>(lines.size()));
    const auto work = [&] {
        for (std::size_t i = next.fetch_add(1); i < lines.size(); i = next.fetch_add(1)) {
            statuses[i] = run_line(lines[i], job, lines.size() == 1);
            bar.set(done.fetch_add(1) + 1, static_cast<int>(lines.size()));
        }
    };
    const unsigned threads = static_cast<unsigned>(
        std::min<std::size_t>(pictures::process_threads(), std::max<std::size_t>(lines.size(), 1)));
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();

    for (std::size_t i = 0; i < lines.size(); ++i)
        if (statuses[i] != 0) failed.push_back(lines[i].number);
    if (failed.empty()) return 0;
    std::sort(failed.begin(), failed.end());
    std::string named;
    for (std::size_t i = 0; i < std::min(failed.size(), most_named_failures); ++i)
        named += (i ? ", " : "") + std::to_string(failed[i]);
    if (failed.size() > most_named_failures) named += ", ...";
    complain("batch: " + std::to_string(failed.size()) + " of " + std::to_string(jobs) +
             " jobs failed (line" + (failed.size() > 1 ? "s " : " ") + named + ")");
    return 1;
}

}  // namespace render
