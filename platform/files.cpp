// Lookup of the program's own files.
#include "platform/files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace platform {

namespace {
std::string& directory_slot() {
    static std::string directory;
    return directory;
}
}  // namespace

void set_program_directory(const std::string& directory) {
    directory_slot() = directory;
}
const std::string& program_directory() {
    return directory_slot();
}

std::optional<std::string> find_program_file(const std::string& name) {
    std::error_code ec;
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

}  // namespace platform
