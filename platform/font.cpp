// PSF1 console fonts read through their Unicode table, and the glyph of every code page 437
// character put together from them, with the gaps of the fonts filled in.
#include "platform/font.h"

#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/process.h"

namespace platform {

namespace {

constexpr std::uint8_t psf1_magic_0 = 0x36;
constexpr std::uint8_t psf1_magic_1 = 0x04;
constexpr std::uint8_t psf1_mode_512 = 0x01;
constexpr std::uint8_t psf1_mode_has_table = 0x02;
constexpr std::uint16_t psf1_separator = 0xFFFF;
constexpr std::uint16_t psf1_sequence_start = 0xFFFE;

struct PsfFont {
    struct Entry {
        int glyph = 0;
        int position = 0;  // place of the code point in its glyph's list; 0 is the glyph's own
    };
    int height_px = 0;
    int glyph_count = 0;
    std::vector<std::uint8_t> bitmaps;
    std::unordered_map<char32_t, Entry> entries;

    std::span<const std::uint8_t> bitmap(int glyph) const {
        return {
            bitmaps.data() + static_cast<std::size_t>(glyph) * static_cast<std::size_t>(height_px),
            static_cast<std::size_t>(height_px)};
    }
};

using GlyphChoice = std::array<std::optional<std::span<const std::uint8_t>>, 256>;

// Each code page 437 character's glyph in a font, where the font has one of its own. The Uni2 fonts
// show several characters through one glyph (double box lines as single ones, the triangles
// ▲▼ as the arrows ↑↓); such a glyph belongs to the character its table lists first, and the
// others count as missing, so that they are drawn or taken from elsewhere.
GlyphChoice own_glyphs(const PsfFont& font) {
    std::unordered_map<int, int> best_position;
    for (int c = 0; c < 256; ++c) {
        auto it = font.entries.find(cp437_to_unicode(static_cast<std::uint8_t>(c)));
        if (it == font.entries.end()) continue;
        auto [slot, fresh] = best_position.emplace(it->second.glyph, it->second.position);
        if (!fresh) slot->second = std::min(slot->second, it->second.position);
    }
    GlyphChoice choice;
    for (int c = 0; c < 256; ++c) {
        auto it = font.entries.find(cp437_to_unicode(static_cast<std::uint8_t>(c)));
        if (it == font.entries.end() || best_position[it->second.glyph] != it->second.position)
            continue;
        choice[static_cast<std::size_t>(c)] = font.bitmap(it->second.glyph);
    }
    return choice;
}

// A PSF1 font holds at most 512 glyphs of 32 rows and a table of a few code points for each:
// 16 KB and a few more. Unpacking stops well beyond that, so a small packed file of zeros cannot
// fill the memory.
constexpr std::size_t longest_font_bytes = 1 << 20;

#ifdef __EMSCRIPTEN__
// The browser build has no zlib: its build unpacks each NAME.psf.gz and packs it as NAME.psf.
bool read_whole_gzip(const std::string& path, std::vector<std::uint8_t>& data,
                     std::string& reason) {
    std::string unpacked = path.ends_with(".gz") ? path.substr(0, path.size() - 3) : path;
    std::string bytes;
    switch (read_host_file(unpacked, longest_font_bytes, bytes)) {
        case HostRead::ok:
            data.assign(bytes.begin(), bytes.end());
            return true;
        case HostRead::too_large:
            reason = "file is too large for a font";
            return false;
        case HostRead::not_readable:
            break;
    }
    reason = "cannot open " + unpacked;
    return false;
}
#else
bool read_whole_gzip(const std::string& path, std::vector<std::uint8_t>& data,
                     std::string& reason) {
    errno = 0;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        reason = errno != 0 ? std::strerror(errno) : "cannot open";
        return false;
    }
    std::array<std::uint8_t, 16384> chunk{};
    for (;;) {
        int got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (got < 0) {
            int code = 0;
            const char* message = gzerror(file, &code);
            reason = code == Z_ERRNO ? std::strerror(errno) : message;
            gzclose(file);
            return false;
        }
        if (got == 0) break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + got);
        if (data.size() > longest_font_bytes) {
            reason = "file is too large for a font";
            gzclose(file);
            return false;
        }
    }
    gzclose(file);
    return true;
}
#endif

