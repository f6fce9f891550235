// Printing a Maskendatei back as readable mask source, in the form the compiler reads.
#include <array>
#include <cmath>
#include <optional>

#include "platform/cp437.h"
#include "tools/detail/mask_compiler.h"
#include "tools/detail/mask_syntax.h"

namespace tools {

namespace {

using masks::FieldDefinition;
using masks::MaskDefinition;

// Keeps the low eight bits and writes exactly two digits, so 31 gives "1F" and 7 gives "07".
std::string hex_byte(int value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 4) & 15], digits[value & 15]};
}

// A code survives printing and recompiling only if its Unicode form maps back to the same code.
// The callers write a code that fails this as a hex number or refuse it, since the compiler would
// otherwise produce a different byte.
bool round_trips(std::uint8_t character) {
    return platform::unicode_to_cp437(platform::cp437_to_unicode(character)) == character;
}

// A mask name as one source word; empty when the name cannot be written as one.
std::string name_word(const std::string& name) {
    if (name.empty()) return {};
    for (char c : name) {
        if (!round_trips(static_cast<std::uint8_t>(c))) return {};
    }
    std::string utf8 = platform::cp437_to_utf8(name);
    // The tokenizer splits words at blanks and tabs and gives "#" and the quote a special meaning
    // only at the start of a word. A name such as A#1 can therefore stand without quotes.
    bool needs_quotes = utf8.find_first_of(" \t") != std::string::npos || utf8.front() == '#' ||
                        utf8.front() == '"';
    if (!needs_quotes) return utf8;
    // A quoted word has no escape and ends at the next quote, so a name that needs quotes and also
    // contains one has no written form.
    if (utf8.find('"') != std::string::npos) return {};
    return "\"" + utf8 + "\"";
}

std::string fill_word(char fill) {
    // Made unsigned first: where char is signed, code FFh would be negative and miss the
    // comparison with 0xFF.
    auto c = static_cast<std::uint8_t>(fill);
    if (c == ' ') return "blank";
    // Bare, this character would start a comment and leave the fill key without its value.
    if (c == '#') return "\"#\"";
    // A no-break blank would be invisible in the source, and a quote would open a word.
    if (c == '"' || c == 0xFF || c < 0x20 || !round_trips(c)) return hex_byte(c) + "h";
    return platform::cp437_to_utf8(std::string(1, fill));
}

// Values outside 0 to 15 are written as numbers, which also keeps the index inside the table of
// names.
std::string colour_word(int colour) {
    if (colour >= 0 && colour < 16)
        return std::string(detail::colour_names[static_cast<std::size_t>(colour)]);
    return std::to_string(colour);
}

// A view of one mask's cells that owns nothing, so the ".msk" bytes must outlive it. Columns and
// rows count from 1, as in the source directives.
struct Image {
    int width = 0, height = 0;
    std::string_view cells;
    int character(int column, int row) const {
        return static_cast<std::uint8_t>(cells[index(column, row)]);
    }
    int attribute(int column, int row) const {
        return static_cast<std::uint8_t>(cells[index(column, row) + 1]);
    }
    // Cells lie row by row, two bytes each, character first. In an image 10 wide, column 3 of row
    // 2 gives (1 * 10 + 2) * 2 = 24, with its attribute at 25.
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(((row - 1) * width + column - 1) * 2);
    }
};

// The most frequent attribute, the lowest of equals.
int base_attribute(const Image& image) {
    std::array<int, 256> counts{};
    for (int r = 1; r <= image.height; ++r) {
        for (int c = 1; c <= image.width; ++c)
            ++counts[static_cast<std::size_t>(image.attribute(c, r))];
    }
    int best = 0;
    for (int a = 1; a < 256; ++a) {
        // The strict comparison settles ties: with ten cells of 07h and ten of 1Fh, 07h is met
        // first and stays.
        if (counts[static_cast<std::size_t>(a)] > counts[static_cast<std::size_t>(best)]) best = a;
    }
    return best;
}

