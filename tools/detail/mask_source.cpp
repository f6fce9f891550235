// Reading readable mask sources and building the two files of a Maskendatei from them.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "masks/poy_check.h"
#include "platform/cp437.h"
#include "tools/detail/mask_compiler.h"
#include "tools/detail/mask_syntax.h"

namespace tools {

namespace {

using masks::FieldDefinition;
using masks::MaskDefinition;

// Window offsets run from 0, while positions inside an image run from 1. That is why the range
// checks below use 0 to 79 for the one and 1 to 80 for the other.
constexpr int screen_columns = 80;
constexpr int screen_rows = 25;
using masks::max_fields_per_mask;
using masks::max_image_record;
using masks::max_masks;

// A source error; it never leaves this file, parse_mask_source turns it into its error text.
struct SourceError {
    // Already complete with the file name and, where one line is to blame, its number.
    std::string message;
};

// The text is held without its quotes. The flag is still needed afterwards, because a quoted word
// is not accepted as a directive or key, and a quoted "blank" is not the fill word.
struct Token {
    std::string text;
    bool quoted = false;
};

// Kept until finish_mask, since the image it applies to may come later in the source. The line is
// remembered for errors found only then.
struct Paint {
    int column = 0, row = 0, width = 0, height = 0, attribute = 0;
    int line = 0;
};

struct CharacterCell {
    int column = 0, row = 0, character = 0;
    int line = 0;
};

// The flags separate a value that was given from a default: colour 0 is a valid choice, so the
// number alone cannot show that a colour is missing.
struct PendingField {
    FieldDefinition definition;
    bool has_position = false;
    bool has_foreground = false;
    bool has_background = false;
    int line = 0;
};

// Everything read for one mask before it can be checked as a whole. Directives may come in
// different orders, so tests that need the image size wait for finish_mask. The lines of
// directives allowed once are 0 until the directive is seen.
struct PendingMask {
    std::string name;  // code page 437
    int line = 0;
    int column = 0, row = 0;
    int at_line = 0;
    bool resident = true;
    int resident_line = 0;
    int colour = 0x07;
    int colour_line = 0;
    std::vector<std::string> rows;  // code page 437
    int image_line = 0;
    std::vector<Paint> paints;
    std::vector<CharacterCell> characters;
    std::vector<PendingField> fields;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// True for a line that holds the word "end" alone, perhaps with blanks and a comment.
bool is_end_line(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && is_blank(line[i])) ++i;
    // At the end of a blank line i equals the size, for which substr gives an empty view and the
    // comparison fails.
    if (line.substr(i, 3) != "end") return false;
    i += 3;
    while (i < line.size() && is_blank(line[i])) ++i;
    return i == line.size() || line[i] == '#';
}

// Works through one file: the constructor cuts the lines, run dispatches on the first word, and
// finish_mask turns the collected PendingMask into a CompiledMask. Errors leave by throwing
// SourceError. The lines are views, so the source text must outlive the parser.
class SourceParser {
  public:
    SourceParser(std::string_view text, const std::string& file_name) : file_name_(file_name) {
        // A UTF-8 byte order mark would otherwise become part of the first word and make it an
        // unknown directive.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            // Accepts CR LF line ends; a CR left in place would count as part of the last word or
            // art row.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            lines_.push_back(line);
            start = end + 1;
        }
    }

