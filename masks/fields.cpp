// Field binding, display and the editors for text, integer, real, date and keyed text fields.
#include "masks/fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "input/taste.h"
#include "masks/mask_run.h"
#include "masks/messages.h"
#include "masks/screen.h"
#include "platform/texts.h"

namespace masks {

namespace {

// Date and keyed text fields show a fixed number of cells, whatever their width says.
constexpr int date_width = field_kind_entry(FieldKind::date).shown_width;
// Has to agree with the length of the dotted pattern that edit_keyed_text draws.
constexpr int keyed_text_width = field_kind_entry(FieldKind::keyed_text).shown_width;

// Special keys arrive as character 27, and edit_line tests for acceptance first, so 27 has to stay
// outside the character sets or an arrow key would be inserted as text.
bool is_text_character(std::uint8_t c) {
    return c >= 32 && c <= 254;
}
bool is_digit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
bool is_integer_character(std::uint8_t c) {
    return c == '-' || is_digit(c);
}
// Filters single keys only; whether they form a number is decided by parse_real_entry once the
// line is finished.
bool is_real_character(std::uint8_t c) {
    return c == '-' || c == '.' || c == 'E' || c == 'e' || is_digit(c);
}
bool is_date_character(std::uint8_t c) {
    return c == ' ' || is_digit(c);
}

// find_field makes the field current, and the binding then keeps the address of the variable,
// which must outlive its use by display_field and edit_field. When the number is not found, the
// message has been shown and no binding changes.
template <typename T>
void bind(int number, T& variable) {
    if (find_field(number)) mask_registry.current_field->binding = &variable;
}

// Writes text through the console at a screen position in the current console colours.
void write_at(int column, int row, const std::string& text) {
    platform::set_cursor_position(column, row);
    platform::console_write(text);
}

// Pads but does not cut: 7 in width 2 gives a blank and 7, while 12345 in width 3 comes back with
// all five digits.
std::string right_aligned(long value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

// Swaps the two text colours. The remainder keeps the new background within 0 to 7, so a light
// foreground of 14 becomes background 6.
void set_inverse_colours() {
    platform::console_set_colours(screen_state.text_background, screen_state.text_foreground % 8);
}

void normal_colours() {
    set_colours(screen_state.text_foreground, screen_state.text_background);
}

// The added blanks wipe what a longer text left in the cells behind it.
std::string pad_to(std::string text, int width) {
    if (static_cast<int>(text.size()) < width)
        text.append(static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// A field of no cells takes no entry: its editor leaves the variable as it is, where waiting for
// a valid entry would never end.
void edit_integer(int column, int row, int width, long low, long high, std::int16_t& variable) {
    if (width < 1) return;
    // The first round starts with an empty line, so typing replaces the number; the old value is
    // offered as text only after a refused entry.
    const std::string old_text = right_aligned(variable, std::min(width, 20));
    std::string text;
    long value = 0;
    for (;;) {
        std::int16_t position = 0;
        edit_line('_', column, row, width, text, integer_characters, position);
        bool valid = parse_integer_entry(text, value) && value >= -32768 && value <= 32767;
        // The variable takes any entry that fits 16 bits; the limits decide only whether the loop
        // ends. With limits 1 to 10, an entry of 50 is stored and the editor asks again.
        if (valid) variable = static_cast<std::int16_t>(value);
        text = old_text;
        if (valid && low <= value && value <= high) break;
    }
    normal_colours();
    // Replaces the entry, which edit_line left flush left, by the number flush right.
    write_at(column, row, right_aligned(variable, width));
}

// Works like edit_integer, with an empty first line and the old value offered after a refusal, but
// the limits are compared as doubles and the result is shown by format_real.
void edit_real(int column, int row, int width, int decimals, double low, double high,
               double& variable) {
    if (width < 1) return;
    const std::string old_text = format_real(variable, width, decimals);
    std::string text;
    for (;;) {
        std::int16_t position = 0;
        double value = 0;
        edit_line('.', column, row, width, text, real_characters, position);
        bool valid = parse_real_entry(text, value);
        if (valid) variable = value;
        text = old_text;
        if (valid && low <= value && value <= high) break;
    }
    write_at(column, row, format_real(variable, width, decimals));
}

// The fill '*' tells edit_line not to overwrite the cells first, so the dotted pattern stays
// visible behind the typed characters.
void edit_date(int column, int row, DateValue& variable) {
    set_inverse_colours();
    int day = 0, month = 0, year = 0;
    do {
        write_at(column, row, ".. .. ..");
        std::int16_t position = 0;
        std::string text;
        edit_line('*', column, row, date_width, text, date_characters, position);
        // next_number counts positions from 1 and moves on past each number, so three calls read
        // day, month and year. The numbers need a separator: "5 12 94" works, but "051294" yields
        // 512 as the day and is asked for again, as is an empty line.
        position = 1;
        day = next_number(text, position);
        month = next_number(text, position);
        year = next_number(text, position);
    } while (!(day >= 1 && day <= 31 && month >= 1 && month <= 12 && year >= 0 && year <= 99));
    variable = DateValue{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                         static_cast<std::uint8_t>(year)};
    write_at(column, row, format_date(variable));
}

// Edits the text in place and derives the key from its first two numbers: "1234 56" gives 123400 +
// 56 = 123456.
void edit_keyed_text(int column, int row, KeyedText& variable) {
    set_inverse_colours();
    write_at(column, row, ".... ...............");
    std::int16_t position = 0;
    edit_line('*', column, row, keyed_text_width, variable.text, text_characters, position);
    position = 1;
    std::int32_t key = next_number(variable.text, position);
    // Scales the first number up to six digits, so 12 becomes 120000. Zero, the result for a text
    // without digits, is kept out because multiplying it would loop forever.
    if (key > 0) {
        while (key < 100000) key *= 10;
    }
    // Goes on from where the first number ended; without a second number 0 is added.
    variable.key = key + next_number(variable.text, position);
}

// The keys that end a one-line edit; Left and Right only at the ends of the text.
bool ends_edit(const input::Taste& taste, int position, int length) {
    using namespace input;
    // edit_line asks this before it applies the key, so Left ends the edit only when the cursor
    // already stood at the start.
    if (taste.character != special_character) return false;
    switch (taste.code) {
        case code::enter:
        case code::esc:
        case code::home:
        case code::up:
        case code::page_up:
        case code::end:
        case code::down:
        case code::page_down:
        case code::ctrl_left:
        case code::ctrl_right:
        case code::ctrl_page_down:
        case code::ctrl_page_up:
            return true;
        case code::left:
            return position == 0;
        case code::right:
            // The length is that of the text typed so far, not the width of the field.
            return position == length;
        default:
            return false;
    }
}

}  // namespace

const CharacterSet text_characters{is_text_character};
const CharacterSet integer_characters{is_integer_character};
const CharacterSet real_characters{is_real_character};
const CharacterSet date_characters{is_date_character};

// The typed wrappers fix which pointer type the binding holds. display_field and edit_field look
// for the type that matches the field's kind, so an integer variable bound to a real field is
// neither shown nor edited.
void bind_text_field(int number, std::string& variable) {
    bind(number, variable);
}
void bind_integer_field(int number, std::int16_t& variable) {
    bind(number, variable);
}
void bind_real_field(int number, double& variable) {
    bind(number, variable);
}
void bind_boolean_field(int number, bool& variable) {
    bind(number, variable);
}
void bind_date_field(int number, DateValue& variable) {
    bind(number, variable);
}
void bind_keyed_text_field(int number, KeyedText& variable) {
    bind(number, variable);
}

// Searches onward from the current field along the next links, which must form a ring of
// field_count fields. Success leaves the found field current, which bind relies on; failure shows
// a message and leaves the current field as it was.
bool find_field(int number) {
    MaskRegistry& r = mask_registry;
    if (r.current_mask && r.current_field) {
        // field_count + 1 looks: a search that fails ends on the field where it began.
        for (int looked = 1;
             looked <= r.current_mask->field_count && r.current_field->number != number; ++looked) {
            r.current_field = r.current_field->next;
        }
        // The loop also ends when its count runs out, so the number is compared once more.
        if (r.current_field->number == number) return true;
    }
    std::string mask_name = r.current_mask ? r.current_mask->name : std::string();
    show_message(platform::tr("Feld Nr. %1 in Maske \"%2\" nicht enthalten",
                              {std::to_string(number), mask_name}));
    return false;
}

void display_field() {
    Feld* field = mask_registry.current_field;
    if (!field) return;
    // Packs both colours into one text attribute with the background in the upper four bits:
    // foreground 7 on background 1 gives 23.
    const std::uint8_t attribute =
        static_cast<std::uint8_t>(field->background * 16 + field->foreground);
    // Stays empty when the binding does not hold the type of the kind; then no cells are written.
    std::optional<std::string> shown;
    switch (field_kind(field->kind)) {
        case FieldKind::text:
            if (auto* text = std::get_if<std::string*>(&field->binding)) {
                // Shortens the bound variable itself, not just the displayed copy.
                if (static_cast<int>((*text)->size()) > field->width)
                    (*text)->resize(static_cast<std::size_t>(field->width));
                shown = **text;
            }
            break;
        case FieldKind::integer:
            if (auto* value = std::get_if<std::int16_t*>(&field->binding))
                shown = right_aligned(**value, field->width);
            break;
        case FieldKind::real:
            if (auto* value = std::get_if<double*>(&field->binding))
                shown = format_real(**value, field->width, field->decimals);
            break;
        case FieldKind::boolean:
            if (auto* value = std::get_if<bool*>(&field->binding)) {
                if (**value)
                    highlight_field();
                else
                    unhighlight_field();
            }
            break;
        case FieldKind::date:
            // Set even without a binding, because the padding below and later users of the field
            // need the real number of cells.
            field->width = date_width;
            if (auto* value = std::get_if<DateValue*>(&field->binding))
                shown = format_date(**value);
            break;
        case FieldKind::keyed_text:
            field->width = keyed_text_width;
            if (auto* value = std::get_if<KeyedText*>(&field->binding)) shown = (*value)->text;
            break;
        default:
            break;
    }
    if (shown) {
        int column = current_field_column(), row = current_field_row();
        write_cells(column, row, pad_to(*shown, field->width), attribute);
    }
    // Forgets the last special key. A Del left here would make a following edit_line start with an
    // empty line.
    input::last_taste().code = 0;
}

void edit_field() {
    Feld* field = mask_registry.current_field;
    if (!field) return;
    std::int16_t position = 0;
    set_colours(field->foreground, field->background);
    int column = current_field_column(), row = current_field_row();
    // A field without a binding of its kind's type is left alone: there is nothing to edit.
    switch (field_kind(field->kind)) {
        case FieldKind::text:
            if (auto* text = std::get_if<std::string*>(&field->binding)) {
                edit_line(field->fill, column, row, field->width, **text, text_characters,
                          position);
            }
            break;
        case FieldKind::integer:
            if (auto* value = std::get_if<std::int16_t*>(&field->binding)) {
                // The limits are stored as doubles and are rounded to whole numbers for the
                // integer editor.
                edit_integer(column, row, field->width, std::lrint(field->minimum),
                             std::lrint(field->maximum), **value);
            }
            break;
        case FieldKind::real:
            if (auto* value = std::get_if<double*>(&field->binding)) {
                edit_real(column, row, field->width, field->decimals, field->minimum,
                          field->maximum, **value);
            }
            break;
        case FieldKind::boolean:
            // Needs no line editor: one call flips the value and shows the new state at once.
            if (auto* value = std::get_if<bool*>(&field->binding)) {
                **value = !**value;
                if (**value)
                    highlight_field();
                else
                    unhighlight_field();
            }
            break;
        case FieldKind::date:
            if (auto* value = std::get_if<DateValue*>(&field->binding))
                edit_date(column, row, **value);
            break;
        case FieldKind::keyed_text:
            if (auto* value = std::get_if<KeyedText*>(&field->binding))
                edit_keyed_text(column, row, **value);
            break;
        default:
            break;
    }
}

// The first turn handles the key already in last_taste, so the key that opened the field becomes
// its first input; later turns wait for a new one. The text is stored whichever key ends the edit,
// Esc included, so a caller that wants to undo must keep the old text. position is the number of
// characters left of the cursor, and its final value goes back to the caller.
void edit_line(char fill, int column, int row, int width, std::string& text,
               const CharacterSet& accepted, std::int16_t& position) {
    if (width < 1) return;
    using namespace input;
    std::string line = text;
    // Opening the field with Del discards the old text.
    if (last_taste().code == code::del) line.clear();
    bool insert_mode = true;
    set_cursor_shape(Cursor::hidden);
    set_inverse_colours();
    platform::set_cursor_position(column, row);
    // Deleting shortens the line, and this character then covers the cell it gave up.
    const char fill_character = fill == '*' ? ' ' : fill;
    if (fill != '*') platform::console_write(std::string(static_cast<std::size_t>(width), fill));
    // The cursor stays within the cells: in width 8 a position of 8 becomes 7.
    if (position >= width) position = static_cast<std::int16_t>(width - 1);
    if (position < 0) position = 0;

    for (;;) {
        const Taste taste = last_taste();
        if (accepted.accepts(taste.character) && position < width) {
            ++position;
            if (insert_mode) {
                // A start position behind the end of the text is bridged with blanks, since insert
                // needs an index within the string.
                if (static_cast<int>(line.size()) < position - 1)
                    line.resize(static_cast<std::size_t>(position - 1), ' ');
                line.insert(static_cast<std::size_t>(position - 1), 1,
                            static_cast<char>(taste.character));
            } else {
                if (static_cast<int>(line.size()) < position)
                    line.resize(static_cast<std::size_t>(position), ' ');
                line[static_cast<std::size_t>(position - 1)] = static_cast<char>(taste.character);
            }
            // In a full field the cursor rests on the last cell. In width 5, a sixth character
            // goes in at index 4 and pushes the old fifth one out, which the cut below removes.
            if (position >= width) position = static_cast<std::int16_t>(width - 1);
        }
        if (static_cast<int>(line.size()) > width) line.resize(static_cast<std::size_t>(width));
        write_at(column, row, line);
        if (taste.character == special_character) {
            switch (taste.code) {
                case code::backspace:
                    if (position > 0) {
                        if (position <= static_cast<int>(line.size()))
                            line.erase(static_cast<std::size_t>(position - 1), 1);
                        --position;
                        // Rewrites the shortened line with one fill character behind it, or the
                        // old last character would remain on the screen.
                        write_at(column, row, line + fill_character);
                    }
                    break;
                case code::left:
                    --position;
                    break;
                case code::right:
                    ++position;
                    break;
                case code::insert:
                    insert_mode = !insert_mode;
                    break;
                case code::del:
                    if (static_cast<int>(line.size()) > position) {
                        line.erase(static_cast<std::size_t>(position), 1);
                        write_at(column, row, line + fill_character);
                    }
                    break;
                default:
                    break;
            }
        }
        // Left and Right move without a check, so the position is brought back between 0 and the
        // end of the text here, before the cursor is placed.
        if (position < 0) position = 0;
        if (position > static_cast<int>(line.size()))
            position = static_cast<std::int16_t>(line.size());
        set_cursor_shape(insert_mode ? Cursor::underline : Cursor::block);
        // Leaves the new key in last_taste, where both the end test and the next turn read it.
        wait_taste_at(column + position, row);
        set_cursor_shape(Cursor::hidden);
        if (ends_edit(last_taste(), position, static_cast<int>(line.size()))) break;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    normal_colours();
    // Padding to the full width removes the remaining fill characters and trailing pattern dots.
    write_at(column, row, pad_to(line, width));
    set_cursor_shape(Cursor::underline);
    text = line.substr(0, static_cast<std::size_t>(width));
}

// Accepts leading blanks, because the old value is offered flush right, then an optional sign and
// digits only. On failure value is left untouched.
bool parse_integer_entry(const std::string& text, long& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Refuses an empty entry, blanks alone and a sign without digits.
    if (i == text.size()) return false;
    long result = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(static_cast<std::uint8_t>(text[i]))) return false;
        // Saturate far outside the 16-bit range; such a value is refused anyway.
        if (result < 1000000) result = result * 10 + (text[i] - '0');
    }
    value = negative ? -result : result;
    return true;
}

// Checks the whole form before converting, since strtod alone would also take words such as "inf"
// and ignore trailing characters. ".5", "5." and "-1E3" pass; "E5" and "1E" do not.
bool parse_real_entry(const std::string& text, double& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // Digits before and after the point are counted together, so one on either side is enough.
    std::size_t digits = 0;
    while (i < text.size() && is_digit(static_cast<std::uint8_t>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(static_cast<std::uint8_t>(text[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(static_cast<std::uint8_t>(text[i])))
            ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    if (i != text.size()) return false;
    double parsed = std::strtod(text.c_str() + start, nullptr);
    // An entry such as 1E999 has a valid form but overflows to infinity.
    if (!std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// Prefers fixed notation, gives up decimals when the integer part needs the room, and turns to
// exponent form when no decimal is left.
std::string format_real(double x, int width, int decimals) {
    if (width < 1) return {};
    if (!std::isfinite(x))
        return std::string(static_cast<std::size_t>(width), '*')
            .substr(0, static_cast<std::size_t>(width));
    // p is how many integer digits fit beside the point and all decimals, q how many fit beside
    // the point alone; a minus sign costs both one. Width 8 with 2 decimals gives p = 5 and q = 7,
    // so 123456.78 with its six digits keeps 7 - 6 = 1 decimal and prints as 123456.8.
    int p = width - decimals - 1, q = width - 1;
    if (x < 0) --p, --q;
    // The integer digits are counted exactly: a logarithm would miscount powers of ten.
    int n = 1;
    for (double magnitude = std::fabs(x); magnitude >= 10 && n < 400; magnitude /= 10) ++n;
    int d = decimals;
    if (n > q) {
        d = 0;
    } else if (n > p) {
        d = q - n;
    }
    if (d > 0) {
        char buffer[512];
        // Rounding may add a digit (9.996 to 10.00); then one decimal less keeps it in the width.
        for (; d > 0; --d) {
            std::snprintf(buffer, sizeof buffer, "%*.*f", width, d, x);
            if (static_cast<int>(std::string(buffer).size()) <= width) return buffer;
        }
    }
    char mantissa[64];
    std::snprintf(mantissa, sizeof mantissa, "%.14E", x);
    std::string m = mantissa;  // e.g. -5.00000000000000E+00
    std::size_t e = m.find('E');
    // Reading the exponent as a number drops the plus sign and leading zeros, so E+05 becomes E5
    // and saves cells.
    int exponent = std::atoi(m.c_str() + e + 1);
    std::string digits = m.substr(0, e);
    if (digits.front() != '-') digits.insert(0, 1, ' ');
    std::string exponent_text = std::to_string(std::abs(exponent));
    std::string text = digits + "E" + (exponent < 0 ? "-" : "") + exponent_text;
    if (text.front() == ' ') text.erase(0, 1);
    std::size_t mark = text.find('E');
    std::size_t removable = 14;
    // Takes digits away just before the E until the text fits; they are cut, not rounded. In width
    // 8, 1234567890 becomes 1.2345E9.
    while (static_cast<int>(text.size()) > width && removable > 0) {
        text.erase(mark - 1, 1);
        --mark;
        --removable;
    }
    return text.substr(0, static_cast<std::size_t>(width));
}

// Pads with blanks, not zeros, so day 5, month 3, year 94 gives " 5. 3.94", which fills the eight
// cells of a date field.
std::string format_date(const DateValue& date) {
    auto two = [](int v) { return right_aligned(v, 2); };
    return two(date.day) + "." + two(date.month) + "." + two(date.year);
}

// Skips to the next digit and reads at most four, leaving position just behind them: "12345" gives
// 1234, then 5 on the next call. Signs are skipped like other characters, and a text without
// further digits gives 0.
int next_number(const std::string& text, std::int16_t& position) {
    if (position < 1) position = 1;
    const int length = static_cast<int>(text.size());
    // A number at the very end leaves position one past the text, so the next call has to stop
    // here before it reads a character.
    if (position > length) return 0;
    auto at = [&](int p) {
        return static_cast<std::uint8_t>(text[static_cast<std::size_t>(p - 1)]);
    };
    while (!is_digit(at(position)) && position < length) ++position;
    int value = 0;
    for (int count = 0; count < 4 && position <= length && is_digit(at(position)); ++count) {
        value = value * 10 + (at(position) - '0');
        ++position;
    }
    return value;
}

}  // namespace masks