// Covers every cell whose attribute differs from the base with rectangles of one attribute each:
// a run along a row, extended downwards while the rows below repeat it.
std::string paint_lines(const Image& image, int base) {
    std::string out;
    // One flag per cell, row by row, marking what an earlier rectangle has already painted.
    std::vector<bool> covered(static_cast<std::size_t>(image.width * image.height), false);
    auto is_covered = [&](int c, int r) {
        return covered[static_cast<std::size_t>((r - 1) * image.width + c - 1)];
    };
    for (int r = 1; r <= image.height; ++r) {
        for (int c = 1; c <= image.width; ++c) {
            int attr = image.attribute(c, r);
            if (attr == base || is_covered(c, r)) continue;
            // The run is made as wide as possible before it grows downwards. With 1Fh at columns 2
            // to 4 of rows 1 and 2 on another base, w becomes 3, h becomes 2, and the line reads
            // "paint 2 1 3 2 1F".
            int w = 1;
            while (c + w <= image.width && image.attribute(c + w, r) == attr &&
                   !is_covered(c + w, r))
                ++w;
            int h = 1;
            // Looks only at the columns of the run. Cells of the same attribute beside it do not
            // stop the growth; they get a rectangle of their own later.
            auto row_repeats = [&](int row) {
                for (int k = c; k < c + w; ++k) {
                    if (image.attribute(k, row) != attr || is_covered(k, row)) return false;
                }
                return true;
            };
            while (r + h <= image.height && row_repeats(r + h)) ++h;
            // Marking the whole rectangle keeps the scan from printing its lower rows again. The
            // rectangles do not overlap, so the order of the paint lines does not affect the
            // result.
            for (int rr = r; rr < r + h; ++rr) {
                for (int k = c; k < c + w; ++k)
                    covered[static_cast<std::size_t>((rr - 1) * image.width + k - 1)] = true;
            }
            out += "paint " + std::to_string(c) + " " + std::to_string(r) + " " +
                   std::to_string(w) + " " + std::to_string(h) + " " + hex_byte(attr) + "\n";
        }
    }
    return out;
}

// Must agree with is_end_line in the parser: it tells whether an art row would be taken for the
// line that closes the image. "  end # x" would, "ending" would not.
bool is_end_word(std::string_view utf8_row) {
    std::size_t first = utf8_row.find_first_not_of(" \t");
    if (first == std::string_view::npos || utf8_row.substr(first, 3) != "end") return false;
    std::size_t next = utf8_row.find_first_not_of(" \t", first + 3);
    return next == std::string_view::npos || utf8_row[next] == '#';
}

// Leaves out whatever read_field and finish_mask fill in by themselves: zero decimals and bounds,
// links to the field itself, a blank fill and the colours of the image. A change to those defaults
// has to be made here too.
std::string field_line(const FieldDefinition& f, const Image& image) {
    std::string out = "field " + std::to_string(f.number);
    std::optional<std::string_view> kind = detail::kind_name(f.kind);
    out += " kind " + (kind ? std::string(*kind) : std::to_string(f.kind));
    out += " at " + std::to_string(f.column) + " " + std::to_string(f.row);
    out += " width " + std::to_string(f.width);
    if (f.decimals != 0) out += " decimals " + std::to_string(f.decimals);
    // Negative zero compares equal to 0, so the sign bit is tested as well; otherwise its sign
    // would be lost on recompiling.
    if (f.minimum != 0 || std::signbit(f.minimum)) out += " min " + detail::format_real(f.minimum);
    if (f.maximum != 0 || std::signbit(f.maximum)) out += " max " + detail::format_real(f.maximum);
    const std::pair<const char*, int> links[] = {{"right", f.link_right},
                                                 {"left", f.link_left},
                                                 {"up", f.link_up},
                                                 {"down", f.link_down},
                                                 {"enter", f.link_enter}};
    for (auto [key, link] : links) {
        if (link != f.number) out += std::string(" ") + key + " " + std::to_string(link);
    }
    // A field outside the image has no cell to take colours from. Its attribute is not looked up,
    // and both colours are written out.
    bool inside = f.column >= 1 && f.column <= image.width && f.row >= 1 && f.row <= image.height;
    int attr = inside ? image.attribute(f.column, f.row) : -1;
    // The low four bits are the foreground and the next three the background, so 1Fh stands for 15
    // on 1. A colour is written only where it differs from that cell.
    if (!inside || f.foreground != (attr & 0x0F)) out += " fg " + colour_word(f.foreground);
    if (!inside || f.background != ((attr >> 4) & 0x07)) out += " bg " + colour_word(f.background);
    if (f.fill != ' ') out += " fill " + fill_word(f.fill);
    return out + "\n";
}