    // A mask has no closing directive: the next mask line or the end of the file completes it.
    // read_image moves line_index_ on to its "end" line, so the loop goes on behind the art.
    std::vector<CompiledMask> run() {
        for (line_index_ = 0; line_index_ < lines_.size(); ++line_index_) {
            std::vector<Token> tokens = tokenize(lines_[line_index_]);
            if (tokens.empty()) continue;
            if (tokens[0].quoted) fail("a directive word in quotes");
            const std::string& word = tokens[0].text;
            if (word == "mask") {
                // The previous mask must be completed first, because start_mask overwrites
                // current_.
                finish_mask();
                start_mask(tokens);
                continue;
            }
            // The branches below use current_ without testing it again.
            if (!current_) fail("\"" + word + "\" before the first mask line");
            if (word == "at") {
                once(current_->at_line, "at");
                expect_count(tokens, 3, "at COLUMN ROW");
                current_->column =
                    integer(tokens[1], 0, screen_columns - 1, "the window column offset");
                current_->row = integer(tokens[2], 0, screen_rows - 1, "the window row offset");
            } else if (word == "resident") {
                once(current_->resident_line, "resident");
                expect_count(tokens, 2, "resident yes|no");
                if (tokens[1].text == "yes") {
                    current_->resident = true;
                } else if (tokens[1].text == "no") {
                    current_->resident = false;
                } else {
                    fail("resident takes yes or no, not \"" + tokens[1].text + "\"");
                }
            } else if (word == "colour") {
                once(current_->colour_line, "colour");
                expect_count(tokens, 2, "colour ATTRIBUTE");
                current_->colour = attribute(tokens[1]);
            } else if (word == "paint") {
                expect_count(tokens, 6, "paint COLUMN ROW WIDTH HEIGHT ATTRIBUTE");
                // Tested here against the screen only. Whether the rectangle lies inside the image
                // is decided in finish_mask, when the image size is known.
                Paint p;
                p.column = integer(tokens[1], 1, screen_columns, "the paint column");
                p.row = integer(tokens[2], 1, screen_rows, "the paint row");
                p.width = integer(tokens[3], 1, screen_columns, "the paint width");
                p.height = integer(tokens[4], 1, screen_rows, "the paint height");
                p.attribute = attribute(tokens[5]);
                p.line = line_number();
                current_->paints.push_back(p);
            } else if (word == "char") {
                expect_count(tokens, 4, "char COLUMN ROW CODE");
                CharacterCell c;
                c.column = integer(tokens[1], 1, screen_columns, "the column");
                c.row = integer(tokens[2], 1, screen_rows, "the row");
                // Shares the hex reader with attributes, so "char 4 2 07" sets code 07h, which
                // could not be written in the art.
                c.character = attribute(tokens[3]);
                c.line = line_number();
                current_->characters.push_back(c);
            } else if (word == "image") {
                read_image(tokens);
            } else if (word == "field") {
                read_field(tokens);
            } else if (word == "end") {
                // read_image consumes the "end" that belongs to an image, so one that arrives here
                // closes nothing.
                fail("\"end\" without an image");
            } else {
                fail("unknown directive \"" + word + "\"");
            }
        }
        // Completes the last mask, which no further mask line follows.
        finish_mask();
        if (masks_.empty()) throw SourceError{file_name_ + ": no mask in the file"};
        // Hands over the list itself, so a parser serves for one run.
        return std::move(masks_);
    }

  private:
    int line_number() const { return static_cast<int>(line_index_) + 1; }

    [[noreturn]] void fail(const std::string& what) const { fail_at(line_number(), what); }

    // For errors noticed later than the line that caused them. Being noreturn, it lets callers go
    // on without a return, as where to_cp437 uses the converted character after its test.
    [[noreturn]] void fail_at(int line, const std::string& what) const {
        throw SourceError{file_name_ + ":" + std::to_string(line) + ": " + what};
    }

    // Line numbers start at 1, so 0 is free to mean "not seen yet". The same variable then
    // supplies the line for the message about a repetition.
    void once(int& seen_line, const char* word) {
        if (seen_line != 0)
            fail(std::string(word) + " given twice (first in line " + std::to_string(seen_line) +
                 ")");
        seen_line = line_number();
    }

    // The count includes the directive word: "at 5 3" has three tokens.
    void expect_count(const std::vector<Token>& tokens, std::size_t count, const char* form) const {
        if (tokens.size() != count) fail(std::string("expected \"") + form + "\"");
    }

    // Words are separated by blanks or tabs; "..." keeps blanks and "#" inside a word; a "#" where
    // a word would begin starts a comment.
    std::vector<Token> tokenize(std::string_view line) const {
        // A blank line or one with just a comment gives an empty list. The line: field 3 fill "#"
        // # note, gives four tokens, the last being a quoted #.
        std::vector<Token> tokens;
        std::size_t i = 0;
        while (true) {
            while (i < line.size() && is_blank(line[i])) ++i;
            if (i >= line.size() || line[i] == '#') break;
            Token token;
            if (line[i] == '"') {
                std::size_t close = line.find('"', i + 1);
                if (close == std::string_view::npos) fail("a quote without its closing quote");
                token.text = std::string(line.substr(i + 1, close - i - 1));
                token.quoted = true;
                i = close + 1;
                // Without this test, "a"b would silently fall apart into two words.
                if (i < line.size() && !is_blank(line[i]))
                    fail("a closing quote must end its word");
            } else {
                std::size_t start = i;
                while (i < line.size() && !is_blank(line[i])) ++i;
                token.text = std::string(line.substr(start, i - start));
            }
            tokens.push_back(std::move(token));
        }
        return tokens;
    }

