// Picture files from host paths: a screen saved and loaded back on the screen its rows fill,
// a short file drawn as far as it goes and reported.
#include "render/picture_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/graphics_library.h"
#include "render/picture_run.h"
#include "tests/support/pc_fixture.h"

namespace {

namespace graph = platform::graph;
using graphics::BilddateiResult;

class PictureFilesTest : public testing::Test {
  protected:
    void SetUp() override { render::start_headless_pc(directory_.path()); }

    // The density picture on the adapter's screen, saved under a name DOS would not take.
    std::vector<std::uint8_t> save_picture(render::Adapter adapter) {
        render::open_program_screen(adapter);
        render::draw_picture(graphics::pc_canvas(),
                             render::menu_start_values(render::PictureKind::density));
        std::string error;
        EXPECT_TRUE(render::save_picture_file(path_, error)) << error;
        return graph::framebuffer();
    }

    test_support::TempDirectory directory_;
    const std::string path_ = directory_.file("Bild vom Montag.bld");
};

TEST_F(PictureFilesTest, LoadsBackOnTheScreenWhoseRowsTheFileFills) {
    for (render::Adapter adapter : {render::Adapter::ega, render::Adapter::vga}) {
        const std::vector<std::uint8_t> saved = save_picture(adapter);
        // The other adapter as the fallback, so that only the file decides.
        const render::Adapter other =
            adapter == render::Adapter::ega ? render::Adapter::vga : render::Adapter::ega;
        const render::LoadedPicture loaded = render::load_picture_file(path_, other);
        EXPECT_EQ(loaded.result, BilddateiResult::ok);
        EXPECT_EQ(loaded.adapter, adapter);
        EXPECT_EQ(graph::framebuffer(), saved);
    }
}

TEST_F(PictureFilesTest, ShortFileDrawsItsWholeRowsAndIsReportedAsIncomplete) {
    const std::vector<std::uint8_t> saved = save_picture(render::Adapter::ega);
    std::filesystem::resize_file(path_, std::filesystem::file_size(path_) / 2);
    const render::LoadedPicture loaded = render::load_picture_file(path_, render::Adapter::ega);
    EXPECT_EQ(loaded.result, BilddateiResult::incomplete);
    EXPECT_EQ(loaded.adapter, render::Adapter::ega);
    // The top rows are there; the scale bar in the bottom rows is not.
    const std::vector<std::uint8_t>& now = graph::framebuffer();
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 640 * 20, now.begin()));
    auto lit = [](auto from, auto to) { return std::count_if(from, to, [](int c) { return c; }); };
    EXPECT_GT(lit(saved.end() - 640 * 14, saved.end()), 0);
    EXPECT_EQ(lit(now.end() - 640 * 14, now.end()), 0);
    // Half the bytes of the run-length code hold about half the rows.
    EXPECT_GT(loaded.rows, 150);
    EXPECT_LT(loaded.rows, 200);
    EXPECT_EQ(
        render::picture_file_message(loaded, path_),
        path_ + " is incomplete: it ends after " + std::to_string(loaded.rows) + " whole rows");
}

TEST_F(PictureFilesTest, MissingFileIsNotReadable) {
    const render::LoadedPicture loaded =
        render::load_picture_file(directory_.file("nicht da.bld"), render::Adapter::vga);
    EXPECT_EQ(loaded.result, BilddateiResult::not_readable);
    EXPECT_EQ(graph::screen_height_px(), 480);
}

}  // namespace
