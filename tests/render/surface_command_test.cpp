// orbita-render surface: its view and legend, and the program's refusals, each one line naming the
// option, with nothing computed or left behind.
#include "render/surface_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/png.h"
#include "tests/render/renderer_fixture.h"
#include "tests/support/pc_fixture.h"

namespace {

// parse_view reports through its return value: an empty string means the text was read into view,
// anything else is the refusal. The refused list covers one number, a wrong separator, a third
// number, letters, an elevation of 91, a nan and empty text.
TEST(SurfaceView, ReadsAzimuthAndElevationAndRefusesTheRest) {
    render::MeshView view;
    EXPECT_EQ(render::parse_view("-120,60.5", view), "");
    EXPECT_EQ(view.azimuth_degrees, -120);
    EXPECT_EQ(view.elevation_degrees, 60.5);
    for (const char* bad : {"35", "35;25", "35,25,1", "a,b", "35,91", "35,nan", ""})
        EXPECT_NE(render::parse_view(bad, view), "") << bad;
}

// The expected strings hold code page 437 bytes, not UTF-8: \xFD is the superscript two and \x84
// is the a with diaeresis.
TEST(SurfaceLegend, NamesTheStateAndReadsOutTheSurface) {
    numerics::ComplexState state;
    state.terms = {{1.0, 3, 2, 0}};
    state.basis = numerics::Basis::real;
    solids::Surface surface;
    surface.threshold = 1.2345e-5;
    surface.enclosed = 0.89987;
    surface.shells = 3;
    // Three indices make one triangle, so 3 * 1234 of them must be read out as 1234 triangles. The
    // mesh needs no vertices for that.
    surface.mesh.indices.resize(3 * 1234);
    EXPECT_EQ(render::surface_legend(state, 0.9, surface, platform::Language::english),
              (std::vector<std::string>{"3d_z\xFD", "P = 0.9", "|Psi|\xFD = 1.234e-5 a0^-3",
                                        "enclosed 0.8999", "1234 triangles, 3 shells"}));
    // Several terms are listed one to a line under a heading, where the single real state above
    // was named 3d_z². A purely real coefficient prints without i and a purely imaginary one with
    // it. 0.36 + 0.64 is 1, so the coefficients are normalised as they stand. The surface is the
    // one from above, hence the same triangle count.
    state.terms = {{{0.6, 0.0}, 2, 1, 1}, {{0.0, -0.8}, 2, 1, -1}};
    state.basis = numerics::Basis::complex;
    state.nuclear_charge = 2;
    const std::vector<std::string> lines =
        render::surface_legend(state, 0.5, surface, platform::Language::german);
    // This must stop the test when it fails, since the lines below index up to 3.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Terme");
    EXPECT_EQ(lines[1], "0.6000 (2, 1, 1)");
    EXPECT_EQ(lines[2], "-0.8000i (2, 1, -1)");
    EXPECT_EQ(lines[3], "Z = 2, L\x84ngen / Z");
    // Taken from the back, so that the lines for probability and threshold in between may change
    // without touching this check.
    EXPECT_EQ(lines.back(), "1234 Dreiecke, 3 Schalen");
}

class SurfaceProgram : public RendererTest {
  protected:
    test_support::Finished surface(const std::string& arguments) const {
        return render("surface " + arguments);
    }
};

// Status 2 stands for a command line that is refused and 1 for a well-formed one whose file cannot
// be written, as with the directory that does not exist.
TEST_F(SurfaceProgram, RefusesBadUsageWithOneLineAndLeavesNoFile) {
    struct Case {
        const char* arguments;
        int status;
        const char* names;
    };
    // Both ends of the range of --P are refused, 0 as well as 1. --mm and --max-triangles are
    // refused when the output name is that of a picture, though the mesh formats below take both.
    for (const Case& c : std::vector<Case>{
             {"--P 1 -o s.png", 2, "--P 1:"},
             {"--P 0 -o s.glb", 2, "--P 0:"},
             {"--P -0.2 -o s.stl", 2, "--P -0.2:"},
             {"--n 2 --l 2 -o s.png", 2, "--l 2"},
             {"--terms '1,2,1,0' --n 2 -o s.png", 2, "--terms:"},
             {"-o s.bld", 2, "-o s.bld:"},
             {"--mm 40 -o s.png", 2, "--mm:"},
             {"--max-triangles 100 -o s.svg", 2, "--max-triangles:"},
             {"--view 30 -o s.png", 2, "--view 30:"},
             {"--colour rainbow -o s.png", 2, "--colour"},
             {"-o missing/s.png", 1, "missing/s.png"},
         }) {
        const test_support::Finished result = surface(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.errors;
        EXPECT_NE(result.errors.find(c.names), std::string::npos)
            << c.arguments << ": " << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
    // All the cases ran in this one directory, so a single look at the end catches a file left by
    // any of them. stderr.txt is the kept standard error of the runs themselves.
    for (const auto& entry : std::filesystem::directory_iterator(directory_.path()))
        EXPECT_EQ(entry.path().filename(), "stderr.txt");
}

TEST_F(SurfaceProgram, DrawsAPictureOfTheSizeAskedFor) {
    const test_support::Finished result =
        surface("--n 2 --l 1 --m 0 --view 20,10 --cut --size 320x240 -o s.png");
    ASSERT_EQ(result.status, 0) << result.errors;
    platform::PngPicture picture;
    std::string error;
    ASSERT_TRUE(platform::read_png(directory_.file("s.png"), picture, error, 4096)) << error;
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 240);
}

TEST_F(SurfaceProgram, WritesEveryMeshFormatScaledAndSimplified) {
    for (const char* name : {"s.glb", "s.ply", "s.obj", "s.stl"}) {
        const test_support::Finished result = surface(
            std::string("--n 3 --l 2 --m 0 --basis real --mm 40 --max-triangles 3000 -o ") + name);
        ASSERT_EQ(result.status, 0) << name << ": " << result.errors;
        EXPECT_GT(std::filesystem::file_size(file(name)), 1000u) << name;
    }
    // Binary STL: an 80-byte header, the count, 50 bytes a triangle; at most the budget.
    const std::uintmax_t size = std::filesystem::file_size(file("s.stl"));
    // A file of 3000 triangles, the whole budget, would have 84 + 3000 * 50 = 150084 bytes. A
    // remainder here means that the header or a triangle record has the wrong length.
    EXPECT_EQ((size - 84) % 50, 0u);
    EXPECT_LE((size - 84) / 50, 3000u);
}

}  // namespace
