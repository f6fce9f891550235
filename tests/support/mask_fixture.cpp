// Test fixtures for the mask system.
#include "tests/support/mask_fixture.h"

#include <utility>

#include "masks/mask_run.h"
#include "masks/registry.h"
#include "masks/screen.h"

namespace test_support {

// Builds masks in memory, writes them as a pair of .poy and .msk files, and resets the PC together
// with the mask system. The record number of a mask's image is not set by make_mask;
// write_maskendatei fills it in.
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
    // Foreground 15 on background 1 is attribute 1Fh, the same as the mask images written below.
    f.foreground = 15;
    f.background = 1;
    return f;
}

void write_maskendatei(const std::string& base, std::vector<masks::MaskDefinition> definitions) {
    std::string msk;
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        masks::MaskDefinition& m = definitions[i];
        // The image starts at the record after those already written, which is exact because each
        // image is padded to whole records.
        m.image_record = static_cast<int>(msk.size() / masks::msk_record_bytes);
        std::string image;
        // Each cell takes two bytes, character then attribute, so a 10 x 3 mask gives 60 bytes
        // before padding.
        for (int cell = 0; cell < m.width * m.height; ++cell) {
            image += static_cast<char>('A' + i);
            image += '\x1F';
        }
        image.resize(static_cast<std::size_t>(masks::image_record_count(m.width, m.height) *
                                              masks::msk_record_bytes),
                     '\0');
        msk += image;
    }
    // Written after the loop, as the definitions get their record numbers there.
    write_file(base + ".poy", masks::format_poy(definitions));
    write_file(base + ".msk", msk);
}

void fresh_pc(const std::string& key_script) {
    fresh_input(key_script);
    masks::reset_mask_registry();
    masks::screen_state = masks::ScreenState{};
    masks::run_state = masks::RunState{};
}

void fresh_pc_observed(const std::string& key_script, std::function<void()> on_wait) {
    // The reset comes first with an empty script, so that it cannot replace the observed one
    // installed next.
    fresh_pc();
    use_observed_key_script(key_script, std::move(on_wait));
}

}  // namespace test_support
