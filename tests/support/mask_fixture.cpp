// Test fixtures for the mask system.
#include "tests/support/mask_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "input/taste.h"
#include "masks/mask_run.h"
#include "masks/registry.h"
#include "masks/screen.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"

namespace test_support {

TempDirectory::TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbita-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
}

TempDirectory::~TempDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

masks::MaskDefinition make_mask(const std::string& name, int column, int row, int width, int height,
                                std::vector<masks::FieldDefinition> fields) {
    masks::MaskDefinition m;
    m.name = name;
    m.column = column;
    m.row = row;
    m.width = width;
    m.height = height;
    m.image_resident = true;
    m.fields = std::move(fields);
    return m;
}

masks::FieldDefinition make_field(int number, int kind, int column, int row, int width, int right,
                                  int left, int up, int down, int enter) {
    masks::FieldDefinition f;
    f.number = number;
    f.kind = kind;
    f.column = column;
    f.row = row;
    f.width = width;
    f.link_right = right;
    f.link_left = left;
    f.link_up = up;
    f.link_down = down;
    f.link_enter = enter;
    f.foreground = 15;
    f.background = 1;
    return f;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void write_maskendatei(const std::string& base, std::vector<masks::MaskDefinition> definitions) {
    std::string msk;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        masks::MaskDefinition& m = definitions[i];
        m.image_record = static_cast<int>(msk.size() / masks::msk_record_bytes);
        std::string image;
        for (int cell = 0; cell < m.width * m.height; ++cell) {
            image += static_cast<char>('A' + i);
            image += '\x1F';
        }
        image.resize(static_cast<std::size_t>(masks::image_record_count(m.width, m.height) *
                                              masks::msk_record_bytes),
                     '\0');
        msk += image;
    }
    write_file(base + ".poy", masks::format_poy(definitions));
    write_file(base + ".msk", msk);
}

void fresh_pc(const std::string& key_script) {
    platform::reset_text_screen();
    platform::keyboard_buffer.bytes.clear();
    platform::mouse_driver = platform::MouseDriver{};
    platform::mouse_driver.installed = true;
    input::input_state = input::InputState{};
    input::detect_mouse();
    masks::reset_mask_registry();
    masks::screen_state = masks::ScreenState{};
    masks::run_state = masks::RunState{};
    platform::use_key_script(key_script);
}

namespace {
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

void fresh_pc_observed(const std::string& key_script, std::function<void()> on_wait) {
    fresh_pc();
    platform::KeyScriptParse parsed = platform::parse_key_script(key_script, "script");
    if (parsed.error) throw std::invalid_argument(*parsed.error);
    platform::set_frontend(std::make_unique<ObservingFrontend>(
        platform::make_headless_frontend(std::move(parsed.events),
                                         platform::ScriptEnd::throw_error),
        std::move(on_wait)));
}

std::string screen_row(int row) {
    std::string text;
    for (int column = 1; column <= platform::screen_columns; ++column) {
        text += static_cast<char>(platform::read_cell(column, row).character);
    }
    return text;
}

}  // namespace test_support
