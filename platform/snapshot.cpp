// Writing snapshots.
#include "platform/snapshot.h"

#include <cstdio>
#include <filesystem>

#include "platform/cp437.h"
#include "platform/event_log.h"
#include "platform/graphics_library.h"
#include "platform/output_file.h"
#include "platform/png.h"
#include "platform/process.h"
#include "platform/render.h"
#include "platform/text_screen.h"

namespace platform {

namespace {
// A local static is built at its first use, so the directory is ready even for a caller that runs
// during static initialisation.
std::string& directory_slot() {
    static std::string directory = ".";
    return directory;
}

// Written whole, so a reader never sees half a file.
void write_text_file(const std::string& path, const std::string& text) {
    std::string error;
    // As fail does not return, a caller that gets past this function has its file written.
    if (!write_whole_file(path, text, error))
        fail(1, "cannot write the snapshot " + path + ": " + error);
}
}  // namespace

void set_snapshot_directory(const std::string& directory) {
    directory_slot() = directory;
}

std::string text_snapshot() {
    std::string out;
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            std::uint8_t c = read_cell(column, row).character;
            // Character 0 is written as a space, so the text holds no NUL bytes and an empty cell
            // looks like a blank one.
            append_utf8(out, c == 0 ? U' ' : cp437_to_unicode(c));
        }
        out += '\n';
    }
    out += '\n';
    for (int row = 1; row <= screen_rows; ++row) {
        for (int column = 1; column <= screen_columns; ++column) {
            // Two digits and the terminator; an attribute is one byte, so 07h gives "07" and a row
            // always takes 160 characters.
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", read_cell(column, row).attribute);
            out += hex;
        }
        out += '\n';
    }
    // A freshly set up screen ends with "cursor 1 1 underline"; the position counts from 1 on the
    // whole screen, not within the text window.
    out += "cursor " + std::to_string(text_screen.cursor_column) + " " +
           std::to_string(text_screen.cursor_row) + " " +
           std::string(cursor_shape_entry(text_screen.cursor_shape).name) + "\n";
    return out;
}

void take_snapshot(const std::string& name) {
    // The extensions are appended to this string rather than replaced in a path, so a name with a
    // dot, such as "a.b", becomes "a.b.png" and keeps its second part.
    std::string base = (std::filesystem::path(directory_slot()) / name).string();
    std::string error;
    if (graph::graphics_open()) {
        // The framebuffer pixel for pixel, its colour numbers as palette indices; a text part from
        // an earlier snapshot of the same name would describe another screen, so it goes.
        if (!write_png_indexed(base + ".png", graph::screen_width_px(), graph::screen_height_px(),
                               graph::framebuffer(), graph::display_palette(), error)) {
            fail(1, "cannot write the snapshot " + base + ".png: " + error);
        }
        std::error_code ec;
        // The error code is ignored on purpose: usually there is no earlier text file to remove,
        // and that must not stop the snapshot.
        std::filesystem::remove(base + ".txt", ec);
        log_event("snap " + name);
        return;
    }
    // Both phases are fixed as visible, so blinking cells and the cursor are drawn whatever the
    // time, and equal screens give equal pictures.
    if (!write_png_rgb(base + ".png", text_width_px, text_height_px,
                       render_text_screen(text_screen, true, true), error)) {
        fail(1, "cannot write the snapshot " + base + ".png: " + error);
    }
    write_text_file(base + ".txt", text_snapshot());
    // Logged last, so the line appears only once both the picture and the text have been written.
    log_event("snap " + name);
}

}  // namespace platform
