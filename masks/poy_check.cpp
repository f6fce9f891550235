// The rules of a sound Maskendatei: a window on the screen, fields inside their window with
// their links present, and bounds that an editor can meet.
#include "masks/poy_check.h"

#include <cmath>
#include <set>

#include "masks/field_kinds.h"

namespace masks {

namespace {

// Checks mask definitions and reports the first problem found, or nothing when they pass.
// check_masks hands each mask to check_mask together with those before it; check_mask tests the
// name, then the header, then each field, and last the links between fields. A PoyProblem carries
// indexes rather than text positions, and problem_line turns it into a line.
constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
constexpr int max_field_width = 80;
constexpr int max_decimals = 255;
// An integer field edits a signed 16-bit variable.
constexpr double lowest_integer_bound = -32768;
constexpr double highest_integer_bound = 32767;

bool within(long value, long low, long high) {
    return value >= low && value <= high;
}

std::string range_text(long low, long high) {
    return " outside " + std::to_string(low) + " to " + std::to_string(high);
}

// The order matters: the size is tested before the offsets, whose upper limit depends on it. A
// width of 60 allows column offsets 0 to 20, and a width above 80 never gets as far as a negative
// limit.
std::optional<std::string> check_header(const MaskDefinition& m) {
    if (m.fields.size() > static_cast<std::size_t>(max_fields_per_mask))
        return "more than " + std::to_string(max_fields_per_mask) + " fields";
    if (!within(m.width, 1, screen_columns))
        return "window width " + std::to_string(m.width) + range_text(1, screen_columns);
    if (!within(m.height, 1, screen_rows))
        return "window height " + std::to_string(m.height) + range_text(1, screen_rows);
    if (!within(m.column, 0, screen_columns - m.width))
        return "window column offset " + std::to_string(m.column) + " leaves the screen";
    if (!within(m.row, 0, screen_rows - m.height))
        return "window row offset " + std::to_string(m.row) + " leaves the screen";
    if (!within(m.image_record, 0, max_image_record))
        return "image record " + std::to_string(m.image_record) + range_text(0, max_image_record);
    return std::nullopt;
}

// Looks at one field by itself and at the window around it; whether its links lead to existing
// fields is left to check_mask, which knows all the numbers.
std::optional<std::string> check_field(const MaskDefinition& m, const FieldDefinition& f) {
    const std::string field = "field " + std::to_string(f.number);
    if (!within(f.number, 0, max_field_number))
        return "field number " + std::to_string(f.number) + range_text(0, max_field_number);
    for (int link : {f.link_right, f.link_left, f.link_up, f.link_down, f.link_enter}) {
        if (!within(link, 0, max_field_number))
            return "link " + std::to_string(link) + range_text(0, max_field_number);
    }
    // The cast keeps characters above 7Fh from counting as negative where char is signed: B0h is
    // then 176 and not -80.
    if (static_cast<unsigned char>(f.fill) < 0x20) return "a fill character below 20h";
    if (!within(f.width, 1, max_field_width))
        return field + ": width " + std::to_string(f.width) + range_text(1, max_field_width);
    if (!within(f.decimals, 0, max_decimals))
        return field + ": decimals " + std::to_string(f.decimals) + range_text(0, max_decimals);
    if (!within(f.foreground, 0, 15))
        return field + ": text colour " + std::to_string(f.foreground) + range_text(0, 15);
    // With these limits background * 16 + foreground is at most 7 * 16 + 15 = 127, which fits the
    // attribute byte that unhighlight_field builds.
    if (!within(f.background, 0, 7))
        return field + ": background colour " + std::to_string(f.background) + range_text(0, 7);
    // column - 1 + width is the last column covered: column 30 with a shown width of 10 ends at 39
    // and just fits a window 39 wide. The shown width depends on the kind, so it is not always
    // f.width.
    if (f.column < 1 || f.row < 1 || f.column - 1 + shown_width(f.kind, f.width) > m.width ||
        f.row > m.height) {
        return field + " reaches outside the " + std::to_string(m.width) + " x " +
               std::to_string(m.height) + " window";
    }
    // Must precede the comparisons below: every ordering test with a NaN is false, so a NaN bound
    // would slip through them.
    if (!std::isfinite(f.minimum) || !std::isfinite(f.maximum))
        return field + ": a bound that is no finite number";
    const FieldKind kind = field_kind(f.kind);
    if (kind == FieldKind::integer &&
        (f.minimum < lowest_integer_bound || f.maximum > highest_integer_bound)) {
        return field + ": the bounds of an integer field must lie within -32768 to 32767";
    }
    // The editors of numbers take only a value within the bounds: with none, the field could
    // never be left.
    if ((kind == FieldKind::integer || kind == FieldKind::real) && f.minimum > f.maximum)
        return field + ": the minimum is above the maximum";
    return std::nullopt;
}

}  // namespace

std::optional<PoyProblem> check_mask(std::span<const MaskDefinition> earlier,
                                     const MaskDefinition& mask) {
    // The mask stands right behind the earlier ones, so their count is also its index in the whole
    // list.
    const std::size_t index = earlier.size();
    auto on_name_line = [&](std::string what) {
        return PoyProblem{index, std::nullopt, false, std::move(what)};
    };
    // earlier excludes this mask, so a count equal to max_masks already makes this one too many.
    if (earlier.size() >= static_cast<std::size_t>(max_masks))
        return on_name_line("more than " + std::to_string(max_masks) + " masks");
    if (mask.name.empty()) return on_name_line("an empty mask name");
    for (const MaskDefinition& other : earlier) {
        if (other.name == mask.name) {
            return on_name_line("a second mask of this name (the first in line " +
                                std::to_string(other.line) + ")");
        }
    }
    if (std::optional<std::string> what = check_header(mask))
        return PoyProblem{index, std::nullopt, true, *what};

    std::set<int> numbers;
    for (std::size_t i = 0; i < mask.fields.size(); ++i) {
        const FieldDefinition& f = mask.fields[i];
        if (std::optional<std::string> what = check_field(mask, f))
            return PoyProblem{index, i, false, *what};
        // insert reports false for a number already present, so the problem falls on the later of
        // two equal fields.
        if (!numbers.insert(f.number).second) {
            return PoyProblem{index, i, false,
                              "a second field with the number " + std::to_string(f.number)};
        }
    }
    // A second pass, because a link may lead to a field further down whose number the first pass
    // had not yet collected. Link 0 has no special meaning here: it needs a field numbered 0 like
    // any other link.
    for (std::size_t i = 0; i < mask.fields.size(); ++i) {
        const FieldDefinition& f = mask.fields[i];
        for (int link : {f.link_right, f.link_left, f.link_up, f.link_down, f.link_enter}) {
            if (!numbers.count(link)) {
                return PoyProblem{
                    index, i, false,
                    "a link to field " + std::to_string(link) + ", which the mask lacks"};
            }
        }
    }
    return std::nullopt;
}

std::optional<PoyProblem> check_masks(const std::vector<MaskDefinition>& masks) {
    const std::span<const MaskDefinition> all(masks);
    for (std::size_t i = 0; i < masks.size(); ++i) {
        // first(i) is a view of the masks before this one, empty for the first mask, so a repeated
        // name is reported at its later use.
        if (std::optional<PoyProblem> problem = check_mask(all.first(i), masks[i])) return problem;
    }
    return std::nullopt;
}

int problem_line(const MaskDefinition& mask, const PoyProblem& problem) {
    if (problem.field && *problem.field < mask.fields.size())
        return mask.fields[*problem.field].line;
    return mask.line + (problem.header ? 1 : 0);
}

}  // namespace masks
