// Small Maskendateien written into a temporary directory, and a fresh stand-in PC for each test.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "masks/poy_file.h"
#include "tests/support/input_fixture.h"

namespace test_support {

// A mask of width x height filled with one character and attribute, its image records given by
// the order of the masks.
masks::MaskDefinition make_mask(const std::string& name, int column, int row, int width, int height,
                                std::vector<masks::FieldDefinition> fields = {});
masks::FieldDefinition make_field(int number, int kind, int column, int row, int width, int right,
                                  int left, int up, int down, int enter);

// Writes base.poy and base.msk; mask i's cells show the letter 'A' + i in attribute 1Fh.
void write_maskendatei(const std::string& base, std::vector<masks::MaskDefinition> masks);

// Resets the text screen, the input state, the mask system and installs a key script.
void fresh_pc(const std::string& key_script = "");

// Like fresh_pc; on_wait runs each time the program waits for input, before the next event.
void fresh_pc_observed(const std::string& key_script, std::function<void()> on_wait);

}  // namespace test_support
