// The density of any plane: --plane xz alone draws today's picture byte for byte, a real orbital
// vanishes on its nodal plane, the phase colour follows arg ψ, the legend names the state, plane
// and charge, and the plane's options are refused where they do nothing or make no picture.
#include "numerics/plane.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "pictures/colour_classes.h"
#include "render/choices.h"
#include "render/figure.h"
#include "render/picture_run.h"
#include "render/plane_square.h"
#include "tests/render/renderer_fixture.h"
#include "tests/support/pc_fixture.h"

namespace {

using render::PlaneShown;
using render::PlaneView;

PlaneView view_of(std::int16_t n, std::int16_t l, std::int16_t m, numerics::Basis basis,
                  const char* plane, PlaneShown shown, double radius) {
    PlaneView view;
    view.state.terms = {numerics::ComplexTerm{1.0, n, l, m}};
    view.state.basis = basis;
    view.shown = shown;
    EXPECT_EQ(numerics::parse_plane(plane, view.plane), "");
    EXPECT_EQ(numerics::plane_frame_of(view.plane, std::nullopt, radius, view.frame), "");
    return view;
}

TEST(PlaneSquare, RealPxVanishesOnTheYAxisColumnOfTheXyPlane) {
    // 41 columns put the middle one at a = 0, the y axis; x grows to the right.
    const int side = 41;
    const PlaneView view = view_of(2, 1, 1, numerics::Basis::real, "xy", PlaneShown::psi, 10);
    const numerics::Wertebereich range{-0.1, 0.1};
    const render::Image image =
        render::plane_class_square(render::plane_source(view, 10, side), range, false, side, side);
    const double zero = 0;
    std::int16_t zero_class = 0;
    pictures::value_classes(&zero, 1, range.fmin, range.fmax, &zero_class);
    for (int row = 0; row < side; ++row)
        EXPECT_EQ(image.colours[static_cast<std::size_t>(row * side + side / 2)], zero_class)
            << "row " << row;
    // Negative on the negative x axis, positive on the positive one (2 a0 out).
    const std::size_t centre = static_cast<std::size_t>(side / 2 * side + side / 2);
    EXPECT_LT(image.colours[centre - 8], zero_class);
    EXPECT_GT(image.colours[centre + 8], zero_class);
}

TEST(PlaneSquare, HueWheel) {
    const struct {
        double angle;
        std::uint32_t rgb;
    } cases[] = {{0, 0xFF0000},
                 {std::numbers::pi / 3, 0xFFFF00},
                 {2 * std::numbers::pi / 3, 0x00FF00},
                 {std::numbers::pi, 0x00FFFF},
                 {4 * std::numbers::pi / 3, 0x0000FF},
                 {5 * std::numbers::pi / 3, 0xFF00FF},
                 {-std::numbers::pi / 3, 0xFF00FF},
                 {2 * std::numbers::pi, 0xFF0000}};
    for (const auto& c : cases) EXPECT_EQ(render::hue_rgb(c.angle), c.rgb) << c.angle;
    EXPECT_EQ(render::hue_rgb(0, 0.5), 0x800000u);
    EXPECT_EQ(render::hue_rgb(1, 0), 0u);
}

TEST(PlaneSquare, PhaseColourOf211OnTheXyPlaneTurnsWithPhi) {
    // ψ_211 = -R·|Θ_11|·e^(iφ) in the Condon–Shortley phase: arg ψ = φ + π. On a 41-pixel square
    // of radius 10 the pixels 10 from the centre lie 5 a0 out on the axes.
    const int side = 41, c = side / 2;
    const PlaneView view = view_of(2, 1, 1, numerics::Basis::complex, "xy", PlaneShown::phase, 10);
    const numerics::Wertebereich range{0, 2e-3};
    const render::RgbImage image = render::plane_rgb_square(
        render::plane_source(view, 10, side), range, render::Palette::classes, false, side, side);
    auto pixel = [&](int column, int row) {
        return image.pixels[static_cast<std::size_t>(row * side + column)];
    };
    const std::complex<double> on_x = numerics::complex_psi(2, 1, 1, 5, 0, 0);
    const double brightness = std::norm(on_x) / range.fmax;
    ASSERT_GT(brightness, 0.05);
    ASSERT_LT(brightness, 1);
    const double pi = std::numbers::pi;
    // The tables' nearest entries may move the brightness by a step of 255.
    auto near = [](std::uint32_t got, std::uint32_t want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 1) return false;
        return true;
    };
    EXPECT_TRUE(near(pixel(c + 10, c), render::hue_rgb(pi, brightness)));          // +x: cyan
    EXPECT_TRUE(near(pixel(c, c - 10), render::hue_rgb(3 * pi / 2, brightness)));  // +y, up
    EXPECT_TRUE(near(pixel(c - 10, c), render::hue_rgb(0, brightness)));           // -x: red
    EXPECT_TRUE(near(pixel(c, c + 10), render::hue_rgb(pi / 2, brightness)));      // -y
    EXPECT_EQ(pixel(c + 10, c) & 0xFF0000, 0u);
    EXPECT_EQ(pixel(c - 10, c) & 0x00FFFF, 0u);
}

