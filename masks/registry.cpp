// The Maskendatei loader and the mask registry.
#include "masks/registry.h"

#include <fstream>
#include <map>
#include <optional>

#include "input/taste.h"
#include "masks/messages.h"
#include "masks/poy_file.h"
#include "masks/screen.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/texts.h"

namespace masks {

// Loads a definition file and its image file into owned mask and field records, and finds masks by
// name. The masks form a ring, as do the fields of each mask, so stepping on needs no end test.
// Loading parses the definitions, builds the records, then reads the resident images and tests
// that the others fit in the image file; read_mask_image fetches an image on demand. The registry
// holds the current mask and field, and pointers into it are good only until the next load or
// reset.
MaskRegistry mask_registry;

namespace {

[[noreturn]] void run_time_error(const LoadError& error) {
    platform::fail(error.code,
                   "Runtime error " + std::to_string(error.code) + ": " + error.message);
}

LoadError not_found(const std::string& file_name) {
    return LoadError{error_file_not_found, file_name + ": file not found"};
}

// Opening at the end makes the read position the file size. A file that cannot be opened counts as
// 0 bytes, so the range check in the loader reports it as too short.
std::uintmax_t file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff end = in ? static_cast<std::streamoff>(in.tellg()) : 0;
    return end > 0 ? static_cast<std::uintmax_t>(end) : 0;
}

// The last record named is inclusive: an 80 x 25 image has 4000 bytes and takes 32 records, so
// from record 10 the message says 10 to 41.
LoadError beyond_the_end(const std::string& path, int first_record, int width, int height,
                         const std::string& name) {
    return LoadError{error_read_short,
                     path + ": the image of mask \"" + name + "\" (records " +
                         std::to_string(first_record) + " to " +
                         std::to_string(first_record + image_record_count(width, height) - 1) +
                         ") lies beyond the end of the file"};
}

// Reads whole records of an image; a range past the end of the file is a short read.
std::optional<LoadError> read_image_records(const std::string& path, int first_record, int width,
                                            int height, const std::string& name, MaskImage& image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return LoadError{error_file_not_found, path + ": cannot open"};
    std::size_t bytes =
        static_cast<std::size_t>(image_record_count(width, height)) * msk_record_bytes;
    std::string records(bytes, '\0');
    in.seekg(static_cast<std::streamoff>(first_record) * msk_record_bytes);
    in.read(records.data(), static_cast<std::streamsize>(bytes));
    // The byte count decides, not the stream state. The last record must be present in full even
    // where the image ends inside it.
    if (static_cast<std::size_t>(in.gcount()) != bytes)
        return beyond_the_end(path, first_record, width, height, name);
    image.assign(static_cast<std::size_t>(width * height), platform::Cell{});
    // Two bytes make one cell. The loop runs over cells, so the padding behind the last one is
    // ignored: 96 bytes for an 80 x 25 image.
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = platform::Cell{static_cast<std::uint8_t>(records[2 * i]),
                                  static_cast<std::uint8_t>(records[2 * i + 1])};
    }
    return std::nullopt;
}

void build_mask(Maske& mask, const MaskDefinition& definition) {
    mask.name = definition.name;
    mask.column = static_cast<std::uint8_t>(definition.column);
    mask.row = static_cast<std::uint8_t>(definition.row);
    mask.width = static_cast<std::uint8_t>(definition.width);
    mask.height = static_cast<std::uint8_t>(definition.height);
    // The count is kept in eight bits, so 256 fields would be stored as 0; max_fields_per_mask is
    // the largest value that fits.
    mask.field_count = static_cast<std::uint8_t>(definition.fields.size());
    mask.image_record = static_cast<std::int16_t>(definition.image_record);
    mask.image_resident = definition.image_resident;

    std::map<int, Feld*> by_number;
    // A link may name a field further down the file, so every record must exist before the second
    // loop resolves links. Each Feld has its own allocation, so these pointers survive the growth
    // of the vector.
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
        // Links are field numbers, not positions in the list. at() throws for a number that this
        // mask does not have, so the definitions must be checked before they get here.
        field.link_right = by_number.at(f.link_right);
        field.link_left = by_number.at(f.link_left);
        field.link_up = by_number.at(f.link_up);
        field.link_down = by_number.at(f.link_down);
        field.link_enter = by_number.at(f.link_enter);
        if (previous) previous->next = &field;
        previous = &field;
    }
    // Closes the ring; a single field becomes its own successor. A mask without fields has no ring
    // and a null current field.
    if (previous) previous->next = mask.fields.front().get();
    mask.current_field = mask.fields.empty() ? nullptr : mask.fields.front().get();
}

}  // namespace