    // Converts UTF-8 to code page 437; every character must have a code page 437 form.
    std::string to_cp437(std::string_view utf8, int line) const {
        std::string out;
        std::size_t position = 0;
        while (position < utf8.size()) {
            std::size_t start = position;
            // Moves position past the character it reads, which is what carries the loop forward
            // and lets the message cut out the original bytes.
            char32_t code = platform::decode_utf8(utf8, position);
            std::optional<std::uint8_t> c;
            // Control codes are refused before the conversion. U+FFFD is treated as the sign of
            // bytes that do not decode, so that character itself is refused too.
            if (code >= 0x20 && code != U'\uFFFD') c = platform::unicode_to_cp437(code);
            if (!c) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
                // A control character is named by its number alone, to keep it out of the message.
                std::string shown =
                    code >= 0x20 ? " \"" + std::string(utf8.substr(start, position - start)) + "\""
                                 : "";
                if (code == U'\t')
                    fail_at(line, "a tab; only code page 437 characters are allowed here");
                if (code == U'\uFFFD') fail_at(line, "bytes that are not UTF-8");
                fail_at(line,
                        std::string("the character ") + hex + shown + " has no code page 437 form");
            }
            // One byte for each character, whatever its UTF-8 length. The width checks in
            // read_image count on this.
            out += static_cast<char>(*c);
        }
        return out;
    }

    // Both limits are included. The word must be used up entirely, so "12x" fails, and so does
    // "+5", as from_chars takes no plus sign. A number too big for long is reported as not a whole
    // number.
    int integer(const Token& token, long low, long high, const std::string& what) const {
        long value = 0;
        const std::string& t = token.text;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (t.empty() || ec != std::errc{} || end != t.data() + t.size()) {
            fail(what + ": \"" + t + "\" is not a whole number");
        }
        if (value < low || value > high) {
            fail(what + " " + t + " lies outside " + std::to_string(low) + " to " +
                 std::to_string(high));
        }
        return static_cast<int>(value);
    }

    double real(const Token& token, const std::string& what) const {
        double value = 0;
        const std::string& t = token.text;
        // from_chars would also accept words such as "inf" and "nan"; the list of allowed
        // characters rules them out. A value too large for a double, such as 1e999, fails through
        // ec.
        bool syntax = !t.empty() && t.find_first_not_of("+-.0123456789Ee") == std::string::npos &&
                      t.front() != '+';
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
        if (!syntax || ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(value)) {
            fail(what + ": \"" + t + "\" is not a number");
        }
        return value;
    }

