// The mask compiler: the bytes it writes, its errors, the print round trip, and the masks the
// program ships with.
#include "tools/detail/mask_compiler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <tuple>

#include "masks/field_kinds.h"
#include "masks/poy_file.h"

namespace {

using tools::compile_masks;
using tools::SourceText;

// Takes a string, not a char, because the box characters of the masks are several bytes long in
// UTF-8.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The default name is the one the expected messages begin with, as in "t.mask:4:".
tools::CompileResult compile_one(const std::string& text, const std::string& name = "t.mask") {
    return compile_masks({SourceText{name, text}});
}

std::string read_file(const std::filesystem::path& path) {
    // Binary mode keeps the CR LF ends and the image bytes as they are on disk.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two fields in a 40 x 5 window whose top-left cell is screen column 21, row 11.
std::string worked_example() {
    // "at" counts from 0, while paint and field positions count from 1 inside the window. The
    // button row is a border, 18 blanks and "[ OK ]", so the six painted cells are columns 20 to
    // 25 of row 4, exactly where field 2 lies.
    return "# the example of the file format\n"
           "mask beispiel\n"
           "at 20 10\n"
           "colour 1F\n"
           "paint 20 4 6 1 70\n"
           "image\n" +
           ("╔" + repeat("═", 38) + "╗\n") + ("║" + repeat(" ", 38) + "║\n") +
           ("║" + repeat(" ", 38) + "║\n") +
           ("║" + repeat(" ", 18) + "[ OK ]" + repeat(" ", 14) + "║\n") +
           ("╚" + repeat("═", 38) + "╝\n") +
           "end\n"
           "field 1 kind int at 5 2 width 10 max 100 right 2 left 2 enter 2 fill _\n"
           "field 2 kind select at 20 4 width 6 left 1 enter 1\n";
}

TEST(MaskCompiler, WorkedExampleGivesTheDefinitionLinesAndFourRecords) {
    tools::CompileResult result = compile_one(worked_example());
    ASSERT_EQ(result.error, "");
    // The name and header lines as they stand; a field line is its fill character, first on the
    // line (field 2's blank too), then the numbers, however they are spaced.
    const std::string& poy = result.files.poy;
    // The name takes 8 + 2 bytes and the header 16 + 2, which makes 28, where the field lines
    // begin. The header reads 2 fields, position 20 10, size 40 x 5, first image record 0, and 1
    // for resident, which a mask has unless it says "resident no".
    ASSERT_EQ(poy.substr(0, 28), "beispiel\r\n2 20 10 40 5 0 1\r\n");
    std::vector<std::string> field_lines;
    // Steps from one CR LF to the next; a last line without one fails the assertion instead of
    // being dropped.
    for (std::size_t at = 28; at < poy.size();) {
        std::size_t end = poy.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
        field_lines.push_back(poy.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(field_lines.size(), 2u);
    // Brings a field line to one form: the first character is set apart, because a blank there is
    // a value and not spacing, and the words after it are joined by single blanks.
    auto numbers = [](const std::string& line) {
        std::istringstream in(line.substr(1));
        std::string word, out;
        while (in >> word) out += (out.empty() ? "" : " ") + word;
        return line.substr(0, 1) + "|" + out;
    };
    // After the field's number come its links, right and left first and enter last, then column,
    // row and width. A link not given holds the field's own number, so up and down are 1 here. The
    // last four numbers are the bounds 0 and 100 and the colours 15 and 1, the two halves of the
    // attribute 1Fh.
    EXPECT_EQ(numbers(field_lines[0]), "_|1 2 2 1 1 2 5 2 10 0 3 0 100 15 1");
    EXPECT_EQ(numbers(field_lines[1]), " |2 2 1 2 2 1 20 4 6 0 9 0 0 0 7")
        << "colours from the painted 70h";

    const std::string& msk = result.files.msk;
    // 40 x 5 cells of two bytes are 400 bytes, which need four records of 128.
    ASSERT_EQ(msk.size(), 512u);
    // A cell as "character attribute" in hex, so that a failure shows both bytes.
    auto cell = [&](int column, int row) {
        // Cells lie row by row, the character before its attribute: column 20 of row 4 is cell 3 *
        // 40 + 19 = 139, at byte 278.
        std::size_t at = static_cast<std::size_t>(((row - 1) * 40 + column - 1) * 2);
        char text[8];
        std::snprintf(text, sizeof text, "%02X %02X", static_cast<unsigned char>(msk[at]),
                      static_cast<unsigned char>(msk[at + 1]));
        return std::string(text);
    };
    EXPECT_EQ(cell(1, 1), "C9 1F");
    EXPECT_EQ(cell(2, 1), "CD 1F");
    // Columns 20 and 25 are the two ends of the painted stretch and column 26 is the first cell
    // behind it, so a paint one cell too wide or too narrow shows here.
    EXPECT_EQ(cell(20, 4), "5B 70");
    EXPECT_EQ(cell(25, 4), "5D 70");
    EXPECT_EQ(cell(26, 4), "20 1F");
    EXPECT_EQ(cell(40, 5), "BC 1F");
    EXPECT_TRUE(std::all_of(msk.begin() + 400, msk.end(), [](char c) { return c == 0; }))
        << "the unused end of the last record must be zero";
}

TEST(MaskCompiler, EachImageStartsOnAFreshRecordInSourceOrder) {
    std::string one_cell = "mask klein\nresident no\nimage\nx\nend\n";
    // The first image fills records 0 to 3, so the second begins at record 4, byte 512. Its single
    // cell is two bytes long but still takes a whole record, which makes five in all.
    tools::CompileResult result =
        compile_masks({SourceText{"a.mask", worked_example()}, SourceText{"b.mask", one_cell}});
    ASSERT_EQ(result.error, "");
    EXPECT_NE(result.files.poy.find("klein\r\n0 0 0 1 1 4 0\r\n"), std::string::npos)
        << result.files.poy;
    ASSERT_EQ(result.files.msk.size(), 5u * 128);
    // Without a colour line the attribute is 07h. The length is given because these are raw bytes,
    // not text.
    EXPECT_EQ(result.files.msk.substr(512, 2), std::string("x\x07", 2));
    EXPECT_EQ(result.files.poy.substr(result.files.poy.size() - 2), "\r\n")
        << "no empty line behind the last one";
}

TEST(MaskCompiler, KindsAreReadByNameOrNumber) {
    std::vector<std::pair<std::string, int>> kinds = {{"12", 12}, {"-3", -3}};
    // The names come from the program's own table, so a kind added there is tested without a
    // change here. A name must compile to the first number of its entry.
    for (const masks::FieldKindEntry& entry : masks::field_kinds)
        kinds.emplace_back(entry.source_name, entry.first_number);
    for (const auto& [word, kind] : kinds) {
        // Some kinds take more cells than their width says, a date for one 8, so the image is 30
        // wide to leave room for them.
        std::string source = "mask k\nimage\n" + repeat("x", 30) + "\nend\nfield 0 kind " + word +
                             " at 1 1 width 3\n";
        tools::CompileResult result = compile_one(source);
        ASSERT_EQ(result.error, "") << word;
        // Read back with the program's own parser, so that the test depends on neither the spacing
        // nor the order of the numbers.
        masks::PoyParse parse = masks::parse_poy(result.files.poy, "k.poy");
        ASSERT_FALSE(parse.error) << word;
        EXPECT_EQ(parse.masks[0].fields[0].kind, kind) << word;
    }
}

TEST(MaskCompiler, ExplicitValuesOverrideTheDefaults) {
    std::string source = "mask k\ncolour 4E\nimage\n" + repeat("x", 20) + "\n" + repeat("y", 20) +
                         "\nend\n"
                         "field 7 kind real at 2 2 width 9 decimals 3 min -0.5 max 1E10 fg 3 bg "
                         "lightgrey fill \"#\"\n"
                         "field 3 kind int at 1 1 right 7 left 7 up 7 down 7 enter 7 fg white\n";
    // Field 3 links to 7 in all directions, which is allowed because a field of that number exists
    // in the same mask. Field 7 gives no links and names both its colours, so the image's 4Eh must
    // not show through in it.
    tools::CompileResult result = compile_one(source);
    ASSERT_EQ(result.error, "");
    masks::PoyParse parse = masks::parse_poy(result.files.poy, "k.poy");
    ASSERT_FALSE(parse.error);
    const masks::FieldDefinition& a = parse.masks[0].fields[0];
    EXPECT_EQ(a.fill, '#');
    EXPECT_EQ(a.number, 7);
    EXPECT_EQ(a.decimals, 3);
    EXPECT_EQ(a.minimum, -0.5);
    EXPECT_EQ(a.maximum, 1e10);
    EXPECT_EQ(a.foreground, 3);
    EXPECT_EQ(a.background, 7);
    EXPECT_EQ(a.link_up, 7) << "links default to the field itself";
    const masks::FieldDefinition& b = parse.masks[0].fields[1];
    EXPECT_EQ(b.foreground, 15);
    // The colour 4Eh has background 4 and foreground 14; field 3 overrides only the foreground,
    // with white, 15.
    EXPECT_EQ(b.background, 4) << "the background not given comes from the image";
    EXPECT_EQ(b.width, 1);
    EXPECT_EQ(b.link_enter, 7);
}

TEST(MaskCompiler, ErrorsNameTheFileAndTheLine) {
    struct Case {
        const char* what;
        std::string source;
        std::string expected;
    };
    const std::string image = "image\nabc\nend\n";  // lines 2 to 4 after "mask a"
    const Case cases[] = {
        {"art line of the wrong width", "mask a\nimage\nab\nabc\nend\n",
         "t.mask:4: image line of 3 characters"},
        {"unknown key", "mask a\n" + image + "field 0 at 1 1 colour 3\n",
         "t.mask:5: unknown key \"colour\""},
        {"unknown directive", "mask a\ncolours 1F\n" + image, "t.mask:2: unknown directive"},
        {"name over 20 characters", "mask abcdefghijklmnopqrstu\n" + image,
         "t.mask:1: the mask name"},
        {"name with a trailing blank", "mask \"abc \"\n" + image,
         "t.mask:1: the mask name \"abc \" ends in a blank"},
        {"character without code page 437 form", "# psi\n\nmask a\nimage\naψc\nend\n",
         "t.mask:5: the character U+03C8"},
        {"tab in the art", "mask a\nimage\na\tc\nend\n", "t.mask:3: a tab"},
        {"euro sign in a name", "mask a€\n" + image, "t.mask:1: the character U+20AC"},
        {"a name with the end-of-file code 1Ah", "mask a→\n" + image,
         "t.mask:1: the mask name \"a→\" holds a character whose code ends a line or the file"},
        {"link to a missing field", "mask a\n" + image + "field 0 at 1 1 up 5\n",
         "t.mask:5: the link up names field 5"},
        {"field beyond the window", "mask a\n" + image + "field 0 at 2 1 width 3\n",
         "t.mask:5: field 0 reaches outside"},
        {"date field shown in 8 cells", "mask a\n" + image + "field 0 kind date at 1 1\n",
         "t.mask:5: field 0 reaches"},
        {"field number twice", "mask a\n" + image + "field 0 at 1 1\nfield 0 at 2 1\n",
         "t.mask:6: field 0 is defined twice (first in line 5)"},
        {"integer bounds beyond 16 bits",
         "mask a\n" + image + "field 0 kind int at 1 1 max 40000\n",
         "t.mask:5: the bounds of an integer field"},
        {"minimum above maximum", "mask a\n" + image + "field 0 kind real at 1 1 min 2 max 1\n",
         "t.mask:5: the minimum"},
        {"window off the screen", "mask a\nat 78 0\n" + image, "t.mask:2: the 3 x 1 window"},
        {"field without position", "mask a\n" + image + "field 0 width 2\n",
         "t.mask:5: field 0 without"},
        {"bad number", "mask a\n" + image + "field 0 at 1 x\n", "t.mask:5: the field row: \"x\""},
        {"fill below 20h", "mask a\n" + image + "field 0 at 1 1 fill 09h\n",
         "t.mask:5: a fill character below"},
        {"paint outside the image", "mask a\npaint 1 1 4 1 1F\n" + image,
         "t.mask:2: paint reaches outside"},
        {"image without end", "mask a\nimage\nabc\n", "t.mask:2: the image has no \"end\""},
        {"mask without image", "mask a\nat 1 1\n", "t.mask:1: mask \"a\" has no image"},
        {"directive before a mask", "at 1 1\n", "t.mask:1: \"at\" before the first mask line"},
        {"no mask at all", "# nothing\n", "t.mask: no mask in the file"},
    };
    // The checks do not stop the loop, so one run shows every case that fails. A failed compile
    // must also return both files empty, not the part done before the error.
    for (const Case& c : cases) {
        tools::CompileResult result = compile_one(c.source);
        EXPECT_NE(result.error.find(c.expected), std::string::npos)
            << c.what << "\n  expected: " << c.expected << "\n  actual:   " << result.error;
        EXPECT_TRUE(result.files.poy.empty() && result.files.msk.empty()) << c.what;
    }
}

TEST(MaskCompiler, NamesOfTwentyCharactersPassAndDuplicatesAcrossFilesFail) {
    std::string image = "image\nabc\nend\n";
    // Twenty characters are the longest name allowed; the table of errors above has the same name
    // with one more.
    EXPECT_EQ(compile_one("mask abcdefghijklmnopqrst\n" + image).error, "");
    EXPECT_EQ(compile_one("mask \"mit Blank\"\n" + image).error, "");
    tools::CompileResult twice = compile_masks(
        {SourceText{"t.mask", "mask a\n" + image}, SourceText{"u.mask", "\nmask a\n" + image}});
    EXPECT_NE(twice.error.find("u.mask:2: mask \"a\" is already defined in t.mask:1"),
              std::string::npos)
        << twice.error;
    EXPECT_TRUE(twice.files.poy.empty() && twice.files.msk.empty())
        << "no image of the masks before it";
}

// Compiles, prints and compiles again; both compilations must agree byte for byte.
void expect_round_trip(const std::vector<SourceText>& sources) {
    // An assertion that fails here leaves only this helper, not the test that called it. Several
    // sources are printed as one, so the second compilation also proves that the order of the
    // masks, and with it their record numbers, is kept.
    tools::CompileResult first = compile_masks(sources);
    ASSERT_EQ(first.error, "");
    tools::TextResult printed =
        tools::print_masks(first.files.poy, first.files.msk, "x.poy", "x.msk");
    ASSERT_EQ(printed.error, "");
    tools::CompileResult second = compile_masks({SourceText{"printed.mask", printed.text}});
    ASSERT_EQ(second.error, "") << printed.text;
    EXPECT_EQ(second.files.poy, first.files.poy);
    // Compared with == inside EXPECT_TRUE so that a failure shows the printed source and not the
    // bytes of the image.
    EXPECT_TRUE(second.files.msk == first.files.msk) << printed.text;
}

TEST(MaskPrint, OddCellsNamesAndFillsSurviveTheRoundTrip) {
    // A 00h cell, a line reading "end", blinking and mixed attributes, a quoted name, fills that
    // need quoting, a kind without a name, colours that differ from the image.
    std::string source =
        "mask \"zwei # Worte\"\nat 3 4\nresident no\ncolour 1F\n"
        "paint 1 1 2 2 9E\npaint 2 2 2 1 70\n"
        "image 3\nend\n╔═ä\n☺ ⌂\nend\nchar 1 1 00\n"
        "field 0 kind 10 at 1 1 width 3 fill \"#\" fg red bg 7\n"
        "field 1 kind real at 1 2 width 2 min -1e-7 max 0.1 fill 22h\n"
        "field 2 kind select at 1 3 width 3 enter 0 fill ÿ\n";
    // "image 3" gives the number of lines, so the first "end" is art and only the fourth line
    // closes the image. "char" then puts 00h over its first letter. The two paints overlap in
    // column 2 of row 2. The 3 x 3 cells need 18 bytes, so the worked example behind them starts
    // at record 1.
    expect_round_trip(
        {SourceText{"odd.mask", source}, SourceText{"worked.mask", worked_example()}});
}

std::filesystem::path data_masks() {
    // ORBITA_TEST_DATA is a macro that the build must define; the masks are found relative to it.
    return std::filesystem::path(ORBITA_TEST_DATA) / ".." / "data" / "masks";
}

std::vector<SourceText> shipped_sources() {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(data_masks())) {
        if (entry.path().extension() == ".mask") paths.push_back(entry.path());
    }
    // The directory gives its entries in no fixed order, but the order of the sources decides
    // where each image lies in the image file.
    std::sort(paths.begin(), paths.end());
    std::vector<SourceText> sources;
    for (const auto& p : paths) sources.push_back(SourceText{p.filename().string(), read_file(p)});
    return sources;
}

TEST(ShippedMasks, PrintAndCompileReproduceThemByteForByte) {
    std::vector<SourceText> sources = shipped_sources();
    // The exact count notices a mask file that is lost or added; a shipped file more or less needs
    // a new number here.
    ASSERT_EQ(sources.size(), 8u);
    expect_round_trip(sources);
}

TEST(MaskPrint, RefusesAnImageBeyondTheEndOfTheImageFile) {
    tools::CompileResult result = compile_one(worked_example());
    ASSERT_EQ(result.error, "");
    // 500 bytes still hold the 400 bytes of cells, but the fourth record ends at 512: the printer
    // asks for whole records, not just for the cells.
    tools::TextResult printed =
        tools::print_masks(result.files.poy, result.files.msk.substr(0, 500), "x.poy", "x.msk");
    EXPECT_NE(printed.error.find("x.msk: the image of mask \"beispiel\" needs records 0 to 3"),
              std::string::npos)
        << printed.error;
    EXPECT_TRUE(printed.text.empty());
}

// The loader takes a name with a trailing blank (it belongs to the name), the compiler does not:
// the printer refuses it with the compiler's own words rather than print a source that fails.
TEST(MaskPrint, RefusesANameTheCompilerRefuses) {
    tools::CompileResult result = compile_one("mask m\nimage\nabc\nend\n");
    ASSERT_EQ(result.error, "");
    // Makes sure that the name is the first character alone, since the lines below replace it by
    // cutting one character off.
    ASSERT_EQ(result.files.poy.substr(0, 2), "m\r");
    const std::string poy = "m " + result.files.poy.substr(1);
    // The parser must accept the name, or the refusal below would not be the printer's own.
    ASSERT_FALSE(masks::parse_poy(poy, "x.poy").error);
    tools::TextResult printed = tools::print_masks(poy, result.files.msk, "x.poy", "x.msk");
    // The same words as the compiler's below, but with the place in the .poy file, whose first
    // line holds the name.
    EXPECT_EQ(printed.error, "x.poy:1: the mask name \"m \" ends in a blank");
    EXPECT_TRUE(printed.text.empty());
    EXPECT_EQ(compile_one("mask \"m \"\nimage\nabc\nend\n").error,
              "t.mask:1: the mask name \"m \" ends in a blank");
    // A code that shows as a blank would print as one and compile to another name.
    const std::string nul_name = std::string("m\0", 2) + result.files.poy.substr(1);
    // The name here is "m" and a 00h byte, two characters long; it too passes the parser, so only
    // the printer can refuse it.
    ASSERT_FALSE(masks::parse_poy(nul_name, "x.poy").error);
    printed = tools::print_masks(nul_name, result.files.msk, "x.poy", "x.msk");
    EXPECT_NE(printed.error.find("cannot be written as one source word"), std::string::npos)
        << printed.error;
}

// The command-line tool: exit status 1 on a source error, and no output files at all.
TEST(MaskCompilerCommand, AFailedCompileLeavesNoFilesBehind) {
    const char* build = std::getenv("ORBITA_BUILD_DIR");
    // The tool is looked for only in the directory the environment names; without it the test is
    // skipped, not failed.
    if (!build || !std::filesystem::exists(std::filesystem::path(build) / "orbita-masks")) {
        GTEST_SKIP() << "orbita-masks is not built";
    }
    // The process number keeps test programs that run at the same time out of each other's
    // directory.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("orbita_masks_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The unnamed stream closes at the end of its statement, so the file is complete before the
    // tool reads it.
    std::ofstream(dir / "good.mask") << worked_example();
    std::ofstream(dir / "bad.mask") << "mask a\nimage\nab\nabc\nend\n";
    std::string tool = (std::filesystem::path(build) / "orbita-masks").string();
    std::string out = (dir / "out").string();
    // The good source comes first, so the error turns up after a mask that compiles, and even that
    // one must leave no output. "out" is the base name to which the tool adds .poy and .msk.
    int bad = std::system((tool + " compile " + out + " " + (dir / "good.mask").string() + " " +
                           (dir / "bad.mask").string() + " 2>" + (dir / "err").string())
                              .c_str());
    EXPECT_EQ(WEXITSTATUS(bad), 1);
    EXPECT_NE(read_file(dir / "err").find("bad.mask:4:"), std::string::npos)
        << read_file(dir / "err");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.poy"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.msk"));

    // The same good source alone now succeeds, which shows that the bad one caused the failure
    // above.
    int good = std::system((tool + " compile " + out + " " + (dir / "good.mask").string()).c_str());
    EXPECT_EQ(WEXITSTATUS(good), 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "out.msk"), 512u);
    // Counting the entries finds a leftover file whatever its name. The standard error of the
    // first run is one of the five, so this must come before the directory is removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator{}),
              5)
        << "good.mask, bad.mask, err, out.poy, out.msk and no temporary file";
    std::filesystem::remove_all(dir);
}

}  // namespace
