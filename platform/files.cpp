// Lookup of the program's own files.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {

namespace {
// Finds and reads host files, and hands stored files and directory refreshes to optional hooks.
// The program directory and the hooks live in two function-local statics, which the setters
// replace and the other functions consult on each call, so a setter affects only calls made after
// it. The lookup yields a path that either reader can open: one reads to the end, the other stops
// at a limit.
std::string& directory_slot() {
    static std::string directory;
    return directory;
}

HostFileStore& store_slot() {
    static HostFileStore store;
    return store;
}
}  // namespace

void set_host_file_store(const HostFileStore& store) {
    store_slot() = store;
}

// Without a store hook this returns true, so callers need no separate case for it.
bool store_host_file(const std::string& written, const std::string& path) {
    return store_slot().store == nullptr || store_slot().store(written, path);
}

void refresh_host_directory(const std::string& directory) {
    if (store_slot().refresh != nullptr) store_slot().refresh(directory);
}

void set_program_directory(const std::string& directory) {
    directory_slot() = directory;
}
const std::string& program_directory() {
    return directory_slot();
}

std::optional<std::string> find_program_file(const std::string& name) {
    std::error_code ec;
    // The error_code overload turns a failed check into false instead of an exception.
    if (std::filesystem::is_regular_file(name, ec)) return name;
    if (!directory_slot().empty()) {
        std::filesystem::path beside = std::filesystem::path(directory_slot()) / name;
        if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
    }
    return std::nullopt;
}

bool read_host_file(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

HostRead read_host_file(const std::string& path, std::size_t max_bytes, std::string& bytes) {
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; fstat then checks the
    // very file that was opened.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return HostRead::not_readable;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return HostRead::not_readable;
    }
    // The size the file claims only sizes the buffer; the reads themselves stop one byte past
    // the limit, so a file that grows or lies about its size cannot make them longer.
    const auto claimed = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
    bytes.reserve(std::min(claimed, max_bytes) + 1);
    HostRead result = HostRead::ok;
    char chunk[65536];
    while (bytes.size() <= max_bytes) {
        // The extra byte tells a full file from a longer one: with max_bytes 100000 the reads ask
        // for 65536, then at most 34465, and reaching 100001 means too large.
        const std::size_t wanted = std::min(sizeof chunk, max_bytes + 1 - bytes.size());
        const ssize_t got = ::read(descriptor, chunk, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            result = HostRead::not_readable;
            break;
        }
        if (got == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    if (result == HostRead::ok && bytes.size() > max_bytes) {
        bytes.resize(max_bytes);
        result = HostRead::too_large;
    }
    // A read that fails midway leaves no partial content behind.
    if (result == HostRead::not_readable) bytes.clear();
    return result;
}

}  // namespace platform
