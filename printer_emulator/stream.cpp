// The two printer languages: PCL raster graphics (ESC E, ESC *t#R, ESC *r#A, ESC *b#W, ESC *rB)
// and ESC/P bit images (ESC @, ESC 3 n, ESC K/L/Y/Z/* with their columns), plus the control codes
// that move the paper. Everything else is skipped and counted.
#include "printer_emulator/stream.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

namespace printer_emulator {

namespace {

constexpr char esc = '\x1B';
constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr char form_feed = '\x0C';
constexpr char cancel_line = '\x18';

// Numbers in a PCL command stop growing here: no position can overflow, and none this large
// lands on a sheet anyway.
constexpr long long largest_pcl_value = 1'000'000'000;

// PCL positions are in 1/300 inch. The cursor starts a page on the first text line: the half-inch
// top margin and three quarters of a 1/6-inch line below the top of the sheet.
constexpr long long pcl_top_dots = 150 + 37;
constexpr long long pcl_line_dots = 50;
// The bottom margin, where a line feed goes on to the next sheet.
constexpr long long pcl_bottom_margin_dots = 150;

// ESC/P positions across are in 1/720 inch, which every bit-image density divides; down the paper
// in 1/216 inch. The eight needles used for graphics are 1/72 inch apart, the top one the
// highest bit.
constexpr int escp_units_per_grid_column = 3;  // 720 / 240
constexpr long long escp_needle_step = 3;      // 1/72 inch in 1/216
constexpr long long escp_default_line = 36;    // 1/6 inch
// The first line's top needle 1/3 inch below the sheet's top edge, a single sheet's top margin.
constexpr long long escp_top = 72;

struct BitImageMode {
    char command = 0;
    int dpi = 0;
};
// The 8-needle bit images: ESC K, L, Y and Z, and ESC * with modes 0 to 6.
constexpr std::array<BitImageMode, 4> escp_bit_images = {
    {{'K', 60}, {'L', 120}, {'Y', 120}, {'Z', 240}}};
constexpr std::array<int, 7> escp_star_dpi = {60, 120, 120, 240, 80, 72, 90};

// ESC/P commands taking one parameter byte that this printer has no use for; skipped whole so
// that their parameter is not read as text or as the start of a command.
constexpr std::string_view escp_one_byte_commands = "!-CNQlRSUWpxtrkcfw";

// A PCL logical page begins a little right of the sheet's edge.
constexpr long long pcl_left_dots(Paper paper) {
    return paper == Paper::a4 ? 71 : 75;
}

// A needle printer's line is 8 inches; the sheet is laid in with the line in its middle.
constexpr long long escp_left_columns(Paper paper) {
    return (pixels_across(size_of(paper).width_tenth_mm, dot_matrix_model.grid_dpi_x) -
            8 * dot_matrix_model.grid_dpi_x) /
           2;
}

enum class Language { unknown, pcl, escp };

bool is_pcl_parameter(unsigned char c) {
    return c >= 0x21 && c <= 0x2F;
}
bool is_pcl_group(unsigned char c) {
    return c >= 0x60 && c <= 0x7E;
}
bool is_pcl_final(unsigned char c) {
    return c >= 0x40 && c <= 0x5E;
}

// The parser takes the stream in pieces cut anywhere. A command starts only once the longest
// header it may have is at hand (or the stream has ended); its values and its data are read as
// they come, so that nothing waits but a few bytes and the sheet.
constexpr std::size_t longest_header = 5;

}  // namespace

class StreamPrinter::Emulator {
  public:
    Emulator(Paper paper, std::function<void(const Page&)> on_page)
        : paper_(paper), on_page_(std::move(on_page)) {
        reset_pcl();
        reset_escp();
    }

    void feed(std::string_view bytes) {
        if (waiting_.empty()) return parse(bytes);
        std::string joined = std::move(waiting_);
        joined.append(bytes);
        waiting_.clear();
        parse(joined);
    }

    StreamSummary finish() {
        ended_ = true;
        parse(std::string(std::move(waiting_)));
        eject();
        return summary_;
    }

  private:
    // What the bytes at hand go to: the next byte or command, the values of a PCL command, the
    // data of a raster row or of a bit image.
    enum class Reading { byte, pcl_value, raster_data, image_data };
    // Where a PCL value is: before its sign, in its digits, in its fraction.
    enum class ValuePart { sign, digits, fraction };

