// The stream parser on hand-made streams: the dots of each command, unknown commands and text
// skipped and counted, streams cut anywhere, a change of printer, and the limit on sheets.
#include "printer_emulator/stream.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "printer_emulator/page.h"

namespace {

using namespace std::string_literals;
using printer_emulator::Page;
using printer_emulator::Paper;
using printer_emulator::Printer;
using Dot = std::pair<long long, long long>;

struct Printed {
    printer_emulator::StreamSummary summary;
    std::vector<Page> pages;
};

Printed print(std::string_view stream) {
    Printed printed;
    printed.summary = printer_emulator::print_stream(
        stream, Paper::a4, [&](const Page& page) { printed.pages.push_back(page); });
    return printed;
}

std::set<Dot> dots_of(const Page& page) {
    std::set<Dot> dots;
    const int row_bytes = (page.width() + 7) / 8;
    for (int y = 0; y < page.height(); ++y)
        for (int k = 0; k < row_bytes; ++k)
            if (page.bits()[static_cast<std::size_t>(y * row_bytes + k)] != 0)
                for (int x = 8 * k; x < 8 * k + 8; ++x)
                    if (page.dot(x, y)) dots.insert({x, y});
    return dots;
}

std::string text_of(const std::set<Dot>& dots) {
    std::ostringstream out;
    for (const auto& [x, y] : dots) out << "(" << x << ", " << y << ") ";
    return out.str();
}

// A 150-dpi dot at raster column i of raster row r: 2 x 2 cells of the 300-dpi sheet.
void add_laser_dot(std::set<Dot>& dots, int i, int r) {
    const auto origin = printer_emulator::pcl_origin(Paper::a4);
    for (int cell = 0; cell < 4; ++cell)
        dots.insert({origin.x + 2 * i + cell % 2, origin.y + 2 * r + cell / 2});
}

// Raster rows 10000001 00000001 and 11111111 at 150 dpi between commands this printer has no
// use for (orientation, a font, an ESC Z) and two characters of text.
const std::string pcl_stream = std::string(
    "\x1B"
    "E"
    "\x1B&l1O"
    "\x1B*t150R"
    "\x1B(s3B"
    "\x1B*r0A"
    "\x1B*b2W\x80\x01"
    "\x1BZ"
    "\x1B*b1W\xFF"
    "Hi"
    "\x1B*rB\x0C");

// Two 60-dpi columns (top needle, bottom needle), an ESC x 1 and an unknown ESC ~, a line feed of
// 24/216 inch and one 240-dpi column of all eight needles.
const std::string escp_stream = std::string(
    "\x1B@\x1B"
    "3\x18"
    "\x1BK\x02\x00\x80\x01"
    "\x1Bx\x01"
    "\x1B~"
    "\n"
    "\x1BZ\x01\x00\xFF"
    "\x0C"s);

std::set<Dot> pcl_expected() {
    std::set<Dot> dots;
    add_laser_dot(dots, 0, 0);
    add_laser_dot(dots, 15, 0);
    for (int i = 0; i < 8; ++i) add_laser_dot(dots, i, 1);
    return dots;
}

std::set<Dot> escp_expected() {
    const auto o = printer_emulator::escp_origin(Paper::a4);
    std::set<Dot> dots{{o.x, o.y}, {o.x + 4, o.y + 21}};
    for (int needle = 0; needle < 8; ++needle) dots.insert({o.x, o.y + 24 + 3 * needle});
    return dots;
}

TEST(PrintStream, HandMadeStreamsPrintTheirDotsAndCountWhatIsSkipped) {
    struct Case {
        const char* name;
        std::string stream;
        Printer printer;
        std::set<Dot> dots;
        std::size_t unknown;
        std::size_t text;
    };
    const Case cases[] = {{"pcl", pcl_stream, Printer::laser, pcl_expected(), 3, 2},
                          {"escp", escp_stream, Printer::dot_matrix, escp_expected(), 2, 0}};
    for (const Case& c : cases) {
        const Printed printed = print(c.stream);
        ASSERT_EQ(printed.pages.size(), 1u) << c.name;
        EXPECT_EQ(printed.pages[0].printer(), c.printer) << c.name;
        const std::set<Dot> dots = dots_of(printed.pages[0]);
        EXPECT_EQ(dots, c.dots) << c.name << "\n  expected " << text_of(c.dots) << "\n  printed  "
                                << text_of(dots);
        EXPECT_EQ(printed.summary.unknown_commands, c.unknown) << c.name;
        EXPECT_EQ(printed.summary.text_bytes, c.text) << c.name;
        EXPECT_FALSE(printed.summary.cut_short) << c.name;
    }
}

TEST(PrintStream, AStreamCutAnywherePrintsOnlyDotsOfTheWholeAndFlagsACutCommand) {
    for (const std::string& whole : {pcl_stream, escp_stream}) {
        const Printed full = print(whole);
        ASSERT_EQ(full.pages.size(), 1u);
        const std::set<Dot> all = dots_of(full.pages[0]);
        std::size_t previous = 0;
        for (std::size_t length = 0; length < whole.size(); ++length) {
            const Printed part = print(std::string_view(whole).substr(0, length));
            ASSERT_LE(part.pages.size(), 1u) << "prefix " << length;
            const std::set<Dot> dots =
                part.pages.empty() ? std::set<Dot>{} : dots_of(part.pages[0]);
            for (const Dot& d : dots)
                EXPECT_TRUE(all.count(d)) << "prefix " << length << " dot " << text_of({d});
            EXPECT_GE(dots.size(), previous) << "prefix " << length << " lost dots";
            previous = dots.size();
        }
    }
    // Cut inside a command's name, its number, its data, and before a parameter byte.
    const std::string cuts[] = {
        "\x1B"
        "E\x1B"s,
        "\x1B"
        "E\x1B*b"s,
        "\x1B"
        "E\x1B*b12"s,
        "\x1B"
        "E\x1B*b4W\xFF"s,
        "\x1B@\x1BK\x05"s,
        "\x1B@\x1B"
        "3"s};
    for (const std::string& cut : cuts)
        EXPECT_TRUE(print(cut).summary.cut_short) << "cut after " << cut.substr(1);
    const Printed partial_row = print(
        "\x1B"
        "E\x1B*t150R\x1B*r0A\x1B*b30000W\x80\x00\x01"s);
    ASSERT_EQ(partial_row.pages.size(), 1u);
    std::set<Dot> two_dots;
    add_laser_dot(two_dots, 0, 0);
    add_laser_dot(two_dots, 23, 0);
    EXPECT_EQ(dots_of(partial_row.pages[0]), two_dots) << "the bytes that came";
}

// The stream handed over in the given pieces, as a printer reading a pipe gets it.
Printed print_in_pieces(std::string_view stream, const std::vector<std::size_t>& cuts) {
    Printed printed;
    printer_emulator::StreamPrinter printer(
        Paper::a4, [&](const Page& page) { printed.pages.push_back(page); });
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        printer.feed(stream.substr(from, cut - from));
        from = cut;
    }
    printer.feed(stream.substr(from));
    printed.summary = printer.finish();
    return printed;
}