bool read_psf1(const std::string& path, PsfFont& font, std::string& error) {
    std::vector<std::uint8_t> data;
    std::string reason;
    if (!read_whole_gzip(path, data, reason)) {
        error = "cannot read font " + path + ": " + reason;
        return false;
    }
    auto damaged = [&](const char* why) {
        error = "cannot read font " + path + ": " + why;
        return false;
    };
    if (data.size() < 4 || data[0] != psf1_magic_0 || data[1] != psf1_magic_1)
        return damaged("not a PSF1 font");
    std::uint8_t mode = data[2];
    font.height_px = data[3];
    font.glyph_count = (mode & psf1_mode_512) != 0 ? 512 : 256;
    if (font.height_px == 0 || font.height_px > 32) return damaged("implausible glyph height");
    if ((mode & psf1_mode_has_table) == 0) return damaged("no Unicode table");
    std::size_t bitmap_bytes =
        static_cast<std::size_t>(font.glyph_count) * static_cast<std::size_t>(font.height_px);
    if (data.size() < 4 + bitmap_bytes) return damaged("file is truncated");
    font.bitmaps.assign(data.begin() + 4,
                        data.begin() + 4 + static_cast<std::ptrdiff_t>(bitmap_bytes));

    // The table lists, glyph by glyph, the code points it shows, each list ended by FFFFh;
    // sequences of combining characters after FFFEh are of no use for code page 437.
    std::size_t position = 4 + bitmap_bytes;
    int glyph = 0;
    int listed = 0;
    bool in_sequence = false;
    while (glyph < font.glyph_count && position + 1 < data.size()) {
        auto value = static_cast<std::uint16_t>(data[position] | (data[position + 1] << 8));
        position += 2;
        if (value == psf1_separator) {
            ++glyph;
            listed = 0;
            in_sequence = false;
        } else if (value == psf1_sequence_start) {
            in_sequence = true;
        } else if (!in_sequence) {
            font.entries.emplace(static_cast<char32_t>(value), PsfFont::Entry{glyph, listed++});
        }
    }
    if (glyph < font.glyph_count) return damaged("Unicode table is truncated");
    return true;
}

bool is_blank_character(std::uint8_t character) {
    return character == 0x00 || character == 0x20 || character == 0xFF;
}

// The block elements fill the whole cell, so that rows and columns of them join without gaps;
// the shades are the dot patterns of the VGA's own font.
bool draw_block_element(std::uint8_t character, int height_px, std::span<std::uint8_t> rows) {
    auto fill = [&](auto row_pattern) {
        for (int row = 0; row < height_px; ++row)
            rows[static_cast<std::size_t>(row)] = row_pattern(row);
    };
    int half = height_px / 2;
    switch (character) {
        case 0xB0:
            fill([](int row) -> std::uint8_t { return row % 2 == 0 ? 0x11 : 0x44; });
            return true;
        case 0xB1:
            fill([](int row) -> std::uint8_t { return row % 2 == 0 ? 0x55 : 0xAA; });
            return true;
        case 0xB2:
            fill([](int row) -> std::uint8_t { return row % 2 == 0 ? 0xDD : 0x77; });
            return true;
        case 0xDB:
            fill([](int) -> std::uint8_t { return 0xFF; });
            return true;
        case 0xDC:
            fill([half](int row) -> std::uint8_t { return row >= half ? 0xFF : 0x00; });
            return true;
        case 0xDD:
            fill([](int) -> std::uint8_t { return 0xF0; });
            return true;
        case 0xDE:
            fill([](int) -> std::uint8_t { return 0x0F; });
            return true;
        case 0xDF:
            fill([half](int row) -> std::uint8_t { return row < half ? 0xFF : 0x00; });
            return true;
        default:
            return false;
    }
}