// Expects a name for which name_word gives a result; print_masks checks this before the call.
std::string mask_text(const MaskDefinition& m, const Image& image) {
    std::string out = "\nmask " + name_word(m.name) + "\n";
    out += "at " + std::to_string(m.column) + " " + std::to_string(m.row) + "\n";
    out += std::string("resident ") + (m.image_resident ? "yes" : "no") + "\n";
    int base = base_attribute(image);
    out += "colour " + hex_byte(base) + "\n";
    out += paint_lines(image, base);

    // The rows are collected before the "image" line is written, because its form depends on all
    // of them. The char lines are held back until after "end", since between the two they would be
    // read as art.
    std::vector<std::string> rows;
    std::string characters;
    bool has_end_row = false;
    for (int r = 1; r <= image.height; ++r) {
        std::string row;
        for (int c = 1; c <= image.width; ++c) {
            auto ch = static_cast<std::uint8_t>(image.character(c, r));
            if (round_trips(ch)) {
                platform::append_utf8(row, platform::cp437_to_unicode(ch));
            } else {
                // Such a cell cannot be drawn in the art; it is stood in by a blank and set by
                // code.
                row += ' ';
                characters += "char " + std::to_string(c) + " " + std::to_string(r) + " " +
                              hex_byte(ch) + "\n";
            }
        }
        has_end_row = has_end_row || is_end_word(row);
        rows.push_back(std::move(row));
    }
    // With a line count the compiler takes that many rows unseen, so a row that reads "end" does
    // not close the image early.
    out += has_end_row ? "image " + std::to_string(image.height) + "\n" : "image\n";
    for (const std::string& row : rows) out += row + "\n";
    out += "end\n";
    out += characters;
    for (const FieldDefinition& f : m.fields) out += field_line(f, image);
    return out;
}

}  // namespace

// Stops at the first mask that cannot be printed and clears the text gathered so far, so a result
// with an error carries no partial source.
TextResult print_masks(std::string_view poy, std::string_view msk, const std::string& poy_name,
                       const std::string& msk_name) {
    TextResult result;
    masks::PoyParse parse = masks::parse_poy(poy, poy_name);
    if (parse.error) {
        result.error = parse.error->message;
        return result;
    }
    // The division drops an incomplete record at the end of the file; an image that reaches into
    // it is refused below.
    const std::size_t complete_records = msk.size() / masks::msk_record_bytes;
    result.text =
        "# Maskendatei " + poy_name + ", " + std::to_string(parse.masks.size()) + " masks\n";
    for (const MaskDefinition& m : parse.masks) {
        std::size_t records =
            static_cast<std::size_t>(masks::image_record_count(m.width, m.height));
        auto first = static_cast<std::size_t>(m.image_record);
        if (first + records > complete_records) {
            result.error = msk_name + ": the image of mask \"" + platform::cp437_to_utf8(m.name) +
                           "\" needs records " + std::to_string(first) + " to " +
                           std::to_string(first + records - 1) + ", the file holds " +
                           std::to_string(complete_records) + " complete records";
            result.text.clear();
            return result;
        }
        // What the compiler would refuse is not printed either.
        if (std::string problem =
                detail::mask_name_problem(m.name, platform::cp437_to_utf8(m.name));
            !problem.empty()) {
            result.error = poy_name + ":" + std::to_string(m.line) + ": " + problem;
            result.text.clear();
            return result;
        }
        // Has to come before mask_text, which would otherwise write a mask line without a name.
        if (name_word(m.name).empty()) {
            result.error =
                poy_name + ": the mask name \"" + platform::cp437_to_utf8(m.name) +
                "\" cannot be written as one source word (it holds blanks and a quote, or a code "
                "that has no character of its own)";
            result.text.clear();
            return result;
        }
        // Takes just the bytes of the cells; whatever fills up the image's last record is left
        // out.
        Image image{m.width, m.height,
                    msk.substr(first * masks::msk_record_bytes,
                               static_cast<std::size_t>(m.width * m.height * 2))};
        result.text += mask_text(m, image);
    }
    return result;
}

}  // namespace tools
