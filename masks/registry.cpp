// The Maskendatei loader and the mask registry.
#include "masks/registry.h"

#include <fstream>
#include <map>

#include "input/taste.h"
#include "masks/messages.h"
#include "masks/poy_file.h"
#include "masks/screen.h"
#include "platform/files.h"
#include "platform/process.h"

namespace masks {

MaskRegistry mask_registry;

namespace {

[[noreturn]] void run_time_error(int code, const std::string& message) {
    platform::fail(code, "Runtime error " + std::to_string(code) + ": " + message);
}

std::string locate(const std::string& file_name) {
    std::optional<std::string> path = platform::find_program_file(file_name);
    if (!path) run_time_error(error_file_not_found, file_name + ": file not found");
    return *path;
}

// Reads whole records of an image; a range past the end of the file is a short read.
MaskImage read_image_records(const std::string& path, int first_record, int width, int height,
                             const std::string& name) {
    std::ifstream in(path, std::ios::binary);
    if (!in) run_time_error(error_file_not_found, path + ": cannot open");
    std::size_t bytes =
        static_cast<std::size_t>(image_record_count(width, height)) * msk_record_bytes;
    std::string records(bytes, '\0');
    in.seekg(static_cast<std::streamoff>(first_record) * msk_record_bytes);
    in.read(records.data(), static_cast<std::streamsize>(bytes));
    if (static_cast<std::size_t>(in.gcount()) != bytes) {
        run_time_error(error_read_short,
                       path + ": the image of mask \"" + name + "\" (records " +
                           std::to_string(first_record) + " to " +
                           std::to_string(first_record + image_record_count(width, height) - 1) +
                           ") lies beyond the end of the file");
    }
    MaskImage image(static_cast<std::size_t>(width * height));
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = platform::Cell{static_cast<std::uint8_t>(records[2 * i]),
                                  static_cast<std::uint8_t>(records[2 * i + 1])};
    }
    return image;
}

void build_mask(Maske& mask, const MaskDefinition& definition) {
    mask.name = definition.name;
    mask.column = static_cast<std::uint8_t>(definition.column);
    mask.row = static_cast<std::uint8_t>(definition.row);
    mask.width = static_cast<std::uint8_t>(definition.width);
    mask.height = static_cast<std::uint8_t>(definition.height);
    mask.field_count = static_cast<std::uint8_t>(definition.fields.size());
    mask.image_record = static_cast<std::int16_t>(definition.image_record);
    mask.image_resident = definition.image_resident;

    std::map<int, Feld*> by_number;
    for (const FieldDefinition& f : definition.fields) {
        mask.fields.push_back(std::make_unique<Feld>());
        by_number[f.number] = mask.fields.back().get();
    }
    Feld* previous = nullptr;
    for (std::size_t i = 0; i < definition.fields.size(); ++i) {
        const FieldDefinition& f = definition.fields[i];
        platform::console_write(".");  // progress mark
        Feld& field = *mask.fields[i];
        field.number = static_cast<std::int16_t>(f.number);
        field.column = static_cast<std::int16_t>(f.column);
        field.row = static_cast<std::int16_t>(f.row);
        field.width = static_cast<std::int16_t>(f.width);
        field.decimals = static_cast<std::int16_t>(f.decimals);
        field.kind = static_cast<std::int16_t>(f.kind);
        field.minimum = f.minimum;
        field.maximum = f.maximum;
        field.foreground = static_cast<std::int16_t>(f.foreground);
        field.background = static_cast<std::int16_t>(f.background);
        field.fill = f.fill;
        field.link_right = by_number.at(f.link_right);
        field.link_left = by_number.at(f.link_left);
        field.link_up = by_number.at(f.link_up);
        field.link_down = by_number.at(f.link_down);
        field.link_enter = by_number.at(f.link_enter);
        if (previous) previous->next = &field;
        previous = &field;
    }
    if (previous) previous->next = mask.fields.front().get();
    mask.current_field = mask.fields.empty() ? nullptr : mask.fields.front().get();
}

}  // namespace

void reset_mask_registry() {
    mask_registry = MaskRegistry{};
}

void load_maskendatei(const std::string& base_name) {
    init_screen();
    reset_screen();
    screen_state.screen_stack.clear();
    reset_mask_registry();

    std::string poy_name = base_name + ".poy";
    std::string poy_path = locate(poy_name);
    std::string bytes;
    // 255 masks of a name, a header and 400 field lines, each line far below 256 bytes.
    constexpr std::size_t longest_poy_bytes = 255 * 402 * 256;
    const platform::HostRead read = platform::read_host_file(poy_path, longest_poy_bytes, bytes);
    if (read == platform::HostRead::not_readable)
        run_time_error(error_file_not_found, poy_path + ": cannot read");
    if (read == platform::HostRead::too_large)
        run_time_error(error_bad_content, poy_path + ": too large for a Maskendatei");
    PoyParse parsed = parse_poy(bytes, poy_name);
    if (parsed.error) run_time_error(parsed.error->code, parsed.error->message);
    if (parsed.masks.size() > 255)
        run_time_error(error_bad_content, poy_name + ": more than 255 masks");

    MaskRegistry& r = mask_registry;
    for (const MaskDefinition& definition : parsed.masks) {
        r.masks.push_back(std::make_unique<Maske>());
        build_mask(*r.masks.back(), definition);
    }
    for (std::size_t i = 0; i < r.masks.size(); ++i)
        r.masks[i]->next = r.masks[(i + 1) % r.masks.size()].get();
    r.mask_count = static_cast<std::uint8_t>(r.masks.size());
    r.current_mask = r.masks.back().get();
    r.current_field = r.current_mask->current_field;

    r.msk_file_name = locate(base_name + ".msk");
    for (const auto& mask : r.masks) {
        if (mask->image_resident) mask->image = read_mask_image(*mask);
    }
    reset_screen();
}

MaskImage read_mask_image(const Maske& mask) {
    return read_image_records(mask_registry.msk_file_name, mask.image_record, mask.width,
                              mask.height, mask.name);
}

void select_mask(const std::string& name) {
    MaskRegistry& r = mask_registry;
    if (!r.current_mask) {
        show_message("Programmfehler, Maske \"" + name + "\" nicht vorhanden");
        return;
    }
    for (int visited = 0; visited < r.mask_count; ++visited) {
        r.current_mask = r.current_mask->next;
        if (r.current_mask->name == name) break;
    }
    if (r.current_mask->name != name)
        show_message("Programmfehler, Maske \"" + name + "\" nicht vorhanden");
    r.current_field = r.current_mask->current_field;
}

}  // namespace masks
