// The cloud's pictures: points land where the view puts them in their colours, the volume
// rendering shows the lobe nearer the viewer in front, and the legend names the state.
#include "render/cloud_figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

using render::CloudColour;
using render::CloudPicture;

// The square's image of a figure.
const render::RgbImage& square_of(const render::Scene& scene) {
    for (const render::SceneItem& item : scene.items)
        if (const auto* image = std::get_if<render::RgbImage>(&item);
            image && image->columns > 1 && image->rows > 1)
            return *image;
    static const render::RgbImage none;
    ADD_FAILURE() << "no square";
    return none;
}

// The brightest pixel's colour within the share of the square from (x0, y0) to (x1, y1).
std::uint32_t brightest_in(const render::RgbImage& image, double x0, double y0, double x1,
                           double y1) {
    std::uint32_t best = 0;
    int best_sum = -1;
    for (int y = int(y0 * image.rows); y < int(y1 * image.rows); ++y)
        for (int x = int(x0 * image.columns); x < int(x1 * image.columns); ++x) {
            const std::uint32_t c = image.pixels[std::size_t(y * image.columns + x)];
            const int sum = int(c >> 16) + int((c >> 8) & 0xFF) + int(c & 0xFF);
            if (sum > best_sum) best_sum = sum, best = c;
        }
    return best;
}

int red(std::uint32_t c) {
    return int(c >> 16);
}
int green(std::uint32_t c) {
    return int((c >> 8) & 0xFF);
}
int blue(std::uint32_t c) {
    return int(c & 0xFF);
}

render::FigureChoices picture_layout() {
    render::FigureChoices figure;
    figure.layout = render::Layout::picture;
    return figure;
}

// The square of the points' picture at 200 x 200 pixels without a legend.
render::RgbImage points_square(const solids::Cloud& cloud, const CloudPicture& picture) {
    return square_of(render::cloud_figure(cloud, render::cloud_colours(cloud, picture.colour),
                                          picture, picture_layout(), {}, 200, 200));
}

TEST(CloudFigureTest, PointsLandWhereTheViewPutsThemInTheirPhasesColours) {
    // Seen from +x (azimuth 0, elevation 0): +z up, +y to the right; from above (elevation 90) the
    // z axis in the middle, +y still to the right.
    solids::Cloud cloud;
    for (int k = 0; k < 50; ++k) {
        cloud.positions.push_back({0, 0, 5});
        cloud.phases.push_back(0);  // red
        cloud.positions.push_back({0, 0, -5});
        cloud.phases.push_back(float(std::numbers::pi));  // cyan
        cloud.positions.push_back({0, 5, 0});
        cloud.phases.push_back(float(4 * std::numbers::pi / 3));  // blue
    }
    CloudPicture picture;
    picture.radius = 10;
    picture.view = {0, 0, false};
    const render::RgbImage image = points_square(cloud, picture);
    const std::uint32_t top = brightest_in(image, 0.4, 0.2, 0.6, 0.3);
    const std::uint32_t bottom = brightest_in(image, 0.4, 0.7, 0.6, 0.8);
    const std::uint32_t right = brightest_in(image, 0.7, 0.4, 0.8, 0.6);
    EXPECT_GT(red(top), 200) << std::hex << top;
    EXPECT_LT(green(top) + blue(top), 60) << std::hex << top;
    EXPECT_GT(green(bottom) + blue(bottom), 400) << std::hex << bottom;
    EXPECT_LT(red(bottom), 30) << std::hex << bottom;
    EXPECT_GT(blue(right), 200) << std::hex << right;
    EXPECT_EQ(brightest_in(image, 0, 0, 0.3, 0.3), 0u) << "nothing elsewhere";

    // By sign from above: the two z points fall together in the middle.
    picture.view = {0, 90, false};
    picture.colour = CloudColour::sign;
    const render::RgbImage from_above = points_square(cloud, picture);
    EXPECT_NE(brightest_in(from_above, 0.45, 0.45, 0.55, 0.55), 0u);
    const std::uint32_t y_point = brightest_in(from_above, 0.7, 0.45, 0.8, 0.55);
    EXPECT_GT(blue(y_point), red(y_point) + 100)
        << "+y, its Re psi = cos(4 pi / 3) < 0: " << std::hex << y_point;
}