// The PC's triangles ►◄▲▼, which the Uni2 fonts lack (their ▶◀ are arrows, their ▲▼ the
// arrows ↑↓), in the shapes of the VGA's own glyphs.
struct Triangle {
    char32_t code_point;
    int top_16;  // first row in the 16-row cell
    std::array<std::uint8_t, 11> rows_16;
    int top_8;
    std::array<std::uint8_t, 7> rows_8;
};

// clang-format off
constexpr std::array<Triangle, 4> triangles = {{
    {U'\u25BA', 1, {0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80},
                 0, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80}},
    {U'\u25C4', 1, {0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02},
                 0, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02}},
    {U'\u25B2', 5, {0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0xFE},
                 1, {0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE}},
    {U'\u25BC', 2, {0xFE, 0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10},
                 1, {0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10}},
}};
// clang-format on

bool draw_triangle(char32_t code_point, int height_px, std::span<std::uint8_t> rows) {
    for (const Triangle& triangle : triangles) {
        if (triangle.code_point != code_point) continue;
        if (height_px >= 16)
            std::copy(triangle.rows_16.begin(), triangle.rows_16.end(),
                      rows.begin() + triangle.top_16);
        else
            std::copy(triangle.rows_8.begin(), triangle.rows_8.end(),
                      rows.begin() + triangle.top_8);
        return true;
    }
    return false;
}

// The line-drawing characters of code page 437: the style of each arm, 0 none, 1 single, 2 double.
struct BoxArms {
    char32_t code_point;
    int up, down, left, right;
};

constexpr std::array<BoxArms, 40> box_drawing = {{
    {U'\u2500', 0, 0, 1, 1}, {U'\u2502', 1, 1, 0, 0}, {U'\u250C', 0, 1, 0, 1},
    {U'\u2510', 0, 1, 1, 0}, {U'\u2514', 1, 0, 0, 1}, {U'\u2518', 1, 0, 1, 0},
    {U'\u251C', 1, 1, 0, 1}, {U'\u2524', 1, 1, 1, 0}, {U'\u252C', 0, 1, 1, 1},
    {U'\u2534', 1, 0, 1, 1}, {U'\u253C', 1, 1, 1, 1}, {U'\u2550', 0, 0, 2, 2},
    {U'\u2551', 2, 2, 0, 0}, {U'\u2552', 0, 1, 0, 2}, {U'\u2553', 0, 2, 0, 1},
    {U'\u2554', 0, 2, 0, 2}, {U'\u2555', 0, 1, 2, 0}, {U'\u2556', 0, 2, 1, 0},
    {U'\u2557', 0, 2, 2, 0}, {U'\u2558', 1, 0, 0, 2}, {U'\u2559', 2, 0, 0, 1},
    {U'\u255A', 2, 0, 0, 2}, {U'\u255B', 1, 0, 2, 0}, {U'\u255C', 2, 0, 1, 0},
    {U'\u255D', 2, 0, 2, 0}, {U'\u255E', 1, 1, 0, 2}, {U'\u255F', 2, 2, 0, 1},
    {U'\u2560', 2, 2, 0, 2}, {U'\u2561', 1, 1, 2, 0}, {U'\u2562', 2, 2, 1, 0},
    {U'\u2563', 2, 2, 2, 0}, {U'\u2564', 0, 1, 2, 2}, {U'\u2565', 0, 2, 1, 1},
    {U'\u2566', 0, 2, 2, 2}, {U'\u2567', 1, 0, 2, 2}, {U'\u2568', 2, 0, 1, 1},
    {U'\u2569', 2, 0, 2, 2}, {U'\u256A', 1, 1, 2, 2}, {U'\u256B', 2, 2, 1, 1},
    {U'\u256C', 2, 2, 2, 2},
}};

