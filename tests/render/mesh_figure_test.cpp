// The mesh's picture: a sphere's disc shaded toward the light, the z-buffer's order, the cut and
// the inside of a surface, edges without cracks, the axes the mesh hides, the same picture at any
// thread count, bad meshes and the view's text.
#include "render/mesh_figure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pictures/worker_pool.h"
#include "platform/png.h"
#include "render/scene_output.h"
#include "tests/support/pc_fixture.h"

namespace {

using solids::Mesh;

constexpr std::uint32_t blue = 0x3060E0, red = 0xD03020, green = 0x20C040;

// A sphere of latitude and longitude rings about the centre, its normals outward, in one colour.
void add_sphere(Mesh& mesh, std::array<float, 3> centre, float radius, std::uint32_t colour,
                int rings = 48) {
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    const int segments = 2 * rings;
    for (int i = 0; i <= rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const double theta = std::numbers::pi * i / rings;
            const double phi = 2 * std::numbers::pi * j / segments;
            const solids::Point3 n = {float(std::sin(theta) * std::cos(phi)),
                                      float(std::sin(theta) * std::sin(phi)),
                                      float(std::cos(theta))};
            mesh.positions.push_back(
                {centre[0] + radius * n[0], centre[1] + radius * n[1], centre[2] + radius * n[2]});
            mesh.normals.push_back(n);
            mesh.colours.push_back(colour);
        }
    auto at = [&](int i, int j) {
        return first + static_cast<std::uint32_t>(i * segments + (j % segments));
    };
    // Counter-clockwise seen from outside: down the meridian, then along the ring eastward.
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            if (i > 0)
                mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
            if (i + 1 < rings)
                mesh.indices.insert(mesh.indices.end(),
                                    {at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)});
        }
}

Mesh sphere(float radius, std::uint32_t colour) {
    Mesh mesh;
    add_sphere(mesh, {0, 0, 0}, radius, colour);
    return mesh;
}

render::FigureChoices bare(render::Background background = render::Background::black) {
    render::FigureChoices figure;
    figure.layout = render::Layout::picture;
    figure.background = background;
    return figure;
}

render::MeshView plain_view(double azimuth = 35, double elevation = 25) {
    render::MeshView view;
    view.azimuth_degrees = azimuth;
    view.elevation_degrees = elevation;
    view.axes = false;
    return view;
}

render::RgbImage image_of(const render::Scene& scene) {
    for (const render::SceneItem& item : scene.items)
        if (const auto* image = std::get_if<render::RgbImage>(&item)) return *image;
    ADD_FAILURE() << "no image in the scene";
    return {};
}

struct Rgb {
    double r = 0, g = 0, b = 0;
    double sum() const { return r + g + b; }
};

Rgb rgb_at(const render::RgbImage& image, int x, int y) {
    const std::uint32_t p = image.pixels[static_cast<std::size_t>(y * image.columns + x)];
    return {double(p >> 16 & 0xFF), double(p >> 8 & 0xFF), double(p & 0xFF)};
}

render::Scene picture(const Mesh& mesh, const render::MeshView& view, int side = 240,
                      const render::FigureChoices& figure = bare()) {
    return render::mesh_figure(mesh, view, figure, {}, side, side);
}

// The pixels whose largest channel beats the others by far: of that hue family.
int pixels_where(const render::RgbImage& image, auto&& test) {
    int count = 0;
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.columns; ++x) count += test(rgb_at(image, x, y)) ? 1 : 0;
    return count;
}

