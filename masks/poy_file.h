// The two files of a Maskendatei as data: the parsed ".poy" definitions and the record layout of
// the ".msk" images. Pure functions, shared by the loader and the mask compiler.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace masks {

constexpr int msk_record_bytes = 128;
constexpr int max_field_number = 400;
constexpr int max_mask_name_length = 20;

// Run-time error codes of a failed load.
constexpr int error_file_not_found = 2;
constexpr int error_read_short = 100;
constexpr int error_invalid_number = 106;
// Content the loader rejects although each number is well formed.
constexpr int error_bad_content = 106;

struct FieldDefinition {
    char fill = ' ';
    int number = 0;
    int link_right = 0, link_left = 0, link_up = 0, link_down = 0, link_enter = 0;
    int column = 1, row = 1, width = 1, decimals = 0, kind = 0;
    double minimum = 0, maximum = 0;
    int foreground = 7, background = 0;
    int line = 0;  // line of the ".poy" file, from 1
};

struct MaskDefinition {
    std::string name;  // up to 20 characters, blanks included
    int column = 0, row = 0, width = 1, height = 1;
    int image_record = 0;
    bool image_resident = false;
    std::vector<FieldDefinition> fields;
    int line = 0;  // the name line
};

struct LoadError {
    int code = 0;
    std::string message;  // names the mask and the line for bad content
};

struct PoyParse {
    std::vector<MaskDefinition> masks;
    std::optional<LoadError> error;
};

// Parses a whole ".poy" file and checks it: number syntax, field lines complete and as many as
// the header says, each mask by the rules of poy_check.h, at least one mask. Empty lines behind
// the last mask are allowed.
PoyParse parse_poy(std::string_view bytes, const std::string& file_name);

// Records of 128 bytes that a width x height image occupies.
int image_record_count(int width, int height);

// Writes definitions back as a ".poy" text with CR LF line ends, in the loader's layout.
std::string format_poy(const std::vector<MaskDefinition>& masks);

}  // namespace masks
