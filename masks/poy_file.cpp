// Reading and writing the ".poy" definition file of a Maskendatei. The reader follows the text-file
// semantics of a DOS program's loader (numbers separated by any control characters or blanks, a
// missing number at the end reads as 0) and adds the checks a sound loader needs.
#include "masks/poy_file.h"

#include <charconv>
#include <cmath>

#include "masks/poy_check.h"
#include "platform/number_chars.h"

namespace masks {

namespace {

constexpr char end_of_file_mark = 0x1A;

// One position walks through the text. rest_of_line, has_token and at_end only look ahead, while
// the read methods and next_line consume. bytes_ is a view, so the caller's text must outlive the
// reader.
class PoyReader {
  public:
    PoyReader(std::string_view bytes, const std::string& file_name)
        : bytes_(bytes), file_name_(file_name) {
        // An end-of-file mark ends the text wherever it stands.
        if (std::size_t mark = bytes_.find(end_of_file_mark); mark != std::string_view::npos) {
            bytes_ = bytes_.substr(0, mark);
        }
    }

    bool at_end() const { return position_ >= bytes_.size(); }
    int line() const { return line_; }

    // The rest of the current line, without its end.
    std::string_view rest_of_line() const {
        std::size_t end = bytes_.find_first_of("\r\n", position_);
        return bytes_.substr(position_,
                             (end == std::string_view::npos ? bytes_.size() : end) - position_);
    }

    // Up to count characters of the current line.
    std::string read_text(std::size_t count) {
        std::string text;
        // Stops in front of the line end and leaves it for next_line, which counts the line. The
        // caller's next_line also drops whatever of a name goes beyond count.
        while (!at_end() && text.size() < count && bytes_[position_] != '\r' &&
               bytes_[position_] != '\n') {
            text += bytes_[position_++];
        }
        return text;
    }

    // True when a token follows before the end of the text.
    bool has_token() const {
        // The search goes on past line ends, so a number on a later line counts as following too.
        for (std::size_t i = position_; i < bytes_.size(); ++i) {
            if (static_cast<unsigned char>(bytes_[i]) > 32) return true;
        }
        return false;
    }

    // Takes any byte, a line end included, and does not count lines. parse_poy therefore rejects a
    // fill character below 32.
    std::optional<char> read_char() {
        if (at_end()) return std::nullopt;
        return bytes_[position_++];
    }

    // Moves behind the next line end.
    void next_line() {
        while (!at_end()) {
            char c = bytes_[position_++];
            if (c == '\n') {
                ++line_;
                return;
            }
            if (c == '\r') {
                // CR LF, a lone CR and a lone LF each count as one line end, so an LF behind a CR
                // is taken along.
                if (!at_end() && bytes_[position_] == '\n') ++position_;
                ++line_;
                return;
            }
        }
    }

    // The next token of characters above 32, skipping separators and line ends; empty at the end.
    std::string_view read_token() {
        while (!at_end() && static_cast<unsigned char>(bytes_[position_]) <= 32) {
            char c = bytes_[position_++];
            // In a CR LF pair only the LF counts, so a CR is counted only when no LF follows. That
            // keeps the line number in step with next_line.
            if (c == '\n' || (c == '\r' && (at_end() || bytes_[position_] != '\n'))) ++line_;
        }
        std::size_t start = position_;
        while (!at_end() && static_cast<unsigned char>(bytes_[position_]) > 32) ++position_;
        return bytes_.substr(start, position_ - start);
    }

    // Reads an integer; false and an error when the token is no integer.
    bool read_integer(long& value, LoadError& error, const std::string& mask_name) {
        std::string_view token = read_token();
        // An empty token means the end of the text and succeeds with 0. Callers that must notice a
        // missing number ask has_token first, as parse_poy does for field lines.
        if (token.empty()) {
            value = 0;
            return true;
        }
        std::string_view digits = token;
        // from_chars takes a minus sign but no plus sign, so a leading plus is removed first.
        if (digits.front() == '+') digits.remove_prefix(1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The token must be used up completely, so "12x" fails. The value must fit signed 16 bits:
        // 32767 passes, 32768 does not. build_mask relies on this range when it narrows to
        // std::int16_t.
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() ||
            value < -32768 || value > 32767) {
            error = invalid_number(token, mask_name);
            return false;
        }
        return true;
    }

    bool read_real(double& value, LoadError& error, const std::string& mask_name) {
        std::string_view token = read_token();
        if (token.empty()) {
            value = 0;
            return true;
        }
        // The syntax is checked before the conversion, so words such as "inf" or "nan" never count
        // as numbers.
        if (!is_real_syntax(token)) {
            error = invalid_number(token, mask_name);
            return false;
        }
        std::string_view digits = token.front() == '+' ? token.substr(1) : token;
        auto [end, ec] =
            platform::double_from_chars(digits.data(), digits.data() + digits.size(), value);
        // A well-formed token can still be too large for a double, such as 1E999, and is rejected
        // here.
        if (ec != std::errc{} || end != digits.data() + digits.size() || !std::isfinite(value)) {
            error = invalid_number(token, mask_name);
            return false;
        }
        return true;
    }

