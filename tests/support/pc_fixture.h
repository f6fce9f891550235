// The bare stand-in PC for tests: a temporary directory, files written into it, a fresh text
// screen, keyboard and mouse with a key script, and the text of a screen row.
#pragma once

#include <functional>
#include <string>

namespace test_support {

// A temporary directory that the test works in; removed at the end.
class TempDirectory {
  public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// The path of a program the build made: in the build directory ctest names, else beside the
// running test program.
std::string built_program(const std::string& name);

// How a command ended: its exit status (-1 when a signal ended it) and its standard error.
struct Finished {
    int status = -1;
    std::string errors;
};
// Runs a shell command line in the directory, its standard error kept in stderr.txt there.
Finished run_in(const std::string& directory, const std::string& command);

void write_file(const std::string& path, const std::string& bytes);
// The bytes of a file, none where it cannot be read.
std::string read_file(const std::string& path);

// Resets the text screen, the keyboard buffer and the mouse driver (installed) and installs a key
// script.
void fresh_platform(const std::string& key_script = "");

// Installs the key script behind a front-end on which on_wait runs each time the program waits for
// input, before the next event.
void use_observed_key_script(const std::string& key_script, std::function<void()> on_wait);

// The characters of one screen row, as code page 437 bytes.
std::string screen_row(int row);

}  // namespace test_support
