// orbita-render batch: the lines of a file (or standard input), each the options of one render,
// run side by side on the cores in one process, with one progress bar over them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// One job's words, the subcommand first, to its exit status; called on several threads at once.
using BatchJob = std::function<int(const std::vector<std::string>& words)>;

// The words of a line as a shell splits them, without expanding anything: blanks part words,
// '...' keeps everything, "..." keeps all but \" \\ \$ \` (the backslash goes), a backslash
// outside quotes keeps the next character, and a word starting with # comments out the rest.
// Nullopt with the reason for an open quote or a backslash at the end.
std::optional<std::vector<std::string>> batch_words(std::string_view line, std::string& error);

// Runs every job of the batch file ("-" for standard input): blank lines and comments skipped, a
// failing line reported with its number while the others go on. Exit status 0 when every job
// succeeded, 1 when any failed, 2 when the file cannot be read.
int run_batch(const std::string& file, const BatchJob& job);

}  // namespace render