void expect_same(const Printed& whole, const Printed& pieces, const std::string& where) {
    EXPECT_EQ(pieces.summary.pages, whole.summary.pages) << where;
    EXPECT_EQ(pieces.summary.unknown_commands, whole.summary.unknown_commands) << where;
    EXPECT_EQ(pieces.summary.text_bytes, whole.summary.text_bytes) << where;
    EXPECT_EQ(pieces.summary.cut_short, whole.summary.cut_short) << where;
    ASSERT_EQ(pieces.pages.size(), whole.pages.size()) << where;
    for (std::size_t k = 0; k < whole.pages.size(); ++k) {
        EXPECT_EQ(pieces.pages[k].printer(), whole.pages[k].printer()) << where;
        EXPECT_TRUE(pieces.pages[k].bits() == whole.pages[k].bits()) << where << " sheet " << k;
    }
}

// A cut can fall inside any command: its name, its numbers, a lower-case value that goes on with
// the next, a row's or a bit image's data, or the four bytes that tell a PCL reset from bold
// print; the sheets are those of the whole stream.
TEST(PrintStream, APieceMayEndAnywhereAndTheSheetsAreThoseOfTheWholeStream) {
    const std::string streams[] = {
        pcl_stream,
        escp_stream,
        escp_stream.substr(0, escp_stream.size() - 1) + pcl_stream + escp_stream,
        "\x1B"
        "E\x1B*t150r0A\x1B*b2w\x80\x01+1.5w\xFF-3Y\x1B*b1W\xFF\x1B*b1w\xFF"s,
        "\x1B@\x1B*\x01\x03\x00\x80\x00\x01\x1B*\x21\x01\x00\xFF\xFF\xFF\x1B"
        "E\x1B*b1W\x80"s,
        "\x1B"
        "E\x1B*b12"s,
        "\x1B"
        "E\x1B*b30000W\x80\x00\x01"s,
        "\x1B@\x1BK\x05\x00\x80"s,
    };
    for (std::size_t k = 0; k < std::size(streams); ++k) {
        const std::string& stream = streams[k];
        const Printed whole = print(stream);
        std::vector<std::size_t> every_byte;
        for (std::size_t cut = 1; cut < stream.size(); ++cut) {
            expect_same(whole, print_in_pieces(stream, {cut}),
                        "stream " + std::to_string(k) + " cut at " + std::to_string(cut));
            every_byte.push_back(cut);
        }
        expect_same(whole, print_in_pieces(stream, every_byte),
                    "stream " + std::to_string(k) + " byte by byte");
    }
}

