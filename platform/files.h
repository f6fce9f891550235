// Files the program ships with: looked up in the current directory first, as on the PC, then in
// the program's own directory, so that it starts from anywhere.
#pragma once

#include <optional>
#include <string>

namespace platform {

void set_program_directory(const std::string& directory);
const std::string& program_directory();
std::optional<std::string> find_program_file(const std::string& name);
// Reads a whole host file; false when it cannot be opened or read.
bool read_host_file(const std::string& path, std::string& bytes);

}  // namespace platform
