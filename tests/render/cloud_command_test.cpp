// orbita-render cloud as a program: each output opens, the same seed writes the same points on one
// core as on all, and bad usage is refused with its status before anything is written.
#include "render/cloud_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/png.h"
#include "tests/render/renderer_fixture.h"
#include "tests/support/pc_fixture.h"

namespace {

using test_support::Finished;

TEST(CloudCommandTest, ViewIsAzimuthCommaElevation) {
    struct Case {
        const char* text;
        std::optional<std::pair<double, double>> view;
    };
    // The elevation may reach 90 either way but not pass it, so 0,-90 is taken and 0,90.5 is not.
    // The azimuth may be negative. Exactly two finite numbers are needed.
    const Case cases[] = {
        {"35,25", std::pair{35.0, 25.0}},
        {"-120.5,90", std::pair{-120.5, 90.0}},
        {"0,-90", std::pair{0.0, -90.0}},
        {"0,90.5", std::nullopt},
        {"35", std::nullopt},
        {"35,25,1", std::nullopt},
        {"a,1", std::nullopt},
        {"nan,0", std::nullopt},
        {",", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<render::MeshView> view = render::parse_view(c.text);
        // Fatal, so that past the next line both optionals are known to hold a view and can be
        // dereferenced.
        ASSERT_EQ(view.has_value(), c.view.has_value()) << c.text;
        if (!view) continue;
        EXPECT_EQ(view->azimuth_degrees, c.view->first) << c.text;
        EXPECT_EQ(view->elevation_degrees, c.view->second) << c.text;
    }
}

class CloudProgramTest : public RendererTest {};

TEST_F(CloudProgramTest, EachOutputOpens) {
    struct Example {
        const char* arguments;
        const char* output;
    };
    // Between them the examples write PNG, SVG, PDF and PLY, from points and from the volume. The
    // terms stand in quotes because the shell would end the command at their semicolon; the
    // coefficient i makes the second term imaginary.
    const Example examples[] = {
        {"cloud --n 3 --l 2 --m 0 --basis real --size 600x400 -o 320.png", "320.png"},
        {"cloud --n 4 --l 2 --m 1 --volume --cut --size 300x200 --lang en -o 421.png", "421.png"},
        {"cloud --terms '1,2,1,1;i,3,2,-1' --Z 2 --colour sign --view 10,60 --points 5000 "
         "--layout picture --background white --size 200x200 -o sup.svg",
         "sup.svg"},
        {"cloud --n 2 --l 1 --m 0 --volume --size 300x200 --dpi 300 -o pz.pdf", "pz.pdf"},
        {"cloud --n 4 --l 2 --m 1 --points 1000 -o 421.ply", "421.ply"},
    };
    for (const Example& example : examples) {
        const Finished result = render(example.arguments);
        EXPECT_EQ(result.status, 0) << example.arguments << "\n" << result.errors;
        EXPECT_TRUE(std::filesystem::exists(file(example.output))) << example.arguments;
    }
    platform::PngPicture picture;
    std::string error;
    ASSERT_TRUE(platform::read_png(file("320.png"), picture, error, 4096)) << error;
    EXPECT_EQ(picture.width, 600);
    EXPECT_EQ(picture.height, 400);
    // xmllint prints no document with this option and returns 0 only if the SVG is well-formed
    // XML.
    EXPECT_EQ(run("xmllint --noout sup.svg").status, 0);
    // The status of the pipe is that of grep, so this passes only if pdfinfo reports exactly one
    // page.
    EXPECT_EQ(run("pdfinfo pz.pdf | grep -q '^Pages: *1$'").status, 0);
    // The header, then 15 bytes a point.
    const std::string ply = test_support::read_file(file("421.ply"));
    // The marker and its line end are 11 bytes long, so body is the offset of the first point.
    // With 1000 points, 15000 bytes must follow.
    const std::size_t body = ply.find("end_header\n") + 11;
    EXPECT_NE(ply.find("element vertex 1000\n"), std::string::npos);
    EXPECT_EQ(ply.size() - body, 1000 * 15u);
}

// Splitting the work over cores must not change the points or their order, as the files are
// compared byte for byte. The run with seed 6 shows that the seed has an effect; if it were
// ignored, the first comparison would still pass.
TEST_F(CloudProgramTest, TheSameSeedWritesTheSamePointsOnOneCoreAsOnAll) {
    const std::string state = "cloud --terms '1,3,2,1;0.5,2,1,-1' --points 40000 ";
    ASSERT_EQ(render(state + "--seed 5 -o all.ply").status, 0);
    // taskset holds the program to CPU 0, so the command is put together here from the program's
    // path.
    ASSERT_EQ(run("taskset -c 0 " + program_ + " " + state + "--seed 5 -o one.ply").status, 0);
    ASSERT_EQ(render(state + "--seed 6 -o other.ply").status, 0);
    const std::string all = test_support::read_file(file("all.ply"));
    EXPECT_EQ(all, test_support::read_file(file("one.ply")));
    EXPECT_NE(all, test_support::read_file(file("other.ply")));
}

TEST_F(CloudProgramTest, BadUsageIsRefusedAndNothingIsWritten) {
    struct Case {
        const char* arguments;
        int status;
        const char* names;  // what the message names
    };
    // Options that are out of range or do not go together give status 2; a picture over the memory
    // limit or a directory that does not exist gives 1. The terms 1,2,1,0 and -1,2,1,0 cancel to
    // nothing, which is refused as usage. A side of 16000 is a valid size, but 16000 x 16000 is
    // 256 million pixels, more than 100M even at one byte each.
    const Case cases[] = {
        {"--points 0 -o c.png", 2, "--points"},
        {"--points 20000001 -o c.png", 2, "--points"},
        {"--view 10,100 -o c.png", 2, "--view"},
        {"--n 3 --l 3 -o c.png", 2, "--l"},
        {"--terms '1,2,1,0' --n 2 -o c.png", 2, "--terms"},
        {"--volume -o c.ply", 2, "--volume"},
        {"--size 100x100 -o c.ply", 2, "--size"},
        {"--volume --points 10 -o c.png", 2, "--points"},
        {"--layout screen -o c.png", 2, "--layout"},
        {"--layout picture --readouts -o c.png", 2, "--readouts"},
        {"--radius -1 -o c.png", 2, "--radius"},
        {"--terms '1,2,1,0;-1,2,1,0' -o c.ply", 2, "--terms"},
        {"--size 16000x16000 --max-memory 100M -o c.png", 1, "--max-memory"},
        {"-o c.bld", 2, "c.bld"},
        {"-o c.txt", 2, "c.txt"},
        {"-o nodir/c.png", 1, "nodir"},
        {"-o nodir/c.ply", 1, "nodir"},
    };
    for (const Case& c : cases) {
        const Finished result = render("cloud " + std::string(c.arguments));
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.errors;
        EXPECT_NE(result.errors.find(c.names), std::string::npos) << c.arguments << "\n"
                                                                  << result.errors;
        // Counts the entries of the test's directory after each case, so a file left by a refused
        // run is reported with the arguments that left it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory_.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.arguments << ": only stderr.txt";
    }
}

}  // namespace