    std::string_view in_;
    std::size_t at_ = 0;
    std::string waiting_;  // the start of a command the next piece completes
    bool ended_ = false;
    Paper paper_;
    std::function<void(const Page&)> on_page_;
    StreamSummary summary_;
    Language language_ = Language::unknown;
    std::unique_ptr<Page> page_;
    Reading reading_ = Reading::byte;

    // PCL, in 1/300 inch from the sheet's top left corner.
    int pcl_dots_per_raster_ = 4;  // 75 dpi until ESC *t#R
    long long pcl_x_ = 0;
    long long pcl_y_ = 0;
    bool raster_on_ = false;
    long long raster_left_ = 0;

    // The PCL command being read: its parameter and group, whether the value being read follows
    // one of the group that ended in lower case, whether the last value's letter ended the
    // command (upper case), and the value so far.
    char pcl_parameter_ = 0;
    char pcl_group_ = 0;
    bool pcl_continued_ = false;
    bool pcl_final_ = false;
    ValuePart value_part_ = ValuePart::sign;
    long long value_ = 0;
    bool negative_ = false;

    // The data being read of a raster row or bit image: the bytes still to come, the bytes read,
    // and whether the rest falls off the sheet.
    unsigned long long data_left_ = 0;
    long long data_read_ = 0;
    bool data_off_sheet_ = false;
    int image_dpi_ = 0;  // 0: a bit image this printer skips

    // ESC/P: across in 1/720 inch from the left margin, down in 1/216 inch from the first line.
    long long escp_x_ = 0;
    long long escp_y_ = 0;
    long long escp_line_ = escp_default_line;

    // Reads the bytes at hand as far as they go; what begins a command and does not yet tell it
    // waits for the next piece.
    void parse(std::string_view bytes) {
        in_ = bytes;
        at_ = 0;
        while (step()) {
        }
        waiting_.assign(in_.substr(at_));
        in_ = {};
    }

    // One byte, command, value or run of data; false when the bytes at hand are used up.
    bool step() {
        switch (reading_) {
            case Reading::byte:
                if (at_ >= in_.size()) return false;
                if (in_[at_] != esc) {
                    control_or_text(in_[at_]);
                    ++at_;
                } else {
                    if (!ended_ && !has(longest_header)) return false;
                    escape();
                }
                return true;
            case Reading::pcl_value:
                return pcl_value();
            case Reading::raster_data:
                return raster_data();
            case Reading::image_data:
                return image_data();
        }
        return false;
    }

    void reset_pcl() {
        pcl_dots_per_raster_ = 4;
        pcl_x_ = pcl_left_dots(paper_);
        pcl_y_ = pcl_top_dots;
        raster_on_ = false;
        raster_left_ = pcl_x_;
    }

    void reset_escp() {
        escp_x_ = 0;
        escp_line_ = escp_default_line;
    }

    bool has(std::size_t count) const { return in_.size() - at_ >= count; }
    unsigned char byte_at(std::size_t offset) const {
        return static_cast<unsigned char>(in_[at_ + offset]);
    }

    // The stream ends inside a command: nothing of it is done.
    void cut_short() {
        summary_.cut_short = true;
        at_ = in_.size();
        reading_ = Reading::byte;
    }

    void unknown(std::size_t length) {
        ++summary_.unknown_commands;
        at_ += length;
    }

    void eject() {
        if (page_ && page_->inked()) {
            if (summary_.pages < max_pages) {
                on_page_(*page_);
                ++summary_.pages;
            } else {
                ++summary_.pages_dropped;
            }
        }
        page_.reset();
    }

    long long sheet_height(Printer printer) const {
        return pixels_across(size_of(paper_).height_tenth_mm, model_of(printer).grid_dpi_y);
    }

    Page& page(Printer printer) {
        if (page_ && page_->printer() != printer) eject();
        if (!page_) page_ = std::make_unique<Page>(printer, paper_);
        return *page_;
    }

    void control_or_text(char c) {
        const auto u = static_cast<unsigned char>(c);
        if (language_ == Language::escp) {
            escp_control(c);
        } else {
            pcl_control(c);
        }
        if (u >= 0x20 && u != 0x7F) ++summary_.text_bytes;
    }