TEST(PrintStream, EachJobOnItsOwnPrinterInTheOrderSent) {
    // The first job lacks its form feed: the next sheet still starts at the top.
    const std::string unfinished = escp_stream.substr(0, escp_stream.size() - 1);
    const Printed printed = print(unfinished + pcl_stream + escp_stream);
    ASSERT_EQ(printed.pages.size(), 3u);
    EXPECT_EQ(printed.pages[0].printer(), Printer::dot_matrix);
    EXPECT_EQ(printed.pages[1].printer(), Printer::laser);
    EXPECT_EQ(printed.pages[2].printer(), Printer::dot_matrix);
    EXPECT_EQ(dots_of(printed.pages[1]), pcl_expected());
    EXPECT_EQ(dots_of(printed.pages[2]), escp_expected());
}

TEST(PrintStream, DotsOffTheSheetAndSheetsWithoutInkPrintNothing) {
    const std::string cases[] = {
        // far down, then a row; far right; a negative offset ignored, then off the right edge
        "\x1B"
        "E\x1B*b999999999Y\x1B*b1W\xFF\x0C",
        "\x1B"
        "E\x1B*r0A\x1B*b500W" +
            std::string(499, '\0') + "\x80\x0C",
        "\x1B@\x1B$\xFF\xFF\x1BZ\x01\x00\xFF\x0C"s,
        "\x0C\x0C\n\n\r\x1B"
        "E\x0C\x1B@\x0C",
        std::string(2000, '\n'),
    };
    for (const std::string& stream : cases) {
        const Printed printed = print(stream);
        EXPECT_TRUE(printed.pages.empty()) << printed.pages.size() << " sheets";
    }
}

TEST(PrintStream, NoMoreThanTheLimitOfSheets) {
    std::string stream = "\x1B@";
    for (int k = 0; k < printer_emulator::max_pages + 5; ++k) stream += "\x1BK\x01\x00\x80\x0C"s;
    const Printed printed = print(stream);
    EXPECT_EQ(printed.pages.size(), static_cast<std::size_t>(printer_emulator::max_pages));
    EXPECT_EQ(printed.summary.pages, printer_emulator::max_pages);
    EXPECT_EQ(printed.summary.pages_dropped, 5);
}

}  // namespace
