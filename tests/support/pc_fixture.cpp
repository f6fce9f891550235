// Test fixtures for the bare stand-in PC.
#include "tests/support/pc_fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "frontends/headless.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "platform/text_screen.h"

namespace test_support {

// mkdtemp writes the unique name over the six X in place, so it is given the string's own writable
// buffer. Without a directory no test could go on, hence the abort.
TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbita-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

// The error_code form keeps a failed removal from throwing out of the destructor, which would end
// the whole test run.
TempDirectory::~TempDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Reading the link /proc/self/exe gives the running test's own path wherever it was started from;
// this works on Linux only.
std::string built_program(const std::string& name) {
    const char* build = std::getenv("ORBITA_BUILD_DIR");
    const std::filesystem::path directory =
        build ? std::filesystem::path(build)
              : std::filesystem::read_symlink("/proc/self/exe").parent_path();
    return (directory / name).string();
}

Finished run_in(const std::string& directory, const std::string& command) {
    // The redirection is opened after the cd, so the directory must be absolute, and it must hold
    // no single quote, which would end the shell's quoting.
    const std::string errors = directory + "/stderr.txt";
    const int raw =
        std::system(("cd '" + directory + "' && " + command + " 2>'" + errors + "'").c_str());
    // system gives a wait status, not the exit code: on Linux an exit with 3 arrives as 300h, from
    // which WEXITSTATUS takes the 3.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(errors)};
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// These are globals that outlive a test, so what an earlier one left is cleared before the new
// script is installed.
void fresh_platform(const std::string& key_script) {
    platform::reset_text_screen();
    platform::keyboard_buffer.bytes.clear();
    platform::mouse_driver = platform::MouseDriver{};
    platform::mouse_driver.installed = true;
    platform::close_request = platform::CloseRequest::none;
    platform::use_key_script(key_script);
}

namespace {
// Wraps another front-end and owns it: calls pass through to it, and only a wait is announced
// first.
class ObservingFrontend : public platform::Frontend {
  public:
    ObservingFrontend(std::unique_ptr<platform::Frontend> inner, std::function<void()> on_wait)
        : inner_(std::move(inner)), on_wait_(std::move(on_wait)) {}
    void wait_for_input() override {
        on_wait_();
        inner_->wait_for_input();
    }
    void key_test() override { inner_->key_test(); }

  private:
    std::unique_ptr<platform::Frontend> inner_;
    std::function<void()> on_wait_;
};
}  // namespace

void use_observed_key_script(const std::string& key_script, std::function<void()> on_wait) {
    platform::KeyScriptParse parsed = platform::parse_key_script(key_script, "script");
    // Thrown before set_frontend, so a script with an error leaves the installed front-end as it
    // was.
    if (parsed.error) throw std::invalid_argument(*parsed.error);
    platform::set_frontend(std::make_unique<ObservingFrontend>(
        platform::make_headless_frontend(std::move(parsed.events),
                                         platform::ScriptEnd::throw_error),
        std::move(on_wait)));
}

std::string screen_row(int row) {
    std::string text;
    // Columns count from 1, and trailing blanks are kept, so the text is always screen_columns
    // bytes long.
    for (int column = 1; column <= platform::screen_columns; ++column) {
        text += static_cast<char>(platform::read_cell(column, row).character);
    }
    return text;
}

}  // namespace test_support