    void escape() {
        if (!has(2)) return cut_short();
        const unsigned char c = byte_at(1);
        // ESC E is a PCL reset, and bold print in ESC/P: a reset is followed by more PCL.
        const bool pcl_reset =
            c == 'E' && has(4) && byte_at(2) == esc && (byte_at(3) == '*' || byte_at(3) == '&');
        if (language_ == Language::unknown) {
            const bool pcl = c == 'E' || (std::string_view("&*()%").find(static_cast<char>(c)) !=
                                              std::string_view::npos &&
                                          has(3) && is_pcl_group(byte_at(2)));
            language_ = pcl ? Language::pcl : Language::escp;
        } else if (language_ == Language::escp && pcl_reset) {
            eject();
            language_ = Language::pcl;
        } else if (language_ == Language::pcl && c == '@') {
            eject();
            language_ = Language::escp;
            escp_y_ = 0;
        }
        if (language_ == Language::pcl) {
            pcl_escape(c);
        } else {
            escp_escape(c);
        }
    }

    // --- PCL ---

    void pcl_control(char c) {
        if (c == carriage_return) {
            pcl_x_ = pcl_left_dots(paper_);
        } else if (c == line_feed) {
            pcl_y_ += pcl_line_dots;
            if (pcl_y_ >= sheet_height(Printer::laser) - pcl_bottom_margin_dots) {
                eject();
                pcl_y_ = pcl_top_dots;
            }
        } else if (c == form_feed) {
            eject();
            pcl_y_ = pcl_top_dots;
        }
    }

    void pcl_escape(unsigned char c) {
        if (is_pcl_parameter(c)) return pcl_parameterised(c);
        if (c >= 0x30 && c <= 0x7E) {
            if (c != 'E') return unknown(2);
            eject();
            reset_pcl();
            at_ += 2;
            return;
        }
        unknown(1);
    }

    // ESC, parameter, group, then values each ending in a letter: lower case goes on with the
    // next value of the same group, upper case ends the command.
    void pcl_parameterised(unsigned char parameter) {
        if (!has(3)) return cut_short();
        const unsigned char group = byte_at(2);
        if (!is_pcl_group(group)) return unknown(2);
        at_ += 3;
        pcl_parameter_ = static_cast<char>(parameter);
        pcl_group_ = static_cast<char>(group);
        pcl_continued_ = false;
        start_value();
    }

    void start_value() {
        reading_ = Reading::pcl_value;
        value_part_ = ValuePart::sign;
        value_ = 0;
        negative_ = false;
    }

    // A value's sign, digits and fraction as they come, then its letter and the command.
    bool pcl_value() {
        for (; at_ < in_.size(); ++at_) {
            const char c = in_[at_];
            if (value_part_ == ValuePart::sign) {
                value_part_ = ValuePart::digits;
                if (c == '+' || c == '-') {
                    negative_ = c == '-';
                    continue;
                }
            }
            if (c >= '0' && c <= '9') {
                if (value_part_ == ValuePart::digits && value_ < largest_pcl_value)
                    value_ = value_ * 10 + (c - '0');
                continue;
            }
            if (c == '.' && value_part_ == ValuePart::digits) {
                value_part_ = ValuePart::fraction;
                continue;
            }
            pcl_terminator(static_cast<unsigned char>(c));
            return true;
        }
        if (!ended_) return false;
        // After a value that went on with the next, the stream may end; inside one it is cut.
        if (value_part_ == ValuePart::sign && pcl_continued_) {
            reading_ = Reading::byte;
        } else {
            cut_short();
        }
        return true;
    }

    void pcl_terminator(unsigned char terminator) {
        reading_ = Reading::byte;
        const bool final = is_pcl_final(terminator);
        if (!final && !is_pcl_group(terminator)) {
            // Not a command after all: what was read is dropped, the odd byte read afresh.
            ++summary_.unknown_commands;
            return;
        }
        ++at_;
        pcl_final_ = final;
        const auto command = static_cast<char>(final ? terminator : terminator - 0x20);
        pcl_command(pcl_parameter_, pcl_group_, command, negative_ ? -value_ : value_);
        if (reading_ != Reading::raster_data) pcl_command_done();
    }

    // After a command of a group, its next value, unless the command ended the group.
    void pcl_command_done() {
        reading_ = Reading::byte;
        if (pcl_final_) return;
        pcl_continued_ = true;
        start_value();
    }

