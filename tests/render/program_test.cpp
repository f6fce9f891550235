// The orbita-render program itself: every example of its help runs and writes a file that opens,
// its screen is the program's screen, a short picture file is reported, and bad usage ends with
// one line naming the option and exit status 2; without the mask file the help still shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/png.h"
#include "tests/support/pc_fixture.h"

namespace {

struct Finished {
    int status = -1;
    std::string errors;
};

class ProgramTest : public testing::Test {
  protected:
    // ctest names the build directory; run by hand, the renderer is looked for beside this test
    // program, which the build puts there too.
    void SetUp() override {
        const char* build = std::getenv("ORBITA_BUILD_DIR");
        const std::filesystem::path directory =
            build ? std::filesystem::path(build)
                  : std::filesystem::read_symlink("/proc/self/exe").parent_path();
        program_ = (directory / "orbita-render").string();
        if (!std::filesystem::exists(program_)) GTEST_SKIP() << program_ << " is not built";
    }

    // Runs a shell command line in the test's directory, standard error kept.
    Finished run(const std::string& command) const {
        const std::string errors = directory_.file("stderr.txt");
        const int raw = std::system(
            ("cd '" + directory_.path() + "' && " + command + " 2>'" + errors + "'").c_str());
        Finished result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        result.errors = text.str();
        return result;
    }
    Finished render(const std::string& arguments) const { return run(program_ + " " + arguments); }
    std::string file(const std::string& name) const { return directory_.file(name); }