TEST(CloudFigureTest, CutTakesAwayThePointsOfTheOctantFacingTheViewer) {
    // Seen from (1, 1, 1): (4, 4, 4) faces the viewer, (-4, -4, 4) and (4, 4, -4) do not; all
    // three fall on the vertical through the centre.
    solids::Cloud cloud;
    cloud.positions = {{4, 4, 4}, {-4, -4, 4}, {4, 4, -4}};
    cloud.phases = {0, 0, 0};
    CloudPicture picture;
    picture.radius = 10;
    picture.view = {45, 35.26, true};
    const render::RgbImage image = points_square(cloud, picture);
    // (4, 4, 4) would lie at the centre, 6.9 a0 along the view's axis.
    EXPECT_EQ(brightest_in(image, 0.45, 0.45, 0.55, 0.55), 0u) << "the facing point is gone";
    EXPECT_NE(brightest_in(image, 0.45, 0.15, 0.55, 0.3), 0u);
    EXPECT_NE(brightest_in(image, 0.45, 0.7, 0.55, 0.85), 0u);
    picture.view.cut = false;
    EXPECT_NE(brightest_in(points_square(cloud, picture), 0.45, 0.45, 0.55, 0.55), 0u);
}

TEST(CloudFigureTest, VolumeRenderingShowsTheLobeNearerTheViewerInFront) {
    // 2p_z by sign: from the side its positive lobe above and negative one below; from above the
    // positive lobe in front of the negative, from below the negative one.
    CloudPicture picture;
    picture.state = {{numerics::ComplexTerm{1.0, 2, 1, 0}}, numerics::Basis::real, 1};
    picture.radius = 12;
    picture.colour = CloudColour::sign;
    struct Case {
        double elevation;
        double y0, y1;
        bool positive;
    };
    for (const Case c : {Case{0, 0.3, 0.45, true}, Case{0, 0.55, 0.7, false},
                         Case{90, 0.4, 0.6, true}, Case{-90, 0.4, 0.6, false}}) {
        picture.view = {30, c.elevation, false};
        const render::Scene scene = render::volume_figure(picture, picture_layout(), {}, 120, 120);
        const std::uint32_t seen = brightest_in(square_of(scene), 0.4, c.y0, 0.6, c.y1);
        if (c.positive)
            EXPECT_GT(red(seen), blue(seen) + 80) << c.elevation << " " << std::hex << seen;
        else
            EXPECT_GT(blue(seen), red(seen) + 80) << c.elevation << " " << std::hex << seen;
    }
}

TEST(CloudFigureTest, LegendNamesTheStateThePointsAndTheView) {
    CloudPicture picture;
    picture.state = {{numerics::ComplexTerm{1.0, 3, 2, 0}}, numerics::Basis::real, 1};
    picture.view = {35, 25, false};
    picture.radius = 21.5;
    const std::vector<std::string> real =
        render::cloud_legend_lines(picture, 1000, false, platform::Language::english);
    auto holds = [](const std::vector<std::string>& lines, const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(holds(real, "3d_z\xFD (real)"));
    EXPECT_TRUE(holds(real, "1000 points"));
    EXPECT_TRUE(holds(real, "view 35\xF8, 25\xF8"));
    EXPECT_TRUE(holds(real, "Radius 21.5 a0"));
    picture.state = {
        {numerics::ComplexTerm{{0.6, 0}, 2, 1, 1}, numerics::ComplexTerm{{0, -0.8}, 3, 2, -1}},
        numerics::Basis::complex,
        2};
    const std::vector<std::string> volume =
        render::cloud_legend_lines(picture, 1000, true, platform::Language::german);
    EXPECT_TRUE(holds(volume, "Volumenbild"));
    EXPECT_TRUE(holds(volume, "+0.6000 (2, 1, 1)"));
    EXPECT_TRUE(holds(volume, "-0.8000i (3, 2, -1)"));
    EXPECT_TRUE(holds(volume, "Z = 2"));
    EXPECT_FALSE(holds(volume, "1000 Punkte")) << "the volume rendering draws no points";
}

}  // namespace
