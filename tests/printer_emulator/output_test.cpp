// Output files: the kind from the name, numbered names that never replace a file, PNG pages with
// their dpi, and a failed write that leaves nothing behind.
#include "printer_emulator/output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/png.h"
#include "printer_emulator/page.h"
#include "tests/support/pc_fixture.h"

namespace {

using printer_emulator::OutputKind;
using printer_emulator::OutputWriter;
using printer_emulator::Page;
using printer_emulator::Paper;
using printer_emulator::Printer;

// Only the bare names directly inside the directory are taken, folders included. A set makes the
// comparisons independent of the order in which the directory is iterated, which the standard
// leaves open.
std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

Page laser_page_with_dot(int x, int y) {
    Page page(Printer::laser, Paper::a4);
    page.set_dot(x, y);
    return page;
}

TEST(OutputKind, FromTheExtensionInAnyCase) {
    // Only the last extension decides, so "hardcopy.pdf.txt" has no kind, and neither has a bare
    // "pdf" without a dot.
    const std::pair<const char*, std::optional<OutputKind>> cases[] = {
        {"hardcopy.pdf", OutputKind::pdf},
        {"dir/PAGE.PNG", OutputKind::png},
        {"page.Png", OutputKind::png},
        {"hardcopy.prn", std::nullopt},
        {"pdf", std::nullopt},
        {"hardcopy.pdf.txt", std::nullopt}};
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(printer_emulator::output_kind_of(name), kind) << name;
}

TEST(OutputWriter, APdfTakesTheFirstFreeNumberAndLeavesEveryOtherFileAlone) {
    test_support::TempDirectory directory;
    test_support::write_file(directory.file("hardcopy.pdf"), "an older hardcopy");
    // Each round asks for the same name with a new writer. The first finds hardcopy.pdf taken and
    // gets -2, the second finds that one taken as well and gets -3.
    for (const char* expected : {"hardcopy-2.pdf", "hardcopy-3.pdf"}) {
        OutputWriter writer(directory.file("hardcopy.pdf"), OutputKind::pdf);
        std::string error;
        ASSERT_TRUE(writer.add(laser_page_with_dot(10, 10), error)) << error;
        ASSERT_TRUE(writer.add(laser_page_with_dot(20, 20), error)) << error;
        ASSERT_TRUE(writer.finish(error)) << error;
        // Two pages were added but one name is expected, since a PDF holds all its pages in one
        // file. The assertion also guards the index below.
        ASSERT_EQ(writer.written().size(), 1u);
        EXPECT_EQ(writer.written()[0], directory.file(expected));
        EXPECT_EQ(test_support::read_file(directory.file(expected)).substr(0, 5), "%PDF-");
    }
    EXPECT_EQ(test_support::read_file(directory.file("hardcopy.pdf")), "an older hardcopy");
    EXPECT_EQ(names_in(directory.path()),
              (std::set<std::string>{"hardcopy.pdf", "hardcopy-2.pdf", "hardcopy-3.pdf"}))
        << "no temporary file is left";
}

// A second printer that finishes first while this PDF is still being written keeps its file; a
// link to nothing is a taken name too.
TEST(OutputWriter, APdfTakesTheNameThatIsFreeWhenItIsComplete) {
    test_support::TempDirectory directory;
    OutputWriter writer(directory.file("hardcopy.pdf"), OutputKind::pdf);
    std::string error;
    ASSERT_TRUE(writer.add(laser_page_with_dot(10, 10), error)) << error;
    // The name was still free when the writer was made and its page added, so a number chosen then
    // would now clash. The choice has to hold at finish.
    test_support::write_file(directory.file("hardcopy.pdf"), "the other printer's");
    // std::filesystem::exists follows a link and would call this name free, though the directory
    // does hold an entry under it.
    std::filesystem::create_symlink("nowhere", directory.file("hardcopy-2.pdf"));
    ASSERT_TRUE(writer.finish(error)) << error;
    EXPECT_EQ(writer.written(), std::vector<std::string>{directory.file("hardcopy-3.pdf")});
    EXPECT_EQ(test_support::read_file(directory.file("hardcopy.pdf")), "the other printer's");
    EXPECT_EQ(names_in(directory.path()),
              (std::set<std::string>{"hardcopy.pdf", "hardcopy-2.pdf", "hardcopy-3.pdf"}));
}

TEST(OutputWriter, PngPagesAreNumberedPastExistingFilesAndCarryTheirDpi) {
    test_support::TempDirectory directory;
    test_support::write_file(directory.file("page-2.png"), "not ours");
    OutputWriter writer(directory.file("page.png"), OutputKind::png);
    std::string error;
    // The dot moves one pixel per page, to x = 5, 6 and 7, so each page can be told from the
    // others.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(writer.add(laser_page_with_dot(5 + k, 7), error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
    // Pages 1, 2 and 3 get the numbers 1, 3 and 4: the second page steps over the file already
    // there, and the third counts on from it.
    const std::vector<std::string> expected{
        directory.file("page-1.png"), directory.file("page-3.png"), directory.file("page-4.png")};
    EXPECT_EQ(writer.written(), expected);
    EXPECT_EQ(test_support::read_file(directory.file("page-2.png")), "not ours");

    platform::PngPicture picture;
    ASSERT_TRUE(platform::read_png(expected[2], picture, error, 4000)) << error;
    const Page sheet(Printer::laser, Paper::a4);
    EXPECT_EQ(picture.width, sheet.width());
    EXPECT_EQ(picture.height, sheet.height());
    // PNG stores whole pixels per metre: 300 / 0.0254 = 11811.02, kept as 11811.
    EXPECT_EQ(picture.pixel_size.x, 11811u) << "300 dpi";
    EXPECT_TRUE(picture.pixel_size.per_metre);
    const auto at = [&](int x, int y) {
        return picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
    };
    // The last page was drawn with k = 2, so its dot is at x = 5 + 2 = 7. White at x = 6, where
    // the page before had its dot, shows that no ink carries over between pages.
    EXPECT_EQ(at(7, 7), 0x000000u) << "the dot";
    EXPECT_EQ(at(6, 7), 0xFFFFFFu);
    EXPECT_EQ(at(8, 7), 0xFFFFFFu);
}

TEST(OutputWriter, AnOutputThatCannotBeWrittenSaysWhereAndLeavesNothing) {
    test_support::TempDirectory directory;
    for (OutputKind kind : {OutputKind::pdf, OutputKind::png}) {
        const std::string path =
            directory.file(kind == OutputKind::pdf ? "missing/h.pdf" : "missing/p.png");
        OutputWriter writer(path, kind);
        std::string error;
        // The folder "missing" does not exist, and the failure must already show when the first
        // page is added, not only at finish.
        EXPECT_FALSE(writer.add(laser_page_with_dot(1, 1), error));
        EXPECT_NE(error.find(directory.file("missing")), std::string::npos) << error;
        EXPECT_TRUE(writer.written().empty());
    }
    // Checked after both kinds have failed: neither a temporary file nor the absent folder itself
    // may have been created.
    EXPECT_TRUE(names_in(directory.path()).empty());
}

}  // namespace
