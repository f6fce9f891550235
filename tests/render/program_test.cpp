// The orbita-render program itself: every example of its help runs and writes a file that opens,
// its screen is the program's screen, a short picture file is reported, and bad usage ends with
// one line naming the option and exit status 2; without the mask file the help still shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/png.h"
#include "tests/render/renderer_fixture.h"
#include "tests/support/pc_fixture.h"

namespace {

using test_support::Finished;

class ProgramTest : public RendererTest {};

// A failed read is recorded but does not stop the test: the caller gets the picture as it stands
// and goes on to its own checks.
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
        {"density --n 3 --l 2 --m 1 --palette diverging --z-up -o 321.png", "321.png"},
        {"density --n 4 --l 2 --m 1 --plane 0,0,1:6 --show phase --radius 30 -o 421-phase.png",
         "421-phase.png"},
        {"density --n 3 --l 2 --m -2 --basis real --plane xy --radius 20 -o 3d_xy.png",
         "3d_xy.png"},
        {"density --n 4 --l 3 --m -2 --basis real --plane 1,1,1:1 --radius 30 -o 4f_xyz.png",
         "4f_xyz.png"},
        {"density --n 50 --l 25 --m 10 --plane 0,0,1:1000 --radius 5000 --show rpsi_2 "
         "--palette magma -o 50-25-10.png",
         "50-25-10.png"},
        {"density --terms '1,2,1,1;i,2,1,-1' --plane yz --up 0,0,1 --Z 2 --show im -o im.png",
         "im.png"},
        {"sheet --n-max 3 --show psi2 --palette viridis -o viridis.pdf", "viridis.pdf"},
        {"density --terms '1,3,2,1;2,4,3,-2' --palette magma --size 800x600 -o sup.svg", "sup.svg"},
        {"density --n 3 --l 2 --m 0 --background white --size 1890x1890 --dpi 600 -o 8cm.pdf",
         "8cm.pdf"},
        {"density --n 2 --l 1 --m 0 --layout picture --background transparent -o slide.png",
         "slide.png"},
        {"density --n 4 --l 1 --m 1 --axes --lang en -o axes.svg", "axes.svg"},
        {"relief --n 3 --l 2 --m 1 --layout screen -o relief-screen.png", "relief-screen.png"},
        {"relief --n 3 --l 2 --m -2 --basis real --plane xy --radius 20 -o 3d_xy-relief.png",
         "3d_xy-relief.png"},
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

    for (const char* pdf : {"sup.pdf", "orbitals.pdf", "viridis.pdf"}) {
        EXPECT_EQ(run("pdfinfo " + std::string(pdf) + " | grep -q '^Pages: *1$'").status, 0) << pdf;
        EXPECT_EQ(run("pdftoppm -r 20 -png " + std::string(pdf) + " page").status, 0) << pdf;
    }
    for (const char* svg : {"relief.svg", "curves.svg", "square.svg", "sup.svg"})
        EXPECT_EQ(run("xmllint --noout " + std::string(svg)).status, 0) << svg;
    // Lines as paths, the density square as one image.
    EXPECT_EQ(run("grep -q '<path' relief.svg").status, 0);
    EXPECT_EQ(run("grep -c '<image' square.svg | grep -q '^1$'").status, 0);
    // A continuous palette: the square's image at its pixels in the page, and the colour bar's.
    EXPECT_EQ(run("grep -c '<image' sup.svg | grep -q '^2$'").status, 0);
    EXPECT_EQ(run("grep -q '<image[^>]* width=\"576\" height=\"576\"' sup.svg").status, 0);
}

// The palette and z up on the picture: with z up, p_z's positive lobe (red in the diverging map)
// above the centre and its negative one (blue) below.
TEST_F(ProgramTest, DivergingPzWithZUpHasItsPositiveLobeAbove) {
    ASSERT_EQ(
        render("density --n 2 --l 1 --m 0 --radius 10 --palette diverging --z-up -o pz.png").status,
        0);
    const platform::PngPicture picture = png(file("pz.png"));
    ASSERT_EQ(picture.width, 1800);
    // The figure's square fills the height, 60 pixels an a0; the lobes lie 2 a0 from its centre,
    // looked at beside the axes.
    auto at = [&](int x, int y) {
        return picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
    };
    const std::uint32_t above = at(610, 480), below = at(610, 720), beside = at(760, 596);
    EXPECT_GT(above >> 16, (above & 0xFF) + 0x40) << std::hex << above;
    EXPECT_GT(below & 0xFF, (below >> 16) + 0x40) << std::hex << below;
    EXPECT_LT(std::abs(int(beside >> 16) - int(beside & 0xFF)), 0x20) << std::hex << beside;
    EXPECT_GT(beside & 0xFF, 0xD0u) << std::hex << beside;
}