    // An attribute or character code: one or two hex digits, optionally followed by "h".
    int attribute(const Token& token) const {
        // Works on a copy, so that the message can show the word as written. "1Fh" loses its h and
        // gives 31; a lone "h" becomes empty and is refused, and "0x1F" is too long.
        std::string t = token.text;
        if (!t.empty() && (t.back() == 'h' || t.back() == 'H')) t.pop_back();
        int value = 0;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 16);
        if (t.empty() || t.size() > 2 || ec != std::errc{} || end != t.data() + t.size()) {
            fail("\"" + token.text + "\" is not a hex byte (two hex digits such as 1F)");
        }
        return value;
    }

    // Compares names up to the highest colour allowed, in exact spelling. With a limit of 7, the
    // name of colour 8 is not found and is then refused as not being a number.
    int colour(const Token& token, int highest, const char* what) const {
        for (int c = 0; c <= highest; ++c) {
            if (token.text == detail::colour_names[static_cast<std::size_t>(c)]) return c;
        }
        return integer(token, 0, highest, what);
    }

    void start_mask(const std::vector<Token>& tokens) {
        expect_count(tokens, 2, "mask NAME");
        PendingMask mask;
        mask.line = line_number();
        mask.name = to_cp437(tokens[1].text, mask.line);
        if (std::string problem = detail::mask_name_problem(mask.name, tokens[1].text);
            !problem.empty())
            fail(problem);
        // Assigned after the name has passed its checks; the previous mask has already been
        // completed and cleared by finish_mask.
        current_ = std::move(mask);
    }

    // Takes the lines as they stand, without the tokenizer, so blanks, "#" and quotes are part of
    // the art. Afterwards line_index_ stands on the "end" line.
    void read_image(const std::vector<Token>& tokens) {
        once(current_->image_line, "image");
        if (tokens.size() > 2) fail("expected \"image\" or \"image LINES\"");
        // With a line count, the art is taken by count, so that an art line may read "end".
        std::optional<int> count;
        if (tokens.size() == 2) count = integer(tokens[1], 1, screen_rows, "the image line count");
        std::vector<std::string>& rows = current_->rows;
        while (true) {
            ++line_index_;
            if (line_index_ >= lines_.size()) {
                // Blames the line where the image began, because the index has already run past
                // the last line of the file.
                fail_at(current_->image_line, "the image has no \"end\" line");
            }
            std::string_view line = lines_[line_index_];
            // With "image 3", three rows are taken whatever they say and the fourth line must be
            // "end". Without a count, the first line that reads "end" closes the image.
            if (count ? static_cast<int>(rows.size()) == *count : is_end_line(line)) {
                if (!is_end_line(line))
                    fail("expected \"end\" after the " + std::to_string(*count) + " image lines");
                break;
            }
            std::string row = to_cp437(line, line_number());
            // The first row sets the width for the rest. The two tests that follow therefore
            // matter for that row alone, since a later one that was empty or too long would
            // already differ from it.
            if (!rows.empty() && row.size() != rows.front().size()) {
                fail("image line of " + std::to_string(row.size()) +
                     " characters; the first line has " + std::to_string(rows.front().size()));
            }
            if (row.empty()) fail("an empty image line");
            if (row.size() > static_cast<std::size_t>(screen_columns)) {
                fail("image line of " + std::to_string(row.size()) + " characters, more than 80");
            }
            // Tested before the row is added, so the 26th line is the one reported. A given count
            // is at most 25 and does not get this far.
            if (rows.size() == static_cast<std::size_t>(screen_rows))
                fail("the image has more than 25 lines");
            rows.push_back(std::move(row));
        }
        // Happens when "end" directly follows an "image" without a count.
        if (rows.empty()) fail_at(current_->image_line, "an image without lines");
    }

    void read_field(const std::vector<Token>& tokens) {
        if (tokens.size() < 2) fail("expected \"field NUMBER ...\"");
        PendingField field;
        field.line = line_number();
        FieldDefinition& f = field.definition;
        f.number = integer(tokens[1], 0, masks::max_field_number, "the field number");
        // A link that is not given leads back to the field itself, and it passes the test for
        // existing targets in finish_mask.
        f.link_right = f.link_left = f.link_up = f.link_down = f.link_enter = f.number;
        f.fill = ' ';
        f.width = 1;
        f.kind = 0;
        std::set<std::string> seen;
        std::size_t i = 2;
        // Looks ahead from the current key and refuses to read past the end of the line. Each
        // branch then moves i by the number of words it used: two for most keys, three for "at".
        auto value = [&](std::size_t offset, const std::string& key) -> const Token& {
            if (i + offset >= tokens.size()) fail("\"" + key + "\" without its value");
            return tokens[i + offset];
        };
        while (i < tokens.size()) {
            const std::string key = tokens[i].text;
            if (tokens[i].quoted) fail("a key in quotes");
            if (!seen.insert(key).second) fail("\"" + key + "\" given twice in one field line");
            if (key == "kind") {
                const Token& t = value(1, key);
                std::optional<int> kind = detail::kind_by_name(t.text);
                // A kind without a name can be given as a number in the 16-bit range, which is
                // also how the printer writes it.
                f.kind = kind ? *kind : integer(t, -32768, 32767, "the kind");
                i += 2;
            } else if (key == "at") {
                f.column = integer(value(1, key), 1, screen_columns, "the field column");
                f.row = integer(value(2, key), 1, screen_rows, "the field row");
                field.has_position = true;
                i += 3;
            } else if (key == "width") {
                f.width = integer(value(1, key), 1, screen_columns, "the field width");
                i += 2;
            } else if (key == "decimals") {
                f.decimals = integer(value(1, key), 0, 255, "the decimals");
                i += 2;
            } else if (key == "min") {
                f.minimum = real(value(1, key), "the minimum");
                i += 2;
            } else if (key == "max") {
                f.maximum = real(value(1, key), "the maximum");
                i += 2;
            } else if (key == "right" || key == "left" || key == "up" || key == "down" ||
                       key == "enter") {
                // Only the range is checked here. The target may be a field defined further down,
                // so finish_mask looks it up.
                int link = integer(value(1, key), 0, masks::max_field_number, "the link " + key);
                (key == "right"  ? f.link_right
                 : key == "left" ? f.link_left
                 : key == "up"   ? f.link_up
                 : key == "down" ? f.link_down
                                 : f.link_enter) = link;
                i += 2;
            } else if (key == "fg") {
                f.foreground = colour(value(1, key), 15, "the foreground");
                field.has_foreground = true;
                i += 2;
            } else if (key == "bg") {
                // The background has three bits in an attribute, hence the limit of 7 against 15
                // for the foreground.
                f.background = colour(value(1, key), 7, "the background");
                field.has_background = true;
                i += 2;
            } else if (key == "fill") {
                f.fill = fill(value(1, key));
                i += 2;
            } else {
                fail("unknown key \"" + key + "\" in a field line");
            }
        }
        if (!field.has_position)
            fail("field " + std::to_string(f.number) + " without \"at COLUMN ROW\"");
        // The bounds are judged after the whole line is read, so kind, min and max may come in any
        // order.
        const masks::FieldKind kind = masks::field_kind(f.kind);
        bool integer_kind = kind == masks::FieldKind::integer;
        bool number_kind = integer_kind || kind == masks::FieldKind::real;
        // Together with the next test this holds both bounds in range: a minimum of 40000 with a
        // maximum of 0 passes here but is then above its maximum.
        if (integer_kind && (f.minimum < -32768 || f.maximum > 32767)) {
            fail("the bounds of an integer field must lie within -32768 to 32767");
        }
        if (number_kind && f.minimum > f.maximum) fail("the minimum is above the maximum");
        if (current_->fields.size() == static_cast<std::size_t>(max_fields_per_mask)) {
            fail("more than 255 fields in one mask");
        }
        current_->fields.push_back(field);
    }

    // A single character, a quoted character, the word "blank", or a hex code such as 5Fh.
    char fill(const Token& token) const {
        const std::string& t = token.text;
        int code = 0;
        if (!token.quoted && t == "blank") {
            code = ' ';
        } else if (!token.quoted && t.size() == 3 && (t[2] == 'h' || t[2] == 'H')) {
            code = attribute(token);
        } else {
            std::string c = to_cp437(t, line_number());
            if (c.size() != 1)
                fail("the fill is one character, \"blank\" or a hex code such as 5Fh");
            // Without the unsigned step, codes from 80h up could turn negative and fail the test
            // for codes below 20h.
            code = static_cast<unsigned char>(c[0]);
        }
        // The fill stands first on its ".poy" line, where a code below 20h would break the line.
        if (code < 0x20) fail("a fill character below 20h");
        return static_cast<char>(code);
    }

    // Builds the cells in layers: the art in the base colour, then the paints, then the char
    // lines, and after that the fields, whose default colours depend on the finished cells. Does
    // nothing when no mask is open, as at the first mask line.
    void finish_mask() {
        if (!current_) return;
        PendingMask& m = *current_;
        if (m.rows.empty())
            fail_at(m.line, "mask \"" + platform::cp437_to_utf8(m.name) + "\" has no image");
        const int width = static_cast<int>(m.rows.front().size());
        const int height = static_cast<int>(m.rows.size());
        // Offset plus size may just reach the edge: offset 75 with width 5 ends at 80 and fits,
        // offset 76 does not.
        if (m.column + width > screen_columns || m.row + height > screen_rows) {
            fail_at(m.at_line ? m.at_line : m.line,
                    "the " + std::to_string(width) + " x " + std::to_string(height) +
                        " window at offsets " + std::to_string(m.column) + ", " +
                        std::to_string(m.row) + " leaves the 80 x 25 screen");
        }

        CompiledMask out;
        out.file_name = file_name_;
        out.line = m.line;
        out.cells.resize(static_cast<std::size_t>(width * height * 2));
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                std::size_t cell = static_cast<std::size_t>((r * width + c) * 2);
                out.cells[cell] = static_cast<std::uint8_t>(
                    m.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
                out.cells[cell + 1] = static_cast<std::uint8_t>(m.colour);
            }
        }
        // Positions count from 1 and the last cell is included: in an image 10 wide, column 8 with
        // width 3 ends at 8 + 3 - 1 = 10 and fits.
        auto inside = [&](int column, int row, int w, int h) {
            return column >= 1 && row >= 1 && column + w - 1 <= width && row + h - 1 <= height;
        };
        auto cell_index = [&](int column, int row) {
            return static_cast<std::size_t>(((row - 1) * width + (column - 1)) * 2);
        };
        const std::string size_text = std::to_string(width) + " x " + std::to_string(height);
        // Applied in source order, so where two rectangles overlap the later one wins.
        for (const Paint& p : m.paints) {
            if (!inside(p.column, p.row, p.width, p.height))
                fail_at(p.line, "paint reaches outside the " + size_text + " image");
            for (int r = p.row; r < p.row + p.height; ++r) {
                for (int c = p.column; c < p.column + p.width; ++c) {
                    out.cells[cell_index(c, r) + 1] = static_cast<std::uint8_t>(p.attribute);
                }
            }
        }
        for (const CharacterCell& ch : m.characters) {
            if (!inside(ch.column, ch.row, 1, 1))
                fail_at(ch.line, "char lies outside the " + size_text + " image");
            // Replaces the character and leaves the attribute from the base colour or a paint
            // line.
            out.cells[cell_index(ch.column, ch.row)] = static_cast<std::uint8_t>(ch.character);
        }

        MaskDefinition& d = out.definition;
        d.name = m.name;
        d.column = m.column;
        d.row = m.row;
        d.width = width;
        d.height = height;
        d.image_resident = m.resident;
        d.line = m.line;
        std::map<int, int> field_lines;
        for (PendingField& pf : m.fields) {
            FieldDefinition& f = pf.definition;
            // Uses the width the field takes up on the screen for its kind, not the plain width.
            // The test has to precede the colour lookup, which uses the position as an index.
            if (!inside(f.column, f.row, masks::shown_width(f.kind, f.width), 1)) {
                fail_at(pf.line, "field " + std::to_string(f.number) + " reaches outside the " +
                                     size_text + " image");
            }
            // Colours not given are those the image has at the field's first cell.
            int attr = out.cells[cell_index(f.column, f.row) + 1];
            // With 1Fh in the cell, the foreground becomes 15 and the background 1. Bit 7 of the
            // attribute enters neither.
            if (!pf.has_foreground) f.foreground = attr & 0x0F;
            if (!pf.has_background) f.background = (attr >> 4) & 0x07;
            // Remembers the line of each number, both to report a repetition and to look up the
            // links below.
            if (auto [it, added] = field_lines.emplace(f.number, pf.line); !added) {
                fail_at(pf.line, "field " + std::to_string(f.number) +
                                     " is defined twice (first in line " +
                                     std::to_string(it->second) + ")");
            }
            f.line = pf.line;
            d.fields.push_back(f);
        }
        // A second pass, because a link may name a field that comes later and the table of numbers
        // must be complete first.
        for (const PendingField& pf : m.fields) {
            const FieldDefinition& f = pf.definition;
            const std::pair<const char*, int> links[] = {{"right", f.link_right},
                                                         {"left", f.link_left},
                                                         {"up", f.link_up},
                                                         {"down", f.link_down},
                                                         {"enter", f.link_enter}};
            for (auto [key, link] : links) {
                if (!field_lines.count(link)) {
                    fail_at(pf.line, std::string("the link ") + key + " names field " +
                                         std::to_string(link) + ", which the mask lacks");
                }
            }
        }
        masks_.push_back(std::move(out));
        // Marks the mask as done, so the next call does not add it again.
        current_.reset();
    }

    std::string file_name_;
    // Views into the text given to the constructor, without their line ends.
    std::vector<std::string_view> lines_;
    // Shared by run and read_image, and the source of the line number in messages.
    std::size_t line_index_ = 0;
    // Empty before the first mask line and after finish_mask.
    std::optional<PendingMask> current_;
    std::vector<CompiledMask> masks_;
};

}  // namespace