    void pcl_command(char parameter, char group, char command, long long value) {
        if (parameter == '*' && group == 't' && command == 'R') {
            pcl_dots_per_raster_ = value <= 75 ? 4 : value <= 100 ? 3 : value <= 150 ? 2 : 1;
        } else if (parameter == '*' && group == 'r' && command == 'A') {
            raster_on_ = true;
            raster_left_ = value == 1 ? pcl_x_ : pcl_left_dots(paper_);
        } else if (parameter == '*' && group == 'r' && (command == 'B' || command == 'C')) {
            raster_on_ = false;
        } else if (parameter == '*' && group == 'b' && command == 'W') {
            raster_row(value);
        } else if (parameter == '*' && group == 'b' && command == 'Y') {
            if (value > 0) pcl_y_ += value * pcl_dots_per_raster_;
        } else if (parameter == '*' && group == 'b' && command == 'M' && value == 0) {
            // Unpacked rows, the only kind these hardcopies send.
        } else {
            ++summary_.unknown_commands;
        }
    }

    // One row of dots at the raster resolution, the first byte's highest bit leftmost; a row
    // without a start of raster graphics starts them at the left edge of the logical page.
    void raster_row(long long count) {
        if (!raster_on_) {
            raster_on_ = true;
            raster_left_ = pcl_left_dots(paper_);
        }
        start_data(Reading::raster_data, count > 0 ? static_cast<unsigned long long>(count) : 0);
    }

    void start_data(Reading reading, unsigned long long length) {
        reading_ = reading;
        data_left_ = length;
        data_read_ = 0;
        data_off_sheet_ = false;
    }

    // The bytes of the data at hand, up to its end; false when more are to come.
    std::string_view take_data() {
        const std::size_t at_hand = in_.size() - at_;
        const auto length =
            static_cast<std::size_t>(std::min<unsigned long long>(data_left_, at_hand));
        const std::string_view data = in_.substr(at_, length);
        at_ += length;
        data_left_ -= length;
        return data;
    }

    // Whether the data is complete; a stream that ends before it is cut short there.
    bool data_ended() {
        if (data_left_ == 0) return true;
        if (!ended_) return false;
        summary_.cut_short = true;
        return true;
    }

    bool raster_data() {
        const std::string_view row = take_data();
        const long long scale = pcl_dots_per_raster_;
        for (std::size_t k = 0; k < row.size() && !data_off_sheet_; ++k) {
            const auto bits = static_cast<unsigned char>(row[k]);
            if (bits == 0) continue;
            Page& sheet = page(Printer::laser);
            const long long x0 =
                raster_left_ + (data_read_ + static_cast<long long>(k)) * 8 * scale;
            if (x0 >= sheet.width() || pcl_y_ >= sheet.height()) {
                data_off_sheet_ = true;
                break;
            }
            for (int b = 0; b < 8; ++b) {
                if ((bits >> (7 - b) & 1) == 0) continue;
                for (long long dy = 0; dy < scale; ++dy)
                    for (long long dx = 0; dx < scale; ++dx)
                        sheet.set_dot(x0 + b * scale + dx, pcl_y_ + dy);
            }
        }
        data_read_ += static_cast<long long>(row.size());
        if (!data_ended()) return false;
        pcl_y_ += scale;
        pcl_command_done();
        return true;
    }

    // --- ESC/P ---

    void escp_control(char c) {
        if (c == carriage_return) {
            escp_x_ = 0;
        } else if (c == line_feed) {
            escp_x_ = 0;
            escp_feed(escp_line_);
        } else if (c == form_feed) {
            eject();
            escp_x_ = 0;
            escp_y_ = 0;
        } else if (c == cancel_line) {
            // Nothing waits in a line buffer here: every dot is on the sheet as it arrives.
        }
    }

    // Moves the paper; a line that would not fit on the sheet goes on to the next.
    void escp_feed(long long units) {
        escp_y_ += units;
        const long long band = 7 * escp_needle_step;
        if (escp_top + escp_y_ + band >= sheet_height(Printer::dot_matrix)) {
            eject();
            escp_y_ = 0;
        }
    }

