// The contact sheet: every state up to n_max in order, labelled, inside the page, each square in
// its own range, and the shared legend.
#include "render/sheet.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Builds one contact sheet for n_max = 2 on a small page and sorts the scene's items by type into
// images, texts and filled boxes. The progress callback runs while the scene is built and the
// checks follow on the finished items. Images and labels are gathered in scene order, so the label
// comparison also fixes the order of the states.
TEST(Sheet, HoldsEveryStateInOrderWithItsLabelUnderIt) {
    // Shell n has n squared states, so n_max = 4 gives 1 + 4 + 9 + 16 = 30, and the sum reaches
    // 140 at n = 7.
    EXPECT_EQ(render::sheet_state_count(4), 30);
    EXPECT_EQ(render::sheet_state_count(render::largest_sheet_n), 140);

    constexpr int width = 400, height = 600, detail = 2;
    int reported = 0;
    const render::Scene scene =
        render::sheet_scene({2, numerics::Darstellung::psi_squared, std::nullopt}, width, height,
                            detail, [&reported](int done, int total) {
                                // Progress must count 1, 2, 3, 4, 5 without a gap or repeat, since
                                // reported still holds the number of the call before.
                                EXPECT_EQ(done, reported + 1);
                                EXPECT_EQ(total, 5);
                                reported = done;
                            });
    EXPECT_EQ(reported, 5);

    std::vector<const render::Image*> images;
    std::vector<std::string> labels;
    int boxes = 0;
    for (const render::SceneItem& item : scene.items) {
        if (const auto* image = std::get_if<render::Image>(&item)) images.push_back(image);
        if (const auto* text = std::get_if<render::Text>(&item)) labels.push_back(text->cp437);
        boxes += std::holds_alternative<render::FilledBox>(item);
    }
    ASSERT_EQ(images.size(), 5u);
    EXPECT_EQ(boxes, 13);
    // The first text of the scene is not a state's label, so the five labels are texts 1 to 5.
    const std::vector<std::string> state_labels(labels.begin() + 1, labels.begin() + 6);
    EXPECT_EQ(state_labels, (std::vector<std::string>{"(1, 0, 0)", "(2, 0, 0)", "(2, 1, -1)",
                                                      "(2, 1, 0)", "(2, 1, 1)"}));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const render::Image* image = images[i];
        EXPECT_GE(image->left, 0);
        EXPECT_LE(image->left + image->width, width);
        EXPECT_LE(image->top + image->height, height);
        // Detail is the number of image columns per page unit: at detail 2 an image 60 units wide
        // needs 120 columns.
        EXPECT_EQ(image->columns, detail * static_cast<int>(image->width));
        // Scaled to its own range, each state shows many classes.
        const std::set<std::uint8_t> classes(image->colours.begin(), image->colours.end());
        EXPECT_GE(classes.size(), 8u) << "state " << i + 1;
    }
}

}  // namespace
