// Files the program ships with: looked up in the current directory first, as on the PC, then in
// the program's own directory, so that it starts from anywhere.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace platform {

void set_program_directory(const std::string& directory);
const std::string& program_directory();
std::optional<std::string> find_program_file(const std::string& name);
// Reads a whole host file; false when it cannot be opened or read.
bool read_host_file(const std::string& path, std::string& bytes);

enum class HostRead { ok, not_readable, too_large };
// Reads an ordinary host file of at most max_bytes. A longer one is too_large with its first
// max_bytes in bytes: nothing past them is read, whatever size the file claims. A FIFO, device or
// directory is not_readable, and opening one never blocks.
HostRead read_host_file(const std::string& path, std::size_t max_bytes, std::string& bytes);

// Where host files are kept beyond the program's own file system (the browser's storage); natively
// there is none. store is given a written file's bytes at `written` before they take the place of
// `path` (the same path for a file written in place) and returns false when they could not be
// kept, which fails the write; refresh is called before a directory is searched, so that the
// directory shows what others kept.
struct HostFileStore {
    bool (*store)(const std::string& written, const std::string& path) = nullptr;
    void (*refresh)(const std::string& directory) = nullptr;
};
void set_host_file_store(const HostFileStore& store);
bool store_host_file(const std::string& written, const std::string& path);
void refresh_host_directory(const std::string& directory);

}  // namespace platform
