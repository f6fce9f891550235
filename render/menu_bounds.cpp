// The menu fields' bounds from the compiled mask file.
#include "render/menu_bounds.h"

#include <algorithm>

#include "masks/poy_file.h"
#include "platform/files.h"

namespace render {

namespace {

// The field of that number in the mask of that name (the file pads names with blanks).
const masks::FieldDefinition* find_field(const std::vector<masks::MaskDefinition>& masks,
                                         std::string_view mask_name, int number) {
    for (const masks::MaskDefinition& mask : masks) {
        // Only the view is shortened, so the mask keeps its padded name; a name of nothing but
        // blanks ends up empty.
        std::string_view name = mask.name;
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name != mask_name) continue;
        auto field =
            std::find_if(mask.fields.begin(), mask.fields.end(),
                         [&](const masks::FieldDefinition& f) { return f.number == number; });
        // The first mask of that name decides, even when it lacks the field. The pointer leads
        // into the caller's vector and is good only while that lives.
        return field == mask.fields.end() ? nullptr : &*field;
    }
    return nullptr;
}

}  // namespace

std::string menu_bounds_of(std::string_view poy, const std::string& file_name, MenuBounds& bounds) {
    const masks::PoyParse parse = masks::parse_poy(poy, file_name);
    if (parse.error) return parse.error->message;
    // Each choice by the menu field that holds it.
    const struct {
        // A pointer to member lets one loop fill differently named bounds: the row with lines and
        // 6 puts field 6's minimum and maximum into read.lines.
        Bounds MenuBounds::*bounds;
        const char* mask;
        int field;
    } fields[] = {
        {&MenuBounds::radius, "3-dim_menue", 0},  {&MenuBounds::n, "3-dim_menue", 1},
        {&MenuBounds::l, "3-dim_menue", 2},       {&MenuBounds::m, "3-dim_menue", 3},
        {&MenuBounds::range, "3-dim_menue", 4},   {&MenuBounds::lines, "3-dim_menue", 6},
        {&MenuBounds::coefficient, "u_menue", 4}, {&MenuBounds::curve_fmax, "1-dim_menue", 12},
    };
    // Filled aside and copied out only after the last lookup, so a failure leaves the caller's
    // bounds as they were.
    MenuBounds read;
    for (const auto& f : fields) {
        const masks::FieldDefinition* field = find_field(parse.masks, f.mask, f.field);
        if (field == nullptr)
            return file_name + ": no field " + std::to_string(f.field) + " in mask " + f.mask;
        read.*f.bounds = {field->minimum, field->maximum};
    }
    // These two are limits on a count, so only their maximum is kept, as a whole number.
    const masks::FieldDefinition* terms = find_field(parse.masks, "u_menue", 1);
    const masks::FieldDefinition* curves = find_field(parse.masks, "1-dim_menue", 0);
    if (terms == nullptr || curves == nullptr)
        return file_name + ": no field of the number of terms or curves";
    read.most_terms = static_cast<int>(terms->maximum);
    read.most_curves = static_cast<int>(curves->maximum);
    bounds = read;
    return {};
}

std::string read_menu_bounds(MenuBounds& bounds) {
    const std::string name = "orbita.poy";
    const std::optional<std::string> path = platform::find_program_file(name);
    if (!path) return name + ": not found in the current directory nor beside orbita-render";
    std::string bytes;
    // The product is 26,242,560 bytes, which still fits a 32-bit int.
    constexpr std::size_t longest_poy_bytes = 255 * 402 * 256;
    if (platform::read_host_file(*path, longest_poy_bytes, bytes) != platform::HostRead::ok)
        return *path + ": cannot read the mask file";
    // The path found goes along as the file name, so a message about a missing field names the
    // file actually read.
    return menu_bounds_of(bytes, *path, bounds);
}

}  // namespace render