TEST(PlaneSquare, PsiOfAComplexStateIsItsRealPartAndSaysSo) {
    const PlaneView complex = view_of(2, 1, 1, numerics::Basis::complex, "xy", PlaneShown::psi, 10);
    const PlaneView axis = view_of(2, 1, 1, numerics::Basis::complex, "xz", PlaneShown::psi, 10);
    const auto range = [](const PlaneView& v) {
        return render::plane_range(render::plane_source(v, 10, 100), PlaneShown::psi);
    };
    EXPECT_TRUE(range(complex).complex);
    EXPECT_FALSE(range(axis).complex);
    EXPECT_EQ(render::plane_quantity_name(PlaneShown::psi, true), "Re Psi");
    EXPECT_EQ(render::plane_quantity_name(PlaneShown::psi, false), "Psi");
}

bool has_text(const render::Scene& scene, const std::string& cp437) {
    for (const render::SceneItem& item : scene.items)
        if (const auto* text = std::get_if<render::Text>(&item); text && text->cp437 == cp437)
            return true;
    return false;
}

TEST(PlaneFigure, LegendNamesTheRealOrbitalThePlaneAndTheCharge) {
    render::PictureChoices choices = render::menu_start_values(render::PictureKind::density);
    choices.radius = 10;
    choices.plane_view =
        view_of(3, 2, -2, numerics::Basis::real, "xy", PlaneShown::psi2, choices.radius);
    choices.plane_view->state.nuclear_charge = 2;
    pictures::PictureRun run;
    const render::Scene scene =
        render::figure_scene(choices, render::FigureChoices{}, 900, 600, run);
    EXPECT_TRUE(has_text(scene, "3d_xy"));
    EXPECT_TRUE(has_text(scene, "Ebene xy"));
    EXPECT_TRUE(has_text(scene, "Z = 2, L\x84ngen / Z"));
    // The energy read out with the charge: -Z²/(2n²) = -2/9 hartree.
    EXPECT_TRUE(has_text(scene, "Energie -0.2222 Eh"));
    EXPECT_GT(run.range.fmax, 0);
}

// The signed ψ of 3d_xy has a range symmetric about 0: the bar's middle label is 0, not the
// rounding left between the two ends.
TEST(PlaneFigure, ASymmetricRangeLabelsItsMiddleZero) {
    render::PictureChoices choices = render::menu_start_values(render::PictureKind::density);
    choices.radius = 10;
    choices.plane_view =
        view_of(3, 2, -2, numerics::Basis::real, "xy", PlaneShown::psi, choices.radius);
    pictures::PictureRun run;
    const render::Scene scene =
        render::figure_scene(choices, render::FigureChoices{}, 900, 600, run);
    ASSERT_NEAR(run.range.fmin, -run.range.fmax, 1e-12 * run.range.fmax);
    EXPECT_TRUE(has_text(scene, "0"));
}

// The relief's heights of real 2p_x on the xy plane (a along x, b along -y): 0 on the y axis, the
// same magnitude with the other sign across it, positive on +x, and the same on each line.
TEST(PlaneRelief, RealPxIsZeroOnTheYAxisAndAntisymmetricAcrossIt) {
    const PlaneView view = view_of(2, 1, 1, numerics::Basis::real, "xy", PlaneShown::psi, 10);
    const render::PlaneSource source = render::plane_source(view, 10, 400);
    const pictures::ReliefLineValues values = render::plane_relief_values(source, view.shown);
    const std::vector<double> xs = {-6, -2, 0, 2, 6};
    for (double b : {-7.0, 0.0, 3.0}) {
        std::vector<double> line(xs.size());
        values(xs, b, line);
        EXPECT_NEAR(line[2], 0, 1e-15) << "b " << b;
        EXPECT_GT(line[3], 1e-4) << "b " << b;
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(line[k], -line[4 - k], 1e-6 * line[4 - k]) << "b " << b << " k " << k;
        // ψ itself, within the tables' steps.
        EXPECT_NEAR(line[3],
                    std::real(numerics::complex_psi(2, 1, 1, 2, -b, 0, numerics::Basis::real)),
                    5e-3 * line[3]);
    }
}