    test_support::TempDirectory directory_;
    std::string program_;
};

platform::PngPicture png(const std::string& path) {
    platform::PngPicture picture;
    std::string error;
    EXPECT_TRUE(platform::read_png(path, picture, error, 4096)) << path << ": " << error;
    return picture;
}

TEST_F(ProgramTest, EveryExampleWritesAFileThatOpens) {
    struct Example {
        const char* arguments;
        const char* output;
    };
    const Example examples[] = {
        {"density --n 4 --l 2 --m 0 --radius 50 --show psi2 --size 2400x2400 -o 4d.png", "4d.png"},
        {"density --terms '1,3,2,1;2,4,3,-2' --radius 30 --range -0.01:0.02 -o sup.pdf", "sup.pdf"},
        {"relief --n 3 --l 2 --m 1 --radius 30 --lines 400 -o relief.svg", "relief.svg"},
        {"curves --pairs '1,0;2,0;2,1;3,0;3,2' --radius 20 --fmax 0.6 -o curves.svg", "curves.svg"},
        {"screen --picture density --n 4 --l 2 --m 0 --adapter vga -o screen.png", "screen.png"},
        {"screen --picture relief -o BILD.qua", "BILD.qua"},
        {"convert BILD.qua -o BILD.png", "BILD.png"},
        {"sheet --n-max 4 -o orbitals.pdf", "orbitals.pdf"},
        {"density --n 2 --l 1 --m 0 --radius 10 -o square.svg", "square.svg"},
        {"density --n 3 --l 2 --m 0 --background white --size 1890x1890 --dpi 600 -o 8cm.pdf",
         "8cm.pdf"},
        {"density --n 2 --l 1 --m 0 --layout picture --background transparent -o slide.png",
         "slide.png"},
        {"density --n 4 --l 1 --m 1 --axes --lang en -o axes.svg", "axes.svg"},
        {"relief --n 3 --l 2 --m 1 --layout screen -o relief-screen.png", "relief-screen.png"},
        {"screen --picture density --aspect -o screen-4x3.png", "screen-4x3.png"},
        {"sheet --n-max 3 --background white --lang en -o sheet.png", "sheet.png"},
    };
    for (const Example& example : examples) {
        const Finished result = render(example.arguments);
        EXPECT_EQ(result.status, 0) << example.arguments << "\n" << result.errors;
        EXPECT_TRUE(std::filesystem::exists(file(example.output))) << example.arguments;
    }

    const platform::PngPicture large = png(file("4d.png"));
    EXPECT_EQ(large.width, 2400);
    EXPECT_EQ(large.height, 2400);
    EXPECT_EQ(large.pixel_size.x, large.pixel_size.y);
    const platform::PngPicture screen = png(file("screen.png"));
    EXPECT_EQ(screen.height, 480);
    EXPECT_EQ(screen.palette.size(), 16u);
    const platform::PngPicture converted = png(file("BILD.png"));
    EXPECT_EQ(converted.height, 350);
    EXPECT_EQ(converted.pixel_size.x * 350 * 4, converted.pixel_size.y * 640 * 3) << "4:3";

    for (const char* pdf : {"sup.pdf", "orbitals.pdf"}) {
        EXPECT_EQ(run("pdfinfo " + std::string(pdf) + " | grep -q '^Pages: *1$'").status, 0) << pdf;
        EXPECT_EQ(run("pdftoppm -r 20 -png " + std::string(pdf) + " page").status, 0) << pdf;
    }
    for (const char* svg : {"relief.svg", "curves.svg", "square.svg"})
        EXPECT_EQ(run("xmllint --noout " + std::string(svg)).status, 0) << svg;
    // Lines as paths, the density square as one image.
    EXPECT_EQ(run("grep -q '<path' relief.svg").status, 0);
    EXPECT_EQ(run("grep -c '<image' square.svg | grep -q '^1$'").status, 0);
}

TEST_F(ProgramTest, ScreenIsTheProgramsScreenOfEachPicture) {
    struct Case {
        const char* arguments;
        const char* snapshot;  // the program's, under tests/e2e/expected/pictures
    };
    const Case cases[] = {
        {"", "density_with_print_question.png"},
        {"--picture relief", "relief_with_print_question.png"},
        {"--picture curves", "radial_plots_with_print_question.png"},
        {"--picture superposition --terms 1,2,1,0 --radius 10",
         "superposition_with_print_question.png"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(render("screen " + std::string(c.arguments) + " -o screen.png").status, 0);
        const platform::PngPicture ours = png(file("screen.png"));
        const platform::PngPicture program =
            png(std::string(ORBITA_TEST_DATA) + "/e2e/expected/pictures/" + c.snapshot);
        ASSERT_EQ(ours.width, program.width) << c.snapshot;
        ASSERT_EQ(ours.height, program.height) << c.snapshot;
        EXPECT_EQ(ours.palette, program.palette) << c.snapshot;
        int differing = 0;
        for (int y = 0; y < ours.height; ++y)
            for (int x = 0; x < ours.width; ++x) {
                // The program's print question covers 400 to 600 across and 150 to 170 down.
                if (x >= 400 && x <= 600 && y >= 150 && y <= 170) continue;
                const auto at = static_cast<std::size_t>(y * ours.width + x);
                differing += ours.indices[at] != program.indices[at];
            }
        EXPECT_EQ(differing, 0) << c.snapshot;
    }
}

TEST_F(ProgramTest, ShortPictureFileIsDrawnAsFarAsItGoesAndReported) {
    ASSERT_EQ(render("screen -o bild.bld").status, 0);
    std::filesystem::resize_file(file("bild.bld"), 1000);
    const Finished result = render("convert bild.bld -o bild.png");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("bild.bld ist unvollst\u00e4ndig"), std::string::npos)
        << result.errors;
    EXPECT_EQ(png(file("bild.png")).height, 350);
}

TEST_F(ProgramTest, BadUsageIsOneLineNamingTheOptionAndStatusTwo) {
    struct Case {
        const char* arguments;
        const char* named;
    };
    const Case cases[] = {
        {"density --n 60 -o a.png", "--n"},
        {"density --n 3 --l 3 -o a.png", "l 3 is outside 0 to n - 1 = 2"},
        {"relief --lines 1 -o a.png", "--lines"},
        {"density --radius 0 -o a.png", "--radius"},
        {"density --size 10x10 -o a.png", "--size"},
        {"density --show psi3 -o a.png", "--show"},
        {"density --range 1 -o a.png", "--range"},
        {"density -o a.gif", "-o a.gif"},
        {"density --terms '1,2,1' -o a.png", "--terms"},
        {"curves --pairs '1,0;2,2' -o a.png", "--pairs pair 2"},
        {"curves --fmax 2000 -o a.png", "--fmax"},
        {"sheet --n-max 8 -o a.pdf", "--n-max"},
        {"screen --picture superposition -o a.png", "--terms"},
        {"density", "--output"},
        {"", "subcommand"},
    };
    for (const Case& c : cases) {
        const Finished result = render(c.arguments);
        EXPECT_EQ(result.status, 2) << c.arguments;
        EXPECT_NE(result.errors.find(c.named), std::string::npos)
            << c.arguments << " said: " << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1)
            << c.arguments << " said: " << result.errors;
    }
    // A lane width the renderer cannot take, as the program refuses it.
    const Finished lanes = run("ORBITA_LANES=3 " + program_ + " density -o a.png");
    EXPECT_EQ(lanes.status, 2);
    EXPECT_NE(lanes.errors.find("ORBITA_LANES must be 1, 2 or 4"), std::string::npos)
        << lanes.errors;
    EXPECT_FALSE(std::filesystem::exists(file("a.png")));
}

TEST_F(ProgramTest, HelpShowsTheExamples) {
    const Finished result = run(program_ + " --help > help.txt");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(run("grep -q 'orbita-render sheet   --n-max 4 -o orbitals.pdf' help.txt").status, 0);
}

// A copy of the renderer with no orbita.poy beside it or in its directory still helps, and a
// picture ends with one line naming the missing mask file, before anything is written.
TEST_F(ProgramTest, WithoutTheMaskFileHelpWorksAndAPictureNamesTheFile) {
    std::filesystem::copy_file(program_, file("lone-render"));
    EXPECT_EQ(run("./lone-render density --help > help.txt").status, 0);
    EXPECT_EQ(run("grep -q 'principal quantum number' help.txt").status, 0);
    const Finished result = run("./lone-render density -o a.png");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.errors.find("orbita.poy"), std::string::npos) << result.errors;
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(file("a.png")));
}

}  // namespace