TEST(MeshPicture, SphereIsARoundDiscOfItsHueBrighterTowardTheLight) {
    for (render::Projection projection :
         {render::Projection::perspective, render::Projection::orthographic}) {
        SCOPED_TRACE(projection == render::Projection::perspective ? "perspective"
                                                                   : "orthographic");
        render::MeshView view = plain_view();
        view.projection = projection;
        const render::RgbImage image = image_of(picture(sphere(1, blue), view));
        // The disc: its area and its farthest pixel from its centre say how round it is.
        double count = 0, sum_x = 0, sum_y = 0;
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.columns; ++x)
                if (rgb_at(image, x, y).sum() > 0) ++count, sum_x += x, sum_y += y;
        ASSERT_GT(count, 1000);
        const double cx = sum_x / count, cy = sum_y / count;
        EXPECT_NEAR(cx, image.columns / 2.0 - 0.5, 1.5);
        EXPECT_NEAR(cy, image.rows / 2.0 - 0.5, 1.5);
        double farthest = 0;
        Rgb upper_left, lower_right;
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.columns; ++x) {
                const Rgb c = rgb_at(image, x, y);
                if (c.sum() == 0) continue;
                farthest = std::max(farthest, std::hypot(x - cx, y - cy));
                for (Rgb* side : {x < cx && y < cy ? &upper_left : nullptr,
                                  x > cx && y > cy ? &lower_right : nullptr})
                    if (side) *side = {side->r + c.r, side->g + c.g, side->b + c.b};
            }
        EXPECT_GT(count / (std::numbers::pi * farthest * farthest), 0.97);
        // Fitted into the square with a little margin.
        EXPECT_GT(farthest, 0.45 * image.columns);
        EXPECT_LT(farthest, 0.5 * image.columns);
        EXPECT_GT(upper_left.sum(), 2 * lower_right.sum());
        // Away from the highlight the colour is the sphere's, only darker.
        EXPECT_NEAR(lower_right.r / lower_right.b, 0x30 / double(0xE0), 0.02);
        EXPECT_NEAR(lower_right.g / lower_right.b, 0x60 / double(0xE0), 0.02);
    }
}

TEST(MeshPicture, NearSphereHidesTheFarOneWhateverTheOrderOfTheTriangles) {
    // Seen from +x: the small red sphere in front of the large blue one.
    Mesh red_first, blue_first;
    add_sphere(red_first, {2, 0, 0}, 1, red);
    add_sphere(red_first, {-2, 0, 0}, 1.6f, blue);
    add_sphere(blue_first, {-2, 0, 0}, 1.6f, blue);
    add_sphere(blue_first, {2, 0, 0}, 1, red);
    const render::MeshView view = plain_view(0, 0);
    for (const Mesh* mesh : {&red_first, &blue_first}) {
        const render::RgbImage image = image_of(picture(*mesh, view));
        const int middle = image.columns / 2;
        const Rgb centre = rgb_at(image, middle, middle);
        EXPECT_GT(centre.r, 2 * centre.b) << "the near sphere in the middle";
        const int reds = pixels_where(image, [](Rgb c) { return c.r > 2 * c.b && c.r > 20; });
        const int blues = pixels_where(image, [](Rgb c) { return c.b > 2 * c.r && c.b > 20; });
        EXPECT_GT(reds, 0);
        EXPECT_GT(blues, 0) << "the far sphere's rim around it";
    }
    EXPECT_EQ(image_of(picture(red_first, view)).pixels,
              image_of(picture(blue_first, view)).pixels);
}

Mesh nested_spheres() {
    Mesh mesh;
    add_sphere(mesh, {0, 0, 0}, 2, red);
    add_sphere(mesh, {0, 0, 0}, 1, green);
    return mesh;
}

TEST(MeshPicture, CutShowsTheInnerShell) {
    const auto greens = [](Rgb c) { return c.g > 2 * c.r && c.g > 20; };
    render::MeshView view = plain_view();
    EXPECT_EQ(pixels_where(image_of(picture(nested_spheres(), view)), greens), 0);
    view.cut = true;
    const render::RgbImage image = image_of(picture(nested_spheres(), view));
    EXPECT_GT(pixels_where(image, greens), 1000);
    // The octant is gone where it faces the eye: the nucleus, at the square's middle, is seen.
    const int middle = image.columns / 2;
    EXPECT_TRUE(greens(rgb_at(image, middle, middle)));
}

// A square of side 2 at x = 0 facing +x, of 30 x 30 cells cut along a diagonal. In a picture of
// 250 pixels a cell is 32 samples wide, so that every diagonal runs through sample centres.
constexpr int square_side_px = 250;
Mesh facing_square(bool from_behind) {
    Mesh mesh;
    constexpr int cells = 30;
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j) {
            mesh.positions.push_back({0, -1 + 2.0f * j / cells, -1 + 2.0f * i / cells});
            mesh.normals.push_back({from_behind ? -1.0f : 1.0f, 0, 0});
            mesh.colours.push_back(blue);
        }
    auto at = [](int i, int j) { return static_cast<std::uint32_t>(i * (cells + 1) + j); };
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            // Counter-clockwise seen from +x, where y runs right and z up; reversed for a square
            // whose outside faces -x.
            std::array<std::uint32_t, 6> two = {at(i, j), at(i, j + 1),     at(i + 1, j + 1),
                                                at(i, j), at(i + 1, j + 1), at(i + 1, j)};
            if (from_behind) std::swap(two[1], two[2]), std::swap(two[4], two[5]);
            mesh.indices.insert(mesh.indices.end(), two.begin(), two.end());
        }
    return mesh;
}