    // The caller passes the line, because the reader may already stand on a later one when a
    // problem is found.
    LoadError content_error(const std::string& mask_name, int line, const std::string& what) const {
        return LoadError{error_bad_content, file_name_ + ", mask \"" + mask_name + "\", line " +
                                                std::to_string(line) + ": " + what};
    }

  private:
    // Needs a digit before the point and after an exponent letter, but none after the point. So
    // "5", "5." and "-1.5E3" pass, while ".5" and "1E" fail.
    static bool is_real_syntax(std::string_view t) {
        std::size_t i = 0;
        auto digits = [&] {
            std::size_t start = i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
            return i > start;
        };
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digits()) return false;
        if (i < t.size() && t[i] == '.') {
            ++i;
            digits();
        }
        if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
            if (!digits()) return false;
        }
        return i == t.size();
    }

    // read_token stops right behind the token, so line_ is still the token's own line.
    LoadError invalid_number(std::string_view token, const std::string& mask_name) const {
        return LoadError{error_invalid_number, file_name_ + ", mask \"" + mask_name + "\", line " +
                                                   std::to_string(line_) + ": invalid number \"" +
                                                   std::string(token) + "\""};
    }

    std::string_view bytes_;
    std::string file_name_;
    std::size_t position_ = 0;
    int line_ = 1;
};

// True when a line holds a fill character and fifteen numbers, as a field line does.
bool looks_like_field_line(std::string_view line) {
    if (line.size() < 2) return false;
    // Tokens are counted first because read_integer takes a missing number as 0, so a short line
    // could pass the checks below. Fifteen numbers with separators need at least 29 characters, 30
    // with the fill character, so a line of up to 20 characters is never mistaken for a field
    // line.
    PoyReader tokens(line.substr(1), "");
    for (int i = 0; i < 15; ++i) {
        if (tokens.read_token().empty()) return false;
    }
    // The first reader has used up the line, so a second one starts again. The order is that of
    // parse_poy: eleven integers, two reals, two integers.
    PoyReader numbers(line.substr(1), "");
    LoadError ignored;
    long integer = 0;
    double real = 0;
    for (int i = 0; i < 11; ++i) {
        if (!numbers.read_integer(integer, ignored, "")) return false;
    }
    return numbers.read_real(real, ignored, "") && numbers.read_real(real, ignored, "") &&
           numbers.read_integer(integer, ignored, "") && numbers.read_integer(integer, ignored, "");
}

}  // namespace

int image_record_count(int width, int height) {
    // Two bytes per cell, rounded up to whole records: an 80 x 25 image has 4000 bytes, and 3999 /
    // 128 + 1 gives 32. Subtracting 1 first keeps an image of exactly 128 bytes at one record.
    return (width * height * 2 - 1) / msk_record_bytes + 1;
}

