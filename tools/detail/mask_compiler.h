// The mask compiler: readable mask sources (UTF-8) to a Maskendatei (".poy" and ".msk") and
// back, and the converter of the information text to code page 437. No file access here; the
// command-line front in tools/main.cpp reads and writes the files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "masks/poy_file.h"

namespace tools {

struct SourceText {
    std::string file_name;
    std::string text;  // UTF-8
};

// One mask as a source describes it: its definition (image record not yet assigned) and its
// width x height cells of character and attribute, two bytes each, as in the ".msk" file.
struct CompiledMask {
    masks::MaskDefinition definition;
    std::vector<std::uint8_t> cells;
    std::string file_name;
    int line = 0;  // the mask line of the source
};

struct MaskendateiBytes {
    std::string poy;
    std::string msk;
};

// Every result carries an error text instead of a value when something is wrong; source errors
// read "FILE:LINE: what".
struct CompileResult {
    MaskendateiBytes files;
    std::string error;
};

struct SourceParse {
    std::vector<CompiledMask> masks;
    std::string error;
};

struct TextResult {
    std::string text;
    std::string error;
};

// Parses one source file, which may hold several masks.
SourceParse parse_mask_source(std::string_view utf8_text, const std::string& file_name);

// Compiles all sources in order: the masks form the list in this order, each image starting on
// a fresh record of the ".msk" file.
CompileResult compile_masks(const std::vector<SourceText>& sources);

// A Maskendatei as source text that compile_masks turns back into the same two files.
TextResult print_masks(std::string_view poy, std::string_view msk, const std::string& poy_name,
                       const std::string& msk_name);

// The information text: UTF-8 in, code page 437 with CR LF line ends out.
constexpr std::size_t max_information_bytes = 64000;
constexpr std::size_t max_information_line_bytes = 79;
// A line table of 64000 bytes holds one line less than 32000 offsets.
constexpr std::size_t max_information_lines = 31999;
TextResult convert_information_text(std::string_view utf8_text, const std::string& file_name);

}  // namespace tools