TEST(MeshPicture, SurfaceOfManyTrianglesHasNoCracksAndItsInsideIsDarker) {
    render::MeshView view = plain_view(0, 0);
    view.projection = render::Projection::orthographic;
    const render::RgbImage outside = image_of(picture(facing_square(false), view, square_side_px));
    const render::RgbImage inside = image_of(picture(facing_square(true), view, square_side_px));
    // Flat and lit alike everywhere: one colour over the whole square but its rim, no sample
    // left out where two triangles meet.
    const int side = outside.columns;
    const Rgb reference = rgb_at(outside, side / 2, side / 2);
    const Rgb inner = rgb_at(inside, side / 2, side / 2);
    int odd = 0;
    for (int y = side / 10; y < side - side / 10; ++y)
        for (int x = side / 10; x < side - side / 10; ++x) {
            const Rgb c = rgb_at(outside, x, y);
            const Rgb d = rgb_at(inside, x, y);
            odd += std::fabs(c.sum() - reference.sum()) > 1 || std::fabs(d.sum() - inner.sum()) > 1;
        }
    EXPECT_EQ(odd, 0);
    EXPECT_GT(reference.b, 100);
    // The inside of a surface, seen through a cut, reads as inside: darker, the same hue.
    EXPECT_LT(inner.sum(), 0.6 * reference.sum());
    EXPECT_GT(inner.sum(), 0.3 * reference.sum());
    EXPECT_NEAR(inner.r / inner.b, reference.r / reference.b, 0.05);
}

// The axes' lines of the scene, and how long they are in all.
double axes_length(const render::Scene& scene, int& lines) {
    double length = 0;
    lines = 0;
    for (const render::SceneItem& item : scene.items)
        if (const auto* line = std::get_if<render::Polyline>(&item)) {
            ++lines;
            for (std::size_t k = 1; k < line->points.size(); ++k)
                length += std::hypot(line->points[k].x - line->points[k - 1].x,
                                     line->points[k].y - line->points[k - 1].y);
        }
    return length;
}

bool has_text(const render::Scene& scene, const std::string& text) {
    return std::any_of(scene.items.begin(), scene.items.end(), [&](const render::SceneItem& item) {
        const auto* t = std::get_if<render::Text>(&item);
        return t && t->cp437 == text;
    });
}

TEST(MeshPicture, AxesThroughTheNucleusAreHiddenWhereTheMeshIsInFront) {
    render::MeshView view;
    int whole_lines = 0, hidden_lines = 0;
    const render::Scene empty = picture(Mesh{}, view, 300);
    const double whole = axes_length(empty, whole_lines);
    // Nothing in front: each axis one line, with its label; the length fits a mesh of radius 1.
    EXPECT_EQ(whole_lines, 3);
    for (const char* label : {"x", "y", "z",
                              "x, y, z \xF1"
                              "1.5 a0"})
        EXPECT_TRUE(has_text(empty, label)) << label;
    // A sphere of radius 1 hides the axes inside it, and the parts behind it.
    const render::Scene hidden = picture(sphere(1, blue), view, 300);
    const double shown = axes_length(hidden, hidden_lines);
    EXPECT_GE(hidden_lines, 5);
    EXPECT_LT(shown, 0.7 * whole);
    EXPECT_GT(shown, 0.1 * whole);
    // With the octant toward the eye cut away, the axes' positive halves lie in sight.
    view.cut = true;
    int cut_lines = 0;
    EXPECT_GT(axes_length(picture(sphere(1, blue), view, 300), cut_lines), shown);
}

TEST(MeshPicture, IsTheSameAtAnyThreadCount) {
    render::MeshView view;
    view.cut = true;
    Mesh mesh = nested_spheres();
    add_sphere(mesh, {0, 0, 2.5f}, 0.8f, blue, 200);  // more triangles than a chunk of the set-up
    const render::Scene many = picture(mesh, view, 500);
    for (unsigned threads : {1u, 3u}) {
        pictures::PictureThreadLimit limit(threads);
        EXPECT_EQ(picture(mesh, view, 500), many) << threads << " threads";
    }
}