TEST_F(ProgramTest, ScreenIsTheProgramsScreenOfEachPicture) {
    struct Case {
        const char* arguments;
        const char* snapshot;  // the program's, under tests/e2e/expected/pictures
    };
    // Without arguments the screen shows the density picture. Superposition needs its terms
    // spelled out, as the screen command refuses it without them.
    const Case cases[] = {
        {"", "density_with_print_question.png"},
        {"--picture relief", "relief_with_print_question.png"},
        {"--picture curves", "radial_plots_with_print_question.png"},
        {"--picture superposition --terms 1,2,1,0 --radius 10",
         "superposition_with_print_question.png"},
    };
    for (const Case& c : cases) {
        // Each case writes the same screen.png, so a failed run must stop here or the comparison
        // would use the previous case's picture.
        ASSERT_EQ(render("screen " + std::string(c.arguments) + " -o screen.png").status, 0);
        const platform::PngPicture ours = png(file("screen.png"));
        const platform::PngPicture program =
            png(std::string(ORBITA_TEST_DATA) + "/e2e/expected/pictures/" + c.snapshot);
        // The loop below uses one width and height to index both pictures, so a difference in size
        // has to end the test first.
        ASSERT_EQ(ours.width, program.width) << c.snapshot;
        ASSERT_EQ(ours.height, program.height) << c.snapshot;
        // The pixels are compared as palette indices, which stand for the same colours only if the
        // palettes agree.
        EXPECT_EQ(ours.palette, program.palette) << c.snapshot;
        // Counting gives one failure per picture instead of one per pixel.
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

// A short or a damaged picture file is reported in a line naming it, and nothing is written
// unless --partial asks for what could be read; an old output stays as it was.
TEST_F(ProgramTest, DamagedPictureFileWritesNothingUnlessPartial) {
    ASSERT_EQ(render("screen -o bild.bld").status, 0);
    std::filesystem::copy_file(file("bild.bld"), file("short.bld"));
    std::filesystem::resize_file(file("short.bld"), 1000);
    std::filesystem::copy_file(file("bild.bld"), file("long.bld"));
    test_support::write_file(file("long.bld"),
                             test_support::read_file(file("bild.bld")) + std::string(300000, 'x'));
    struct Case {
        const char* input;
        const char* said;
    };
    for (const Case c :
         {Case{"short.bld", "short.bld is incomplete"}, Case{"long.bld", "long.bld is damaged"}}) {
        test_support::write_file(file("out.png"), "old");
        const Finished refused = render("convert " + std::string(c.input) + " -o out.png");
        EXPECT_EQ(refused.status, 1) << c.input;
        EXPECT_NE(refused.errors.find(c.said), std::string::npos) << refused.errors;
        EXPECT_NE(refused.errors.find("nothing written"), std::string::npos) << refused.errors;
        EXPECT_EQ(test_support::read_file(file("out.png")), "old");

        const Finished partial =
            render("convert " + std::string(c.input) + " --partial -o out.png");
        EXPECT_EQ(partial.status, 0) << c.input << ": " << partial.errors;
        EXPECT_NE(partial.errors.find(c.said), std::string::npos) << partial.errors;
        EXPECT_EQ(png(file("out.png")).height, 350);
    }
    // A file that fills an EGA screen decides the screen; one that fills none takes --adapter.
    const Finished decided = render("convert bild.bld --adapter vga -o out.png");
    EXPECT_EQ(decided.status, 2);
    EXPECT_NE(decided.errors.find("--adapter: bild.bld holds 350 rows"), std::string::npos)
        << decided.errors;
    ASSERT_EQ(render("convert short.bld --partial --adapter vga -o vga.png").status, 0);
    EXPECT_EQ(png(file("vga.png")).height, 480);
    // Read where it lies, with no scratch copy: no temporary folder is needed.
    EXPECT_EQ(run("TMPDIR=/nonexistent " + program_ + " convert bild.bld -o in-place.png").status,
              0);
    EXPECT_EQ(png(file("in-place.png")).height, 350);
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
        {"density --palette rainbow -o a.png", "--palette"},
        {"density --palette viridis -o a.bld", "--palette viridis"},
        {"density --z-up -o a.qua", "--z-up"},
        {"relief --palette viridis -o a.png", "--palette"},
        {"curves --z-up -o a.png", "--z-up"},
        {"screen --z-up -o a.png", "--z-up"},
        {"screen --picture superposition -o a.png", "--terms"},
        {"density", "--output"},
        {"", "subcommand"},
        {"density --range 5:1 -o a.png", "--range 5:1: fmin must be below fmax"},
        {"density --range 1:1 -o a.png", "--range 1:1"},
        {"density --terms '' -o a.png", "--terms"},
        {"curves --pairs '' -o a.png", "--pairs"},
        // Options that would do nothing with the others given.
        {"screen --size 800x600 -o a.png", "--size"},
        {"screen --picture relief --pairs 1,0 -o a.png", "--pairs: --picture relief"},
        {"screen --picture relief --terms 1,2,1,0 -o a.png", "--terms: --picture relief"},
        {"screen --picture curves --n 3 -o a.png", "--n: --picture curves"},
        {"screen --picture curves --range 0:1 -o a.png", "--range: --picture curves"},
        {"screen --picture density --lines 9 -o a.png", "--lines: --picture density"},
        {"screen --picture density --fmax 1 -o a.png", "--fmax: --picture density"},
        {"convert BILD.qua --size 800x600 -o a.png", "--size"},
        {"density --adapter vga -o a.png", "--adapter"},
        {"relief --size 800x600 -o a.bld", "--size"},
        {"sheet --adapter vga -o a.pdf", "--adapter"},
        {"density --max-memory 4X -o a.png", "--max-memory"},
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
    // Likewise a thread count, from the environment or the option, and the option in a batch.
    for (const char* command :
         {"ORBITA_THREADS=0 '%' density -o a.png", "ORBITA_THREADS=2x '%' density -o a.png",
          "'%' density --threads 0 -o a.png",
          "echo 'density --threads 2 -o a.png' | '%' batch -"}) {
        std::string line = command;
        line.replace(line.find('%'), 1, program_);
        const Finished threads = run(line);
        EXPECT_NE(threads.status, 0) << line;
        const bool named = threads.errors.find("ORBITA_THREADS must be") != std::string::npos ||
                           threads.errors.find("--threads") != std::string::npos;
        EXPECT_TRUE(named) << line << ": " << threads.errors;
    }
    EXPECT_FALSE(std::filesystem::exists(file("a.png")));
}

// The threads asked for change no pixel: before the subcommand, after it, from the environment.
TEST_F(ProgramTest, ThreadCountsDrawTheSameBytes) {
    const std::string picture = " density --terms '1,50,0,0;1,4,2,1' --palette viridis -o ";
    ASSERT_EQ(render(picture + "all.png").status, 0);
    ASSERT_EQ(render("--threads 1" + picture + "one.png").status, 0);
    ASSERT_EQ(render(picture + "three.png --threads 3").status, 0);
    ASSERT_EQ(run("ORBITA_THREADS=2 '" + program_ + "'" + picture + "two.png").status, 0);
    const std::string all = test_support::read_file(file("all.png"));
    for (const char* name : {"one.png", "three.png", "two.png"})
        EXPECT_EQ(test_support::read_file(file(name)), all) << name;
}

// Under a file size limit every format fails with the reason and status 1, and leaves the old
// file as it was and nothing else.
TEST_F(ProgramTest, FailedWriteLeavesNoFileAndKeepsTheOldOne) {
    for (const char* name : {"a.png", "a.svg", "a.pdf", "a.bld", "sheet.pdf"}) {
        test_support::write_file(file(name), "old");
        const std::string command = std::string(name) == "sheet.pdf" ? "sheet" : "density";
        const Finished result = run("ulimit -f 8 && " + program_ + " " + command + " -o " + name);
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_NE(result.errors.find("cannot write " + std::string(name)), std::string::npos)
            << result.errors;
        EXPECT_EQ(test_support::read_file(file(name)), "old") << name;
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.bld", "a.pdf", "a.png", "a.svg", "sheet.pdf",
                                              "stderr.txt"}));
}