// The relief of a plane draws its profiles with the legend of the plane's state.
TEST(PlaneRelief, FigureNamesTheQuantityTheOrbitalAndThePlane) {
    render::PictureChoices relief = render::menu_start_values(render::PictureKind::surface);
    relief.radius = 20;
    relief.plane_view = view_of(3, 2, -2, numerics::Basis::real, "xy", PlaneShown::psi, 20);
    pictures::PictureRun run;
    const render::Scene scene = render::figure_scene(relief, {}, 900, 600, run);
    for (const char* text :
         {"Darstellung: Psi", "3d_xy", "n = 3  l = 2  m = -2", "Ebene xy", "Energie -0.05556 Eh"})
        EXPECT_TRUE(has_text(scene, text)) << text;
    // 3d_xy's ψ is as much below 0 as above.
    EXPECT_NEAR(run.range.fmin, -run.range.fmax, 1e-9 * run.range.fmax);
    EXPECT_GT(std::count_if(scene.items.begin(), scene.items.end(),
                            [](const render::SceneItem& item) {
                                return std::holds_alternative<render::Polyline>(item);
                            }),
              20);
}

using test_support::Finished;

class PlaneProgramTest : public RendererTest {
  protected:
    std::string bytes(const std::string& name) const {
        std::ifstream in(directory_.file(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(PlaneProgramTest, AxisPlaneAloneIsTodaysPictureByteForByte) {
    for (const char* picture : {"density", "relief"})
        for (const char* show : {"psi", "psi2", "rpsi2", "rpsi_2"}) {
            const std::string common = std::string(picture) +
                                       " --n 3 --l 2 --m 1 --radius 20 --size 240x160 --show " +
                                       show;
            ASSERT_EQ(render(common + " -o today.png").status, 0) << picture << " " << show;
            ASSERT_EQ(render(common + " --plane xz --basis complex --Z 1 -o plane.png").status, 0)
                << picture << " " << show;
            EXPECT_EQ(bytes("today.png"), bytes("plane.png")) << picture << " " << show;
            EXPECT_GT(bytes("today.png").size(), 100u);
        }
    // A superposition of real coefficients too.
    const std::string terms = "density --terms '1,3,2,1;0.5,2,1,0' --size 240x160";
    ASSERT_EQ(render(terms + " -o today.png").status, 0);
    ASSERT_EQ(render(terms + " --plane xz -o plane.png").status, 0);
    EXPECT_EQ(bytes("today.png"), bytes("plane.png"));
}

TEST_F(PlaneProgramTest, RefusalsNameTheOption) {
    const struct {
        const char* arguments;
        const char* named;
    } cases[] = {
        {"density --plane 0,0,0", "--plane"},
        {"density --plane 0,0,1:60 --radius 50", "--plane"},
        {"density --plane xy --up 0,0,1", "--up"},
        {"density --terms '1,2,2,0' --plane xy", "--terms term 1"},
        {"density --n 2 --l 2 --m 0 --basis real", "--l 2"},
        {"density --terms '0,2,1,0;0i,3,0,0' --basis real", "--terms: the coefficients are all 0"},
        {"density --plane xy --layout screen", "--plane: the program's screen"},
        {"density --show phase --layout screen", "--show phase: the program's screen"},
        {"density --basis real -o x.bld", "--basis: the program's screen"},
        {"screen --picture density --Z 2", "--Z: the program's screen"},
        {"relief --plane xy --show phase --size 64x64", "--show phase: a relief"},
        {"relief --plane xy --layout screen", "--plane: the program's screen"},
        {"relief --terms '1,2,1,0' --basis real -o x.qua", "--basis: the program's screen"},
        {"relief --terms '1,2,1,0' --n 2 --size 64x64", "--terms: give either"},
        {"density --plane yz --z-up", "--z-up"},
        {"curves --Z 2 --size 64x64", "--Z: the curves are radial"},
    };
    for (const auto& c : cases) {
        std::string arguments = c.arguments;
        if (arguments.find(" -o ") == std::string::npos) arguments += " -o x.png";
        if (arguments.rfind("density", 0) == 0 && arguments.find(".bld") == std::string::npos)
            arguments += " --size 64x64";
        const Finished f = render(arguments);
        EXPECT_EQ(f.status, 2) << arguments;
        EXPECT_NE(f.errors.find(c.named), std::string::npos) << arguments << ": " << f.errors;
    }
}

TEST_F(PlaneProgramTest, SixteenComplexTermsAreDrawn) {
    std::string terms;
    for (int k = 0; k < 16; ++k)
        terms += std::string(k ? ";" : "") + "0.1+0.2i,4,3," + std::to_string(k % 7 - 3);
    const Finished f =
        render("density --plane xy --show phase --terms '" + terms + "' --size 120x80 -o many.png");
    EXPECT_EQ(f.status, 0) << f.errors;
    EXPECT_GT(bytes("many.png").size(), 100u);
}

}  // namespace
