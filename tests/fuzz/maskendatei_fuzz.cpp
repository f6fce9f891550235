// Maskendateien of any bytes through the loader: what it refuses it reports with its run-time
// error, naming the file (and for bad content the mask and line); every mask of what it accepts
// can be shown and run with a few keys, without a crash or a hang.
// The input is the ".poy" text, the separator line "=msk=" and the ".msk" records.
// Covers: masks/poy_file.cpp masks/poy_check.cpp masks/registry.cpp
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "frontends/headless.h"
#include "input/taste.h"
#include "masks/fields.h"
#include "masks/mask_run.h"
#include "masks/registry.h"
#include "masks/screen.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/text_screen.h"
#include "tests/fuzz/fresh_pc.h"

namespace {

constexpr std::string_view separator = "\n=msk=\n";

// Moves along every link, moves the window, edits, chooses, leaves.
constexpr const char* keys =
    "Tab\nRight\nDown\nEnter\nDown\nEnter\n\"7\"\nEnter\nUp\nLeft\nDel\n\"1.5\"\nEnter\nEsc\n"
    "Right\nEnter\nEsc\n";

void write(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

void fresh_pc() {
    fuzz_support::fresh_pc();
    masks::reset_mask_registry();
    masks::screen_state = masks::ScreenState{};
    masks::run_state = masks::RunState{};
    platform::use_key_script("");
}

bool starts_with(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// A refusal names the file; bad content also the mask and the line, or that there is no mask.
void check_refusal(const masks::LoadError& error, const std::string& base) {
    if (!masks::mask_registry.masks.empty() || masks::mask_registry.current_mask) std::abort();
    const std::string& m = error.message;
    switch (error.code) {
        case 2:
            if (!starts_with(m, base + ".poy") && !starts_with(m, base + ".msk")) std::abort();
            break;
        case 100:
            if (!starts_with(m, base + ".msk: the image of mask \"")) std::abort();
            break;
        case 106:
            if (!starts_with(m, base + ".poy, mask \"") && m != base + ".poy: no mask in the file")
                std::abort();
            if (starts_with(m, base + ".poy, mask \"") && m.find("\", line ") == std::string::npos)
                std::abort();
            break;
        default:
            std::abort();
    }
}

// The window on the screen, every field inside it with its links in the same mask.
void check_mask(const masks::Maske& m) {
    if (m.width < 1 || m.height < 1 || m.column + m.width > platform::screen_columns ||
        m.row + m.height > platform::screen_rows) {
        std::abort();
    }
    if (static_cast<std::size_t>(m.field_count) != m.fields.size()) std::abort();
    auto in_mask = [&](const masks::Feld* f) {
        for (const auto& own : m.fields)
            if (own.get() == f) return true;
        return false;
    };
    for (const auto& f : m.fields) {
        if (f->column < 1 || f->row < 1 || f->column - 1 + f->width > m.width ||
            f->row > m.height) {
            std::abort();
        }
        for (const masks::Feld* link :
             {f->link_right, f->link_left, f->link_up, f->link_down, f->link_enter, f->next}) {
            if (!in_mask(link)) std::abort();
        }
    }
}

// Variables for every kind of field, bound afresh for each mask.
struct Variables {
    std::string text = "abc";
    std::int16_t integer = -5;
    double real = 1e300;
    bool boolean = false;
    masks::DateValue date{31, 12, 99};
    masks::KeyedText keyed{123, "12 Name"};
};

void bind_fields(const masks::Maske& m, Variables& v) {
    for (const auto& f : m.fields) {
        switch (masks::field_kind(f->kind)) {
            case masks::FieldKind::text:
                masks::bind_text_field(f->number, v.text);
                break;
            case masks::FieldKind::integer:
                masks::bind_integer_field(f->number, v.integer);
                break;
            case masks::FieldKind::real:
                masks::bind_real_field(f->number, v.real);
                break;
            case masks::FieldKind::boolean:
                masks::bind_boolean_field(f->number, v.boolean);
                break;
            case masks::FieldKind::date:
                masks::bind_date_field(f->number, v.date);
                break;
            case masks::FieldKind::keyed_text:
                masks::bind_keyed_text_field(f->number, v.keyed);
                break;
            default:
                break;
        }
    }
}

void show_and_run_every_mask() {
    // The masks are looked up by name, as the program does; the loader refused equal names.
    std::vector<std::string> names;
    for (const auto& m : masks::mask_registry.masks) names.push_back(m->name);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const masks::Maske& mask = *masks::mask_registry.masks[i];
        check_mask(mask);
        masks::screen_state.screen_stack.clear();
        platform::use_key_script(keys);
        Variables variables;
        try {
            masks::select_mask(names[i]);
            if (masks::mask_registry.current_mask != &mask) std::abort();
            bind_fields(mask, variables);
            masks::show_mask(names[i]);
            masks::run_mask(names[i]);
            if (!masks::screen_state.screen_stack.empty()) std::abort();
        } catch (const platform::ScriptExhausted&) {
            // The keys ran out inside the run; what is checked is that it did not hang.
        }
        check_mask(mask);  // a moved window stays on the screen
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find(separator);
    const std::string_view poy = input.substr(0, split);
    const std::string_view msk = split == std::string_view::npos
                                     ? std::string_view()
                                     : input.substr(split + separator.size());

    // A directory of its own for each input, removed before the next: nothing is left behind.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orbita-maskendatei-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path directory = pattern;
    write(directory / "orbita.poy", poy);
    write(directory / "orbita.msk", msk);

    fresh_pc();
    const std::string base = (directory / "orbita").string();
    if (std::optional<masks::LoadError> error = masks::try_load_maskendatei(base)) {
        check_refusal(*error, base);
    } else {
        if (static_cast<std::size_t>(masks::mask_registry.mask_count) !=
            masks::mask_registry.masks.size())
            std::abort();
        show_and_run_every_mask();
    }
    masks::reset_mask_registry();
    masks::screen_state.screen_stack.clear();
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return 0;
}
