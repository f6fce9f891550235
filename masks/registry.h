// Masks and fields in memory, the registry of all masks, and the Maskendatei loader.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "masks/field_kinds.h"
#include "masks/poy_file.h"
#include "platform/text_screen.h"

namespace masks {

struct DateValue {
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;  // two digits
};

struct KeyedText {
    std::int32_t key = 0;
    std::string text;  // at most 20 characters
};

// The program variable a field shows and edits; its type follows from the field's kind.
using Binding = std::variant<std::monostate, std::string*, std::int16_t*, double*, bool*,
                             DateValue*, KeyedText*>;

struct Feld {
    std::int16_t number = 0;
    std::int16_t column = 1;  // inside the window, from 1
    std::int16_t row = 1;
    std::int16_t width = 0;
    std::int16_t decimals = 0;
    std::int16_t foreground = 7;
    std::int16_t background = 0;
    std::int16_t kind = 0;
    double minimum = 0;
    double maximum = 0;
    char fill = ' ';
    Feld* link_right = nullptr;
    Feld* link_left = nullptr;
    Feld* link_up = nullptr;
    Feld* link_down = nullptr;
    Feld* link_enter = nullptr;
    Feld* next = nullptr;
    Binding binding{};
};

using MaskImage = std::vector<platform::Cell>;

struct Maske {
    std::string name;
    Maske* next = nullptr;
    std::uint8_t column = 0;  // columns left of the window
    std::uint8_t row = 0;     // rows above the window
    std::uint8_t width = 1;
    std::uint8_t height = 1;
    std::uint8_t field_count = 0;
    Feld* current_field = nullptr;
    bool image_resident = false;
    std::int16_t image_record = 0;
    MaskImage image;                            // only when resident
    std::vector<std::unique_ptr<Feld>> fields;  // owns the field records, in file order
};

struct MaskRegistry {
    std::vector<std::unique_ptr<Maske>> masks;  // owns the masks, in file order
    std::uint8_t mask_count = 0;
    Maske* current_mask = nullptr;
    Feld* current_field = nullptr;
    std::string msk_file_name;  // host path, reopened for non-resident images
};

extern MaskRegistry mask_registry;

// Loads base_name.poy and base_name.msk. A failure leaves the registry empty and returns the
// run-time error code with a message that names the file (and for bad content the mask and line).
std::optional<LoadError> try_load_maskendatei(const std::string& base_name);
// As try_load_maskendatei; a failure ends the program with its run-time error code.
void load_maskendatei(const std::string& base_name);
void select_mask(const std::string& name);
// Reads the image of a mask from the ".msk" file; a failure ends the program.
MaskImage read_mask_image(const Maske& mask);

// Drops all masks (tests).
void reset_mask_registry();

}  // namespace masks