PoyParse parse_poy(std::string_view bytes, const std::string& file_name) {
    PoyParse result;
    PoyReader reader(bytes, file_name);
    LoadError error;
    auto fail = [&](LoadError e) {
        // The result still holds the masks read before the error, so a caller must look at error
        // before using masks.
        result.error = std::move(e);
        return result;
    };

    while (!reader.at_end()) {
        // Empty lines behind the last mask end the file as its end would.
        if (!reader.has_token()) break;
        MaskDefinition mask;
        mask.line = reader.line();
        // If the previous header gave too few fields, its next field line stands here. Without
        // this test it would be taken as a name, and the error would appear later and less
        // clearly.
        if (looks_like_field_line(reader.rest_of_line())) {
            return fail(reader.content_error(
                result.masks.empty() ? "" : result.masks.back().name, mask.line,
                "a field line where a mask name is expected (the field count is too small)"));
        }
        mask.name = reader.read_text(max_mask_name_length);
        reader.next_line();

        long header[7] = {};
        for (long& value : header) {
            if (!reader.read_integer(value, error, mask.name)) return fail(error);
        }
        // The last number ends before the line end. Without this step the first field would get
        // the line end as its fill character.
        reader.next_line();
        mask.column = static_cast<int>(header[1]);
        mask.row = static_cast<int>(header[2]);
        mask.width = static_cast<int>(header[3]);
        mask.height = static_cast<int>(header[4]);
        mask.image_record = static_cast<int>(header[5]);
        mask.image_resident = header[6] == 1;
        // The reader is already behind the header, so the message uses the line below the name.
        if (header[0] < 0 || header[0] > max_fields_per_mask) {
            return fail(reader.content_error(
                mask.name, mask.line + 1,
                "field count " + std::to_string(header[0]) + " outside 0 to 255"));
        }

        for (long i = 0; i < header[0]; ++i) {
            FieldDefinition field;
            field.line = reader.line();
            if (reader.at_end()) {
                return fail(reader.content_error(mask.name, field.line,
                                                 "the file ends before field line " +
                                                     std::to_string(i + 1) + " of " +
                                                     std::to_string(header[0])));
            }
            char fill = reader.read_char().value_or(' ');
            // With too large a count, an empty line at the end of the file arrives here as a field
            // line, and its line end is no fill character. A blank is a valid one.
            if (static_cast<unsigned char>(fill) < 32) {
                return fail(reader.content_error(mask.name, field.line,
                                                 "a field line without its fill character"));
            }
            field.fill = fill;
            // A file cut off inside a field line would read its missing numbers as 0.
            const std::string cut_off = "the file ends inside field line " + std::to_string(i + 1) +
                                        " of " + std::to_string(header[0]);
            long ints[11] = {};
            for (long& value : ints) {
                if (!reader.has_token())
                    return fail(reader.content_error(mask.name, field.line, cut_off));
                // With too large a count, the next mask's name is read as a field line: "KUNDE"
                // gives the fill character K and the invalid number "UNDE". The added hint points
                // to that cause.
                if (!reader.read_integer(value, error, mask.name)) {
                    error.message += " (does the field count " + std::to_string(header[0]) +
                                     " match the field lines?)";
                    return fail(error);
                }
            }
            for (double* bound : {&field.minimum, &field.maximum}) {
                if (!reader.has_token())
                    return fail(reader.content_error(mask.name, field.line, cut_off));
                if (!reader.read_real(*bound, error, mask.name)) return fail(error);
            }
            long colours[2] = {};
            for (long& value : colours) {
                if (!reader.has_token())
                    return fail(reader.content_error(mask.name, field.line, cut_off));
                if (!reader.read_integer(value, error, mask.name)) return fail(error);
            }
            reader.next_line();
            field.number = static_cast<int>(ints[0]);
            field.link_right = static_cast<int>(ints[1]);
            field.link_left = static_cast<int>(ints[2]);
            field.link_up = static_cast<int>(ints[3]);
            field.link_down = static_cast<int>(ints[4]);
            field.link_enter = static_cast<int>(ints[5]);
            field.column = static_cast<int>(ints[6]);
            field.row = static_cast<int>(ints[7]);
            field.width = static_cast<int>(ints[8]);
            field.decimals = static_cast<int>(ints[9]);
            field.kind = static_cast<int>(ints[10]);
            field.foreground = static_cast<int>(colours[0]);
            field.background = static_cast<int>(colours[1]);
            mask.fields.push_back(field);
        }
        // result.masks holds just the earlier masks at this point, so the new mask is not compared
        // with itself.
        if (std::optional<PoyProblem> problem = check_mask(result.masks, mask)) {
            return fail(
                reader.content_error(mask.name, problem_line(mask, *problem), problem->what));
        }
        result.masks.push_back(std::move(mask));
    }
    if (result.masks.empty())
        result.error = LoadError{error_bad_content, file_name + ": no mask in the file"};
    return result;
}

namespace {

std::string format_number(double value) {
    char buffer[64];
    auto [end, ec] = platform::double_to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc{} ? std::string(buffer, end) : "0";
}

}  // namespace

// Writes the values in the order parse_poy reads them. The line members are left out, since a new
// parse sets them again.
std::string format_poy(const std::vector<MaskDefinition>& masks) {
    std::string out;
    for (const MaskDefinition& m : masks) {
        out += m.name + "\r\n";
        out += std::to_string(m.fields.size()) + " " + std::to_string(m.column) + " " +
               std::to_string(m.row) + " " + std::to_string(m.width) + " " +
               std::to_string(m.height) + " " + std::to_string(m.image_record) + " " +
               (m.image_resident ? "1" : "0") + "\r\n";
        for (const FieldDefinition& f : m.fields) {
            // No blank follows the fill character, because parse_poy takes one character and then
            // reads tokens: fill '_' and number 12 become "_12".
            out += f.fill;
            out += std::to_string(f.number);
            for (int v : {f.link_right, f.link_left, f.link_up, f.link_down, f.link_enter, f.column,
                          f.row, f.width, f.decimals, f.kind}) {
                out += " " + std::to_string(v);
            }
            out += " " + format_number(f.minimum) + " " + format_number(f.maximum);
            out += " " + std::to_string(f.foreground) + " " + std::to_string(f.background) + "\r\n";
        }
    }
    return out;
}

}  // namespace masks