// What cannot be written or cannot fit is refused at once, before any computing, with status 1.
TEST_F(ProgramTest, OutputThatCannotBeWrittenOrFitIsRefusedAtOnce) {
    std::filesystem::create_directory(file("folder.png"));
    struct Case {
        const char* arguments;
        const char* said;
    };
    const Case cases[] = {
        {"density --size 16384x16384 -o nodir/x.png", "cannot write nodir/x.png: no directory"},
        {"density --size 16384x16384 -o folder.png", "folder.png: it is a directory"},
        {"sheet --size 16384x16384 --max-memory 512M -o sheet.pdf", "--max-memory allows"},
        {"density --max-memory 4M -o a.png", "needs about"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Finished result = render(c.arguments);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(result.status, 1) << c.arguments;
        EXPECT_NE(result.errors.find(c.said), std::string::npos) << result.errors;
        // A render at that size takes seconds.
        EXPECT_LT(seconds, 1.0) << c.arguments;
    }
    EXPECT_FALSE(std::filesystem::exists(file("sheet.pdf")));
    EXPECT_FALSE(std::filesystem::exists(file("a.png")));
}

TEST_F(ProgramTest, HelpShowsTheExamples) {
    // Standard output goes to a file in the test's directory, where the next command finds it.
    const Finished result = run(program_ + " --help > help.txt");
    EXPECT_EQ(result.status, 0);
    // The run of spaces is part of the pattern, so realigning the examples in the help breaks this
    // match.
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