TEST(MeshPicture, BadMeshesGiveTheLegendAndWhatCanBeDrawn) {
    Mesh out_of_range = sphere(1, blue);
    out_of_range.indices.insert(out_of_range.indices.end(), {0, 1, 99999999});
    out_of_range.indices.push_back(3);  // not a whole triangle
    Mesh not_finite = sphere(1, blue);
    not_finite.positions[500][0] = std::numeric_limits<float>::quiet_NaN();
    Mesh bare_mesh = sphere(1, blue);  // no normals, no colours
    bare_mesh.normals.clear();
    bare_mesh.colours.clear();
    const struct {
        const char* name;
        Mesh mesh;
        bool drawn;
    } cases[] = {
        {"empty", Mesh{}, false},
        {"indices past the vertices", out_of_range, true},
        {"a vertex not finite", not_finite, true},
        {"without normals and colours", bare_mesh, true},
    };
    render::FigureChoices figure;
    const std::vector<std::string> legend = {"Wasserstoffwellenfunktion", "P = 90.00 %"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const render::Scene scene =
            render::mesh_figure(c.mesh, render::MeshView{}, figure, legend, 640, 400);
        for (const std::string& line : legend) EXPECT_TRUE(has_text(scene, line)) << line;
        const render::RgbImage image = image_of(scene);
        // The square fills the height, the legend beside it.
        EXPECT_EQ(image.rows, 400);
        const int drawn = pixels_where(image, [](Rgb p) { return p.sum() > 0; });
        EXPECT_EQ(drawn > 0, c.drawn);
    }
}

TEST(MeshPicture, LegendLiesBesideOrBelowWhereTheSquareIsLarger) {
    const std::vector<std::string> legend = {"3d_z\xFD", "n = 3  l = 2  m = 0", "P = 90.00 %"};
    const struct {
        int width, height;
        bool below;
    } cases[] = {{1280, 800, false}, {800, 800, true}, {600, 1000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const render::Scene scene =
            render::mesh_figure(sphere(1, blue), render::MeshView{}, render::FigureChoices{},
                                legend, c.width, c.height);
        const render::RgbImage image = image_of(scene);
        int lines = 0;
        for (const render::SceneItem& item : scene.items) {
            const auto* text = std::get_if<render::Text>(&item);
            if (!text || std::find(legend.begin(), legend.end(), text->cp437) == legend.end())
                continue;
            ++lines;
            EXPECT_LE(text->left + render::text_width(text->cp437, text->cell_height), c.width);
            EXPECT_LE(text->top + text->cell_height, c.height);
            if (c.below)
                EXPECT_GE(text->top, image.top + image.height) << text->cp437;
            else
                EXPECT_GE(text->left, image.left + image.width) << text->cp437;
        }
        EXPECT_EQ(lines, 3);
        EXPECT_GE(image.width, std::min(c.width, c.height) * 0.6);
    }
}

TEST(MeshPicture, TransparentBackgroundKeepsTheDiscOpaqueInThePng) {
    test_support::TempDirectory directory;
    const render::Scene scene =
        picture(sphere(1, blue), plain_view(), 200, bare(render::Background::transparent));
    std::string error;
    const std::string path = directory.file("sphere.png");
    ASSERT_TRUE(render::write_scene(scene, path, render::OutputFormat::png, 200, 200, {}, error))
        << error;
    platform::PngPicture png;
    ASSERT_TRUE(platform::read_png(path, png, error, 4096)) << error;
    ASSERT_EQ(png.alpha.size(), 200u * 200u);
    EXPECT_EQ(png.alpha[0], 0);
    EXPECT_EQ(png.alpha[100 * 200 + 100], 255);
    const std::uint32_t middle = png.pixels[100 * 200 + 100];
    EXPECT_GT(middle & 0xFF, 2 * (middle >> 16 & 0xFF)) << "blue, not darkened by the alpha";
}

TEST(MeshView, TextNamesAzimuthAndElevation) {
    const struct {
        const char* text;
        bool valid;
        double azimuth, elevation;
    } cases[] = {
        {"35,25", true, 35, 25},     {"-120.5,-90", true, -120.5, -90},
        {" 10 , 20 ", true, 10, 20}, {"10", false, 0, 0},
        {"10,95", false, 0, 0},      {"10,20,30", false, 0, 0},
        {"a,b", false, 0, 0},        {"nan,0", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        const std::optional<render::MeshView> view = render::mesh_view_of_text(c.text);
        ASSERT_EQ(view.has_value(), c.valid) << '"' << c.text << '"';
        if (!view) continue;
        EXPECT_EQ(view->azimuth_degrees, c.azimuth) << c.text;
        EXPECT_EQ(view->elevation_degrees, c.elevation) << c.text;
    }
}

}  // namespace