void reset_mask_registry() {
    mask_registry = MaskRegistry{};
}

std::optional<LoadError> try_load_maskendatei(const std::string& base_name) {
    init_screen();
    reset_screen();
    // The saved screens point to masks and fields that the reset below destroys, so they have to
    // go first.
    screen_state.screen_stack.clear();
    reset_mask_registry();
    // The error arrives by value with its text complete, so it may be built from registry names
    // although the registry is dropped here.
    auto failed = [&](LoadError e) {
        reset_mask_registry();
        return std::optional<LoadError>(std::move(e));
    };

    std::string poy_name = base_name + ".poy";
    std::optional<std::string> poy_path = platform::find_program_file(poy_name);
    if (!poy_path) return failed(not_found(poy_name));
    std::string bytes;
    // 255 masks of a name, a header and 400 field lines, each line far below 256 bytes.
    constexpr std::size_t longest_poy_bytes = 255 * 402 * 256;
    const platform::HostRead read = platform::read_host_file(*poy_path, longest_poy_bytes, bytes);
    if (read == platform::HostRead::not_readable)
        return failed(LoadError{error_file_not_found, *poy_path + ": cannot read"});
    if (read == platform::HostRead::too_large)
        return failed(LoadError{error_bad_content, *poy_path + ": too large for a Maskendatei"});
    PoyParse parsed = parse_poy(bytes, poy_name);
    if (parsed.error) return failed(*parsed.error);

    MaskRegistry& r = mask_registry;
    for (const MaskDefinition& definition : parsed.masks) {
        r.masks.push_back(std::make_unique<Maske>());
        build_mask(*r.masks.back(), definition);
    }
    for (std::size_t i = 0; i < r.masks.size(); ++i)
        r.masks[i]->next = r.masks[(i + 1) % r.masks.size()].get();
    r.mask_count = static_cast<std::uint8_t>(r.masks.size());
    // Starting on the last mask makes the first step of select_mask land on the first mask of the
    // file. back() needs at least one mask, which parse_poy ensures.
    r.current_mask = r.masks.back().get();
    r.current_field = r.current_mask->current_field;

    std::optional<std::string> msk_path = platform::find_program_file(base_name + ".msk");
    if (!msk_path) return failed(not_found(base_name + ".msk"));
    r.msk_file_name = *msk_path;
    // The images read on each show must be there too, so that showing a mask cannot fail later
    // on a file that was short from the start.
    const std::uintmax_t msk_bytes = file_bytes(r.msk_file_name);
    for (const auto& mask : r.masks) {
        // The first byte behind the image: 32 records from record 10 end at 42 * 128 = 5376, so a
        // file of exactly 5376 bytes still passes.
        const std::uintmax_t end =
            (static_cast<std::uintmax_t>(mask->image_record) +
             static_cast<std::uintmax_t>(image_record_count(mask->width, mask->height))) *
            msk_record_bytes;
        if (mask->image_resident) {
            if (auto e = read_image_records(r.msk_file_name, mask->image_record, mask->width,
                                            mask->height, mask->name, mask->image)) {
                return failed(*e);
            }
        } else if (end > msk_bytes) {
            return failed(beyond_the_end(r.msk_file_name, mask->image_record, mask->width,
                                         mask->height, mask->name));
        }
    }
    reset_screen();
    return std::nullopt;
}

void load_maskendatei(const std::string& base_name) {
    if (std::optional<LoadError> error = try_load_maskendatei(base_name)) run_time_error(*error);
}

MaskImage read_mask_image(const Maske& mask) {
    MaskImage image;
    // The file is opened again on each call, so one removed or shortened since loading still ends
    // the program here.
    if (auto error = read_image_records(mask_registry.msk_file_name, mask.image_record, mask.width,
                                        mask.height, mask.name, image)) {
        run_time_error(*error);
    }
    return image;
}

void select_mask(const std::string& name) {
    MaskRegistry& r = mask_registry;
    if (!r.current_mask) {
        show_message(platform::tr("Programmfehler, Maske \"%1\" nicht vorhanden", {name}));
        return;
    }
    // The search begins behind the current mask and tests that one last. With no match, mask_count
    // steps lead once round the ring and the selection is unchanged.
    for (int visited = 0; visited < r.mask_count; ++visited) {
        r.current_mask = r.current_mask->next;
        if (r.current_mask->name == name) break;
    }
    if (r.current_mask->name != name)
        show_message(platform::tr("Programmfehler, Maske \"%1\" nicht vorhanden", {name}));
    // Runs after a failed search too, putting the registry's field back to the one the mask itself
    // remembers.
    r.current_field = r.current_mask->current_field;
}

}  // namespace masks