// Draws a line-drawing character in the VGA's geometry: a single horizontal line on row 7 of 16
// (4 of 8), a double one on rows 6 and 8 (2 and 4); a single vertical line on columns 3-4, a double
// one on columns 2-3 and 5-6. Each stroke runs from the cell's edge to where it meets the strokes
// across it: a double line's two strokes end at the near and far strokes of a crossing double line,
// so that corners and junctions stay open between the strokes, and a single line crossing the cell
// in full runs straight through. The Uni2 fonts draw every double line as a single one.
bool draw_box_drawing(char32_t code_point, int height_px, std::span<std::uint8_t> rows) {
    const BoxArms* arms = nullptr;
    for (const BoxArms& entry : box_drawing)
        if (entry.code_point == code_point) arms = &entry;
    if (arms == nullptr) return false;
    const bool tall = height_px >= 16;
    const int single_row = tall ? 7 : 4;
    const int upper_row = tall ? 6 : 2;
    const int lower_row = tall ? 8 : 4;
    const int last_row = height_px - 1;

    auto horizontal = [&](int row, int from, int to) {
        for (int x = from; x <= to; ++x)
            rows[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0x80 >> x);
    };
    auto vertical = [&](int column, int from, int to) {  // two columns wide
        for (int row = from; row <= to; ++row)
            rows[static_cast<std::size_t>(row)] |= static_cast<std::uint8_t>(0xC0 >> column);
    };

    const int vertical_style = std::max(arms->up, arms->down);
    const int horizontal_style = std::max(arms->left, arms->right);

    // Horizontal arms; for the upper stroke of a double line the up arm is the near one.
    for (int side : {0, 1}) {  // 0 left, 1 right
        int style = side == 0 ? arms->left : arms->right;
        int other = side == 0 ? arms->right : arms->left;
        if (style == 0) continue;
        for (int row :
             style == 1 ? std::array{single_row, single_row} : std::array{upper_row, lower_row}) {
            int first_column = 0;  // of the right arm
            int last_column = 7;   // of the left arm
            int near = 0;
            int far = 0;
            if (style == 1 && other == 1) {
                // runs straight through
            } else if (style == 1 && arms->up != 0 && arms->down != 0) {
                near = vertical_style;
            } else if (style == 1) {
                far = vertical_style;
            } else {
                near = row == upper_row ? arms->up : arms->down;
                far = row == upper_row ? arms->down : arms->up;
            }
            if (near != 0) {
                first_column = near == 2 ? 5 : 3;
                last_column = near == 2 ? 3 : 4;
            } else if (far != 0) {
                first_column = far == 2 ? 2 : 3;
                last_column = far == 2 ? 6 : 4;
            }
            if (side == 0)
                horizontal(row, 0, last_column);
            else
                horizontal(row, first_column, 7);
        }
    }

    // Vertical arms; for the left stroke of a double line the left arm is the near one.
    for (int side : {0, 1}) {  // 0 up, 1 down
        int style = side == 0 ? arms->up : arms->down;
        int other = side == 0 ? arms->down : arms->up;
        if (style == 0) continue;
        struct Stroke {
            int column;
            int near;
            int far;
        };
        std::array<Stroke, 2> strokes = {Stroke{3, 0, 0}, Stroke{3, 0, 0}};
        if (style == 1 && other != 1) {
            bool both_sides = arms->left != 0 && arms->right != 0;
            // A single line into a double one meets its near stroke when the double line runs
            // through.
            strokes[0] =
                both_sides ? Stroke{3, horizontal_style, 0} : Stroke{3, 0, horizontal_style};
            strokes[1] = strokes[0];
        } else if (style == 2) {
            strokes = {Stroke{2, arms->left, arms->right}, Stroke{5, arms->right, arms->left}};
        }
        for (const Stroke& stroke : strokes) {
            int first_row = 0;       // of the down arm
            int end_row = last_row;  // of the up arm
            // A single horizontal line is met on its own row; a double one on its near or far
            // stroke.
            if (stroke.near != 0) {
                first_row = stroke.near == 2 ? lower_row : single_row;
                end_row = stroke.near == 2 ? upper_row : single_row;
            } else if (stroke.far != 0) {
                first_row = stroke.far == 2 ? upper_row : single_row;
                end_row = stroke.far == 2 ? lower_row : single_row;
            }
            if (side == 0)
                vertical(stroke.column, 0, end_row);
            else
                vertical(stroke.column, first_row, last_row);
        }
    }
    return true;
}

