// The progress texts, the dropped keys and the empty-range message around the numerics.
#include "shell/computation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "masks/screen.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "tests/support/mask_fixture.h"

namespace {

// Answers every wait for input with Enter and keeps what the message row showed then, and the
// bells.
class AnsweringFrontend : public platform::Frontend {
  public:
    void wait_for_input() override {
        // The row is copied before Enter is queued, while the message is still on the screen.
        message_rows.push_back(test_support::screen_row(12));
        platform::keyboard_push_character(platform::control::enter);
    }
    void bell() override { ++bells; }
    std::vector<std::string> message_rows;
    int bells = 0;
};

class Computation : public ::testing::Test {
  protected:
    // Every test starts with an empty screen stack and no waiting keys, which the checks below
    // count on.
    void SetUp() override { test_support::fresh_pc(); }

    AnsweringFrontend& answer_waits() {
        auto frontend = std::make_unique<AnsweringFrontend>();
        // The reference is taken before the pointer moves to the platform, which owns the frontend
        // from then on. It must not be used after another frontend has been installed.
        AnsweringFrontend& handle = *frontend;
        platform::set_frontend(std::move(frontend));
        return handle;
    }
};

constexpr numerics::Zustand state_1s{1.0, 1, 0, 0};

TEST_F(Computation, ProgressTextLeavesTheScreenAsItWas) {
    // Some text has to be on the screen first, or a progress text that wiped the row instead of
    // restoring it would go unnoticed.
    platform::console_write("Menue bleibt stehen");
    // A copy of the cells, so later writes to the screen do not change it.
    const auto before = platform::text_screen.cells;
    const numerics::FunctionTables tables = shell::compute_tables(
        numerics::zustandsliste_of({state_1s, {1.0, 50, 49, -49}}), 10000.0, 0);
    EXPECT_EQ(tables.count, 2);
    EXPECT_EQ(platform::text_screen.cells, before);
    // An empty stack shows that each screen saved for a progress text was also taken back; equal
    // cells alone would not show a leftover entry.
    EXPECT_TRUE(masks::screen_state.screen_stack.empty());
    shell::compute_wertebereich(tables);
    EXPECT_EQ(platform::text_screen.cells, before);
    EXPECT_TRUE(masks::screen_state.screen_stack.empty());
}

TEST_F(Computation, WertebereichIsTheWidenedScan) {
    const numerics::FunctionTables tables =
        shell::compute_tables(numerics::zustandsliste_of({state_1s}), 10.0, 0);
    const numerics::Wertebereich range = shell::compute_wertebereich(tables);
    EXPECT_EQ(range.fmin, 0.0);
    // The 1s function is largest at the origin, so the scan's maximum is the value there, widened
    // by 2 percent: a peak of 0.5 would give 0.51.
    EXPECT_DOUBLE_EQ(range.fmax, 1.02 * numerics::function_value(tables, 0.0, 0.0));
}

TEST_F(Computation, KeysPressedDuringTheScanAreDropped) {
    const numerics::FunctionTables tables =
        shell::compute_tables(numerics::zustandsliste_of({state_1s}), 10.0, 0);
    // One plain character and one extended key, since the two kinds enter the keyboard buffer by
    // different calls.
    platform::keyboard_push_character('x');
    platform::keyboard_push_extended(platform::scan::f1);
    shell::compute_wertebereich(tables);
    EXPECT_FALSE(platform::keyboard_key_waiting());
}

TEST_F(Computation, EmptyRangeGivesZeroToOneAfterTheMessageWithTheBell) {
    // Two ways to a function that is zero everywhere: no terms at all, and a single term whose
    // coefficient is 0.
    const std::vector<std::vector<numerics::Zustand>> cases = {{}, {{0.0, 3, 1, 1}}};
    for (const auto& terms : cases) {
        // A new frontend for each case starts with no rows and no bells, so the counts of one
        // below hold for each case by itself.
        AnsweringFrontend& frontend = answer_waits();
        const numerics::FunctionTables tables =
            shell::compute_tables(numerics::zustandsliste_of(terms), 10.0, 0);
        const numerics::Wertebereich range = shell::compute_wertebereich(tables);
        EXPECT_EQ(range.fmin, 0.0);
        EXPECT_EQ(range.fmax, 1.0);
        // This one stops the test on failure because the next check reads row 0.
        ASSERT_EQ(frontend.message_rows.size(), 1u) << "terms " << terms.size();
        // \x81 is the u umlaut of code page 437. The literal is split after it because a hex
        // escape takes in all hex digits that follow, and the c of "cken" is one.
        EXPECT_NE(frontend.message_rows[0].find("Alle Funktionswerte identisch!       Taste dr\x81"
                                                "cken"),
                  std::string::npos)
            << frontend.message_rows[0];
        EXPECT_EQ(frontend.bells, 1);
        EXPECT_TRUE(masks::screen_state.screen_stack.empty());
    }
}

}  // namespace