SourceParse parse_mask_source(std::string_view utf8_text, const std::string& file_name) {
    SourceParse result;
    // Source errors become a result; other exceptions, such as a failed allocation, pass on to the
    // caller.
    try {
        result.masks = SourceParser(utf8_text, file_name).run();
    } catch (const SourceError& e) {
        result.masks.clear();
        result.error = e.message;
    }
    return result;
}

CompileResult compile_masks(const std::vector<SourceText>& sources) {
    CompileResult result;
    std::vector<CompiledMask> all;
    // Holds pointers into the vector above, so names are entered only after all masks have been
    // gathered; growing it later would leave them dangling.
    std::map<std::string, const CompiledMask*> by_name;
    for (const SourceText& source : sources) {
        SourceParse parse = parse_mask_source(source.text, source.file_name);
        if (!parse.error.empty()) {
            result.error = parse.error;
            return result;
        }
        for (CompiledMask& m : parse.masks) all.push_back(std::move(m));
    }
    if (all.empty()) {
        result.error = "no mask sources";
        return result;
    }
    if (all.size() > static_cast<std::size_t>(max_masks)) {
        // The first mask beyond the limit is the one named in the message.
        const CompiledMask& m = all[static_cast<std::size_t>(max_masks)];
        result.error = m.file_name + ":" + std::to_string(m.line) + ": more than 255 masks";
        return result;
    }

    std::vector<MaskDefinition> definitions;
    int record = 0;
    for (CompiledMask& m : all) {
        if (auto [it, added] = by_name.emplace(m.definition.name, &m); !added) {
            result.error = m.file_name + ":" + std::to_string(m.line) + ": mask \"" +
                           platform::cp437_to_utf8(m.definition.name) +
                           "\" is already defined in " + it->second->file_name + ":" +
                           std::to_string(it->second->line);
            result.files = {};
            return result;
        }
        // The number of the image's first record must itself be storable; how far the image
        // extends past it is not tested here.
        if (record > max_image_record) {
            result.error = m.file_name + ":" + std::to_string(m.line) +
                           ": the image would begin beyond record 32767";
            result.files = {};
            return result;
        }
        // Must be set before the definition is copied into the list, as the ".poy" text is made
        // from the copies.
        m.definition.image_record = record;
        int records = masks::image_record_count(m.definition.width, m.definition.height);
        std::string image(m.cells.begin(), m.cells.end());
        // Zero bytes fill up the last record, so the next image begins on a record boundary. If
        // the first image takes three records, numbers 0 to 2, the second begins at record 3.
        image.resize(static_cast<std::size_t>(records * masks::msk_record_bytes), '\0');
        result.files.msk += image;
        record += records;
        definitions.push_back(m.definition);
    }
    // The rules the program's loader checks, with the lines of the sources.
    if (std::optional<masks::PoyProblem> problem = masks::check_masks(definitions)) {
        // The definitions were added in the order of the masks, so an index into one list fits the
        // other.
        const CompiledMask& m = all[problem->mask];
        // A problem with one field is reported at that field's line, others at the mask line.
        const int line = problem->field ? m.definition.fields[*problem->field].line : m.line;
        result.error = m.file_name + ":" + std::to_string(line) + ": " + problem->what;
        result.files = {};
        return result;
    }
    result.files.poy = masks::format_poy(definitions);

    // The program's loader must read back what was written.
    masks::PoyParse check = masks::parse_poy(result.files.poy, "the compiled .poy");
    if (check.error) {
        result.error = "internal error, the loader refuses the result: " + check.error->message;
        // Drops both files, so a caller that gets an error finds no output to write.
        result.files = {};
    }
    return result;
}

}  // namespace tools
