// The rules a Maskendatei's definitions keep beyond their number syntax, so that every mask can be
// shown and run. The loader and the mask compiler check with the same rules.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "masks/poy_file.h"

namespace masks {

constexpr int max_masks = 255;
constexpr int max_fields_per_mask = 255;
constexpr int max_image_record = 32767;

// Where a rule is broken: the mask by its index, and the field line or the mask's header line.
struct PoyProblem {
    std::size_t mask = 0;
    std::optional<std::size_t> field;  // index into the mask's fields
    bool header = false;               // the header line rather than the name line
    std::string what;
};

// Checks one mask, with the masks before it in the file (for unique names).
std::optional<PoyProblem> check_mask(std::span<const MaskDefinition> earlier,
                                     const MaskDefinition& mask);

// Checks all masks in file order; the first problem found.
std::optional<PoyProblem> check_masks(const std::vector<MaskDefinition>& masks);

// The line that a problem in this mask names, from the lines the definition carries.
int problem_line(const MaskDefinition& mask, const PoyProblem& problem);

}  // namespace masks
