// orbita-render surface: its view and legend, and the program's refusals, each one line naming the
// option, with nothing computed or left behind.
#include "render/surface_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/png.h"
#include "tests/support/pc_fixture.h"

namespace {

TEST(SurfaceView, ReadsAzimuthAndElevationAndRefusesTheRest) {
    render::MeshView view;
    EXPECT_EQ(render::parse_view("-120,60.5", view), "");
    EXPECT_EQ(view.azimuth_degrees, -120);
    EXPECT_EQ(view.elevation_degrees, 60.5);
    for (const char* bad : {"35", "35;25", "35,25,1", "a,b", "35,91", "35,nan", ""})
        EXPECT_NE(render::parse_view(bad, view), "") << bad;
}

TEST(SurfaceLegend, NamesTheStateAndReadsOutTheSurface) {
    numerics::ComplexState state;
    state.terms = {{1.0, 3, 2, 0}};
    state.basis = numerics::Basis::real;
    solids::Surface surface;
    surface.threshold = 1.2345e-5;
    surface.enclosed = 0.89987;
    surface.shells = 3;
    surface.mesh.indices.resize(3 * 1234);
    EXPECT_EQ(render::surface_legend(state, 0.9, surface, platform::Language::english),
              (std::vector<std::string>{"3d_z\xFD", "P = 0.9", "|Psi|\xFD = 1.234e-5 a0^-3",
                                        "enclosed 0.8999", "1234 triangles, 3 shells"}));
    state.terms = {{{0.6, 0.0}, 2, 1, 1}, {{0.0, -0.8}, 2, 1, -1}};
    state.basis = numerics::Basis::complex;
    state.nuclear_charge = 2;
    const std::vector<std::string> lines =
        render::surface_legend(state, 0.5, surface, platform::Language::german);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Terme");
    EXPECT_EQ(lines[1], "0.6000 (2, 1, 1)");
    EXPECT_EQ(lines[2], "-0.8000i (2, 1, -1)");
    EXPECT_EQ(lines[3], "Z = 2, L\x84ngen / Z");
    EXPECT_EQ(lines.back(), "1234 Dreiecke, 3 Schalen");
}

class SurfaceProgram : public testing::Test {
  protected:
    void SetUp() override {
        program_ = test_support::built_program("orbita-render");
        if (!std::filesystem::exists(program_)) GTEST_SKIP() << program_ << " is not built";
    }
    test_support::Finished render(const std::string& arguments) const {
        return test_support::run_in(directory_.path(), program_ + " surface " + arguments);
    }
    test_support::TempDirectory directory_;
    std::string program_;
};

TEST_F(SurfaceProgram, RefusesBadUsageWithOneLineAndLeavesNoFile) {
    struct Case {
        const char* arguments;
        int status;
        const char* names;
    };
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
        const test_support::Finished result = render(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << ": " << result.errors;
        EXPECT_NE(result.errors.find(c.names), std::string::npos)
            << c.arguments << ": " << result.errors;
        EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 1) << result.errors;
    }
    for (const auto& entry : std::filesystem::directory_iterator(directory_.path()))
        EXPECT_EQ(entry.path().filename(), "stderr.txt");
}

TEST_F(SurfaceProgram, DrawsAPictureOfTheSizeAskedFor) {
    const test_support::Finished result =
        render("--n 2 --l 1 --m 0 --view 20,10 --cut --size 320x240 -o s.png");
    ASSERT_EQ(result.status, 0) << result.errors;
    platform::PngPicture picture;
    std::string error;
    ASSERT_TRUE(platform::read_png(directory_.file("s.png"), picture, error, 4096)) << error;
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 240);
}

}  // namespace