    void escp_escape(unsigned char c) {
        switch (c) {
            case '@':
                reset_escp();
                at_ += 2;
                return;
            case '2':
                escp_line_ = escp_default_line;
                at_ += 2;
                return;
            case '0':
                escp_line_ = 27;  // 1/8 inch
                at_ += 2;
                return;
            case '1':
                escp_line_ = 21;  // 7/72 inch
                at_ += 2;
                return;
            case '3':
            case 'A':
            case 'J': {
                if (!has(3)) return cut_short();
                const long long n = byte_at(2);
                if (c == '3') escp_line_ = n;
                if (c == 'A') escp_line_ = n * escp_needle_step;
                if (c == 'J') escp_feed(n);
                at_ += 3;
                return;
            }
            case '$': {
                if (!has(4)) return cut_short();
                escp_x_ = (byte_at(2) + 256LL * byte_at(3)) * 12;  // 1/60 inch
                at_ += 4;
                return;
            }
            case '*':
                return escp_star();
            default:
                break;
        }
        for (const BitImageMode& mode : escp_bit_images) {
            if (mode.command == static_cast<char>(c)) return bit_image(4, mode.dpi, 1);
        }
        if (escp_one_byte_commands.find(static_cast<char>(c)) != std::string_view::npos) {
            if (!has(3)) return cut_short();
            return unknown(3);
        }
        unknown(2);
    }

    // ESC * m n1 n2: modes 0 to 6 are 8-needle images; the others are for 24 needles, three bytes
    // a column, which this printer does not have.
    void escp_star() {
        if (!has(3)) return cut_short();
        const unsigned char mode = byte_at(2);
        if (mode < escp_star_dpi.size()) return bit_image(5, escp_star_dpi[mode], 1);
        bit_image(5, 0, mode >= 32 ? 3 : 1);
    }

    // The command's header (ending in n1 n2) and n1 + 256 n2 columns; dpi 0 skips them.
    void bit_image(std::size_t header, int dpi, std::size_t bytes_per_column) {
        if (!has(header)) return cut_short();
        const std::size_t columns = byte_at(header - 2) + 256u * byte_at(header - 1);
        at_ += header;
        image_dpi_ = dpi;
        start_data(Reading::image_data, columns * bytes_per_column);
    }

    bool image_data() {
        const std::string_view data = take_data();
        if (image_dpi_ != 0) {
            const long long step = 720 / image_dpi_;
            const long long left = escp_left_columns(paper_);
            for (std::size_t k = 0; k < data.size() && !data_off_sheet_; ++k) {
                const auto bits = static_cast<unsigned char>(data[k]);
                if (bits == 0) continue;
                Page& sheet = page(Printer::dot_matrix);
                const long long x =
                    left + (escp_x_ + (data_read_ + static_cast<long long>(k)) * step) /
                               escp_units_per_grid_column;
                if (x >= sheet.width()) {
                    data_off_sheet_ = true;
                    break;
                }
                for (int needle = 0; needle < 8; ++needle) {
                    if ((bits >> (7 - needle) & 1) != 0)
                        sheet.set_dot(x, escp_top + escp_y_ + needle * escp_needle_step);
                }
            }
        }
        data_read_ += static_cast<long long>(data.size());
        if (!data_ended()) return false;
        reading_ = Reading::byte;
        if (image_dpi_ == 0) {
            ++summary_.unknown_commands;
        } else {
            escp_x_ += data_read_ * (720 / image_dpi_);
        }
        return true;
    }
};

SheetOrigin pcl_origin(Paper paper) {
    return {pcl_left_dots(paper), pcl_top_dots};
}

SheetOrigin escp_origin(Paper paper) {
    return {escp_left_columns(paper), escp_top};
}

StreamPrinter::StreamPrinter(Paper paper, std::function<void(const Page&)> on_page)
    : emulator_(std::make_unique<Emulator>(paper, std::move(on_page))) {}

StreamPrinter::~StreamPrinter() = default;

void StreamPrinter::feed(std::string_view bytes) {
    emulator_->feed(bytes);
}

StreamSummary StreamPrinter::finish() {
    return emulator_->finish();
}

StreamSummary print_stream(std::string_view bytes, Paper paper,
                           const std::function<void(const Page&)>& on_page) {
    StreamPrinter printer(paper, on_page);
    printer.feed(bytes);
    return printer.finish();
}

}  // namespace printer_emulator