// A glyph no font has: a small hollow box, so that the character is seen to be there.
void draw_replacement_box(int height_px, std::span<std::uint8_t> rows) {
    int top = height_px >= 16 ? 3 : 1;
    int bottom = height_px >= 16 ? 12 : 6;
    for (int row = top; row <= bottom; ++row)
        rows[static_cast<std::size_t>(row)] = (row == top || row == bottom) ? 0x7E : 0x42;
}

// Copies a glyph of a smaller font into the middle of a taller cell.
void copy_centred(std::span<const std::uint8_t> source, std::span<std::uint8_t> rows) {
    std::size_t offset = (rows.size() - source.size()) / 2;
    std::copy(source.begin(), source.end(), rows.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Shrinks an 8 x 16 glyph into 8 x 8: repeated rows (the doubled strokes of the tall font) are
// dropped from the longest runs until the ink fits in seven rows, which are then placed at the same
// relative height, leaving the bottom row free as the 8 x 8 fonts do.
void shrink_to_8_rows(std::span<const std::uint8_t> tall, std::span<std::uint8_t> rows) {
    int first = -1;
    int last = -1;
    for (int row = 0; row < static_cast<int>(tall.size()); ++row) {
        if (tall[static_cast<std::size_t>(row)] == 0) continue;
        if (first < 0) first = row;
        last = row;
    }
    if (first < 0) return;
    std::vector<std::uint8_t> ink(tall.begin() + first, tall.begin() + last + 1);
    constexpr std::size_t max_ink_rows = 7;
    while (ink.size() > max_ink_rows) {
        std::size_t best_start = 0;
        std::size_t best_length = 0;
        for (std::size_t start = 0; start < ink.size();) {
            std::size_t end = start;
            while (end < ink.size() && ink[end] == ink[start]) ++end;
            if (end - start > best_length) {
                best_length = end - start;
                best_start = start;
            }
            start = end;
        }
        // Without repeated rows, every other row goes from the middle outwards.
        std::size_t drop = best_length > 1 ? best_start + best_length / 2 : ink.size() / 2;
        ink.erase(ink.begin() + static_cast<std::ptrdiff_t>(drop));
    }
    double centre =
        (first + last) / 2.0 * static_cast<double>(rows.size()) / static_cast<double>(tall.size());
    long top = std::lrint(centre - (static_cast<double>(ink.size()) - 1) / 2.0);
    top = std::clamp<long>(top, 0, static_cast<long>(max_ink_rows - ink.size()));
    std::copy(ink.begin(), ink.end(), rows.begin() + top);
}

BitmapFont empty_font(int height_px) {
    BitmapFont font;
    font.height_px = height_px;
    font.rows.assign(256 * static_cast<std::size_t>(height_px), 0);
    return font;
}

std::span<std::uint8_t> glyph_rows(BitmapFont& font, int character) {
    return {font.rows.data() +
                static_cast<std::size_t>(character) * static_cast<std::size_t>(font.height_px),
            static_cast<std::size_t>(font.height_px)};
}

// The text screen's font: Uni2-VGA16, its gaps filled from Uni2-VGA14; block elements and
// line-drawing characters drawn. Tells for each character whether some font or drawing gave it, for
// the graphics font to reuse.
BitmapFont build_text_font(const PsfFont& vga16, const PsfFont& vga14,
                           std::array<bool, 256>& found) {
    GlyphChoice tall = own_glyphs(vga16);
    GlyphChoice small = own_glyphs(vga14);
    BitmapFont font = empty_font(16);
    for (int character = 0; character < 256; ++character) {
        auto code = static_cast<std::uint8_t>(character);
        auto index = static_cast<std::size_t>(character);
        std::span<std::uint8_t> rows = glyph_rows(font, character);
        char32_t code_point = cp437_to_unicode(code);
        found[index] = true;
        if (is_blank_character(code) || draw_block_element(code, 16, rows) ||
            draw_box_drawing(code_point, 16, rows))
            continue;
        if (tall[index]) {
            std::copy(tall[index]->begin(), tall[index]->end(), rows.begin());
        } else if (small[index]) {
            copy_centred(*small[index], rows);
        } else if (!draw_triangle(code_point, 16, rows)) {
            draw_replacement_box(16, rows);
            found[index] = false;
        }
    }
    return font;
}

// Console-setup's 8-row VGA fonts show other characters' bitmaps under these Greek letters of code
// page 437 (alpha as a second sharp s, pi as an identity sign, ...); they are shrunk from the text
// font instead.
constexpr std::array<char32_t, 12> misdrawn_in_vga8 = {
    U'\u03B1', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u03C6', U'\u03B5',
};

bool is_misdrawn_in_vga8(char32_t code_point) {
    return std::find(misdrawn_in_vga8.begin(), misdrawn_in_vga8.end(), code_point) !=
           misdrawn_in_vga8.end();
}

// The graphics text font: Uni2-VGA8, its gaps filled by shrinking the text font's glyphs;
// line-drawing characters drawn.
BitmapFont build_graphics_font(const PsfFont& vga8, const BitmapFont& text,
                               const std::array<bool, 256>& text_found) {
    GlyphChoice own = own_glyphs(vga8);
    BitmapFont font = empty_font(8);
    for (int character = 0; character < 256; ++character) {
        auto code = static_cast<std::uint8_t>(character);
        auto index = static_cast<std::size_t>(character);
        std::span<std::uint8_t> rows = glyph_rows(font, character);
        char32_t code_point = cp437_to_unicode(code);
        if (is_blank_character(code) || draw_box_drawing(code_point, 8, rows)) continue;
        if (own[index] && !is_misdrawn_in_vga8(code_point)) {
            std::copy(own[index]->begin(), own[index]->end(), rows.begin());
        } else if (!draw_triangle(code_point, 8, rows)) {
            if (text_found[index])
                shrink_to_8_rows(text.glyph(code), rows);
            else
                draw_replacement_box(8, rows);
        }
    }
    return font;
}

bool read_sized_font(const std::string& path, int height_px, PsfFont& font, std::string& error) {
    if (!read_psf1(path, font, error)) return false;
    if (font.height_px != height_px) {
        error = "cannot read font " + path + ": glyphs are " + std::to_string(font.height_px) +
                " rows high, not " + std::to_string(height_px);
        return false;
    }
    return true;
}

FontSet& loaded_fonts() {
    static FontSet fonts;
    return fonts;
}

}  // namespace

std::string font_directory() {
    const char* directory = std::getenv("ORBITA_FONT_DIR");
    return directory != nullptr && *directory != '\0' ? directory : "/usr/share/consolefonts";
}

bool read_fonts(const std::string& directory, FontSet& fonts, std::string& error) {
    PsfFont vga16;
    PsfFont vga14;
    PsfFont vga8;
    if (!read_sized_font(directory + "/Uni2-VGA16.psf.gz", 16, vga16, error) ||
        !read_sized_font(directory + "/Uni2-VGA14.psf.gz", 14, vga14, error) ||
        !read_sized_font(directory + "/Uni2-VGA8.psf.gz", 8, vga8, error))
        return false;
    std::array<bool, 256> text_found{};
    fonts.text = build_text_font(vga16, vga14, text_found);
    fonts.graphics = build_graphics_font(vga8, fonts.text, text_found);
    return true;
}

std::string try_load_fonts() {
    FontSet fonts;
    std::string error;
    if (!read_fonts(font_directory(), fonts, error)) return error;
    loaded_fonts() = std::move(fonts);
    return {};
}

void load_fonts() {
    std::string error = try_load_fonts();
    if (!error.empty()) fail(1, error);
}

namespace {

// The fonts, loaded on the first use; several threads may come first at once (the renderer's
// batch), and one of them loads while the others wait.
const FontSet& fonts_in_use() {
    static std::mutex first_use;
    std::lock_guard lock(first_use);
    if (loaded_fonts().text.rows.empty() || loaded_fonts().graphics.rows.empty()) load_fonts();
    return loaded_fonts();
}

}  // namespace

const BitmapFont& text_font() {
    return fonts_in_use().text;
}

const BitmapFont& graphics_font() {
    return fonts_in_use().graphics;
}

}  // namespace platform
