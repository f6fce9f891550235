// The order of a picture run's steps and hooks, and what it leaves without a canvas.
#include "pictures/picture_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pictures::PictureKind;
using pictures::RunStep;

// Each run is judged by a short text trace: the hooks append a word as they are called, and the
// tests compare that trace and the returned PictureRun with what the request should give. A step
// shows as its name with + at its begin and - at its end, so nesting or a missing end would change
// the string.
struct Logged {
    std::string log;
    pictures::PictureRun run;
};

// A run whose hooks write down what happens, with no canvas to draw on.
Logged run_logged(numerics::Zustandsliste& liste, const pictures::PictureRequest& request) {
    // The hooks hold references to this local and to name, so they may be called only until this
    // function returns.
    Logged logged;
    std::string& log = logged.log;
    pictures::RunHooks hooks;
    auto name = [](RunStep step) { return step == RunStep::tables ? "tables" : "range"; };
    hooks.step_begins = [&](RunStep step) { log += std::string(name(step)) + "+ "; };
    hooks.step_ends = [&](RunStep step) { log += std::string(name(step)) + "- "; };
    hooks.all_values_identical = [&] { log += "identical "; };
    hooks.open_canvas = [&](PictureKind) -> graphics::Canvas* {
        // No space follows this word, unlike the others, so a hook called after it would run into
        // it and fail the comparison.
        log += "canvas";
        return nullptr;
    };
    logged.run =
        pictures::run_picture(liste, request, hooks, pictures::never_stop(), platform::pace());
    return logged;
}

TEST(PictureRun, StepsComeInOrderAndTheRangeIsKeptWithoutACanvas) {
    // fmax 0: the automatic range of the term, above 0.
    const struct {
        PictureKind kind;
        numerics::Zustand term;
        std::optional<numerics::Wertebereich> range;
        const char* log;
        double fmax;
    } cases[] = {
        {PictureKind::density,
         {1.0, 2, 1, 0},
         std::nullopt,
         "tables+ tables- range+ range- canvas",
         0},
        {PictureKind::surface,
         {1.0, 2, 1, 0},
         numerics::Wertebereich{-1, 2},
         "tables+ tables- canvas",
         2},
        {PictureKind::density,
         {0.0, 2, 1, 0},
         std::nullopt,
         "tables+ tables- range+ range- identical canvas",
         1},
        {PictureKind::radial_plots, {1.0, 2, 1, 0}, std::nullopt, "canvas", 1.8},
    };
    for (const auto& c : cases) {
        // A fresh list per case, since a run takes it by non-const reference and may rescale its
        // coefficients.
        numerics::Zustandsliste liste = numerics::zustandsliste_of({c.term});
        pictures::PictureRequest request;
        request.kind = c.kind;
        request.radius = 10;
        request.range = c.range;
        request.curves = 1;
        request.curve_fmax = 1.8;
        const Logged logged = run_logged(liste, request);
        EXPECT_EQ(logged.log, c.log);
        EXPECT_FALSE(logged.run.drawn);
        EXPECT_EQ(logged.run.all_values_identical, c.term.coefficient == 0.0) << c.log;
        // Here 0 is a marker rather than an expected value: the automatic maximum is only checked
        // for its sign.
        if (c.fmax == 0) {
            EXPECT_GT(logged.run.range.fmax, 0.0) << c.log;
        } else {
            EXPECT_EQ(logged.run.range.fmax, c.fmax) << c.log;
        }
    }
}

// The run changes the caller's list in place: the root of 9 + 16 is 5, so 3 and 4 become 0.6 and
// 0.8.
TEST(PictureRun, ASuperpositionIsNormalisedInTheListBeforeTheTables) {
    numerics::Zustandsliste liste = numerics::zustandsliste_of({{3.0, 2, 1, 0}, {4.0, 2, 1, 1}});
    pictures::PictureRequest request;
    request.kind = PictureKind::superposition;
    request.radius = 10;
    run_logged(liste, request);
    EXPECT_DOUBLE_EQ(liste.term(1).coefficient, 0.6);
    EXPECT_DOUBLE_EQ(liste.term(2).coefficient, 0.8);
}

}  // namespace
