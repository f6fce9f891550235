// The menus' progress texts, dropped keys and empty-range message around the numerics.
#include "shell/computation.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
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
    // The row is read before Enter is pushed, while the message is still on the screen. Without
    // the key the code that waits would have nothing to go on with.
    void wait_for_input() override {
        message_rows.push_back(test_support::screen_row(12));
        platform::keyboard_push_character(platform::control::enter);
    }
    void bell() override { ++bells; }
    std::vector<std::string> message_rows;
    int bells = 0;
};

// The screen, the keyboard and the stack of saved screens are global, so each test starts from a
// fresh machine and does not see what the one before left.
class Computation : public ::testing::Test {
  protected:
    void SetUp() override { test_support::fresh_pc(); }

    // The reference is taken before the move, because the pointer is empty afterwards and the
    // platform owns the frontend from then on. Each call installs a new one with no rows and no
    // bells counted.
    AnsweringFrontend& answer_waits() {
        auto frontend = std::make_unique<AnsweringFrontend>();
        AnsweringFrontend& handle = *frontend;
        platform::set_frontend(std::move(frontend));
        return handle;
    }
};

constexpr numerics::Zustand state_1s{1.0, 1, 0, 0};

// The tables and the automatic range of ψ through the menus' hooks.
pictures::TablesAndRange compute(const std::vector<numerics::Zustand>& terms, double radius) {
    // The empty optional stands for no given range, so the range comes from scanning the function.
    // The hooks add the menus' texts, key handling and message to the computation.
    return pictures::compute_tables_and_range(numerics::zustandsliste_of(terms), radius,
                                              numerics::Darstellung::psi, std::nullopt,
                                              shell::menu_run_hooks());
}

TEST_F(Computation, ProgressTextsLeaveTheScreenAsItWas) {
    // Some text must be there first: on a blank screen, a run that merely cleared it would pass
    // too.
    platform::console_write("Menue bleibt stehen");
    const auto before = platform::text_screen.cells;
    const pictures::TablesAndRange numbers = compute({state_1s, {1.0, 50, 49, -49}}, 10000.0);
    EXPECT_EQ(numbers.tables.count, 2);
    EXPECT_EQ(platform::text_screen.cells, before);
    // An empty stack shows that every screen saved for a progress text was also taken back.
    EXPECT_TRUE(masks::screen_state.screen_stack.empty());
}

TEST_F(Computation, WertebereichIsTheWidenedScan) {
    const pictures::TablesAndRange numbers = compute({state_1s}, 10.0);
    EXPECT_EQ(numbers.range.fmin, 0.0);
    // The 1s function is largest at the nucleus, so the scan's maximum is the value at the origin,
    // widened by 2 per cent. The lower end stays at exactly 0.
    EXPECT_DOUBLE_EQ(numbers.range.fmax, 1.02 * numerics::function_value(numbers.tables, 0.0, 0.0));
}

TEST_F(Computation, KeysPressedBeforeTheScanAreDroppedAfterIt) {
    pictures::RunHooks hooks = shell::menu_run_hooks();
    // A copy of the menus' own hook, needed because the member is replaced next: calling
    // hooks.step_ends from inside the replacement would call itself without end.
    const auto end_step = hooks.step_ends;
    bool waiting_after_tables = false;
    hooks.step_ends = [&](pictures::RunStep step) {
        // One ordinary and one extended key arrive as the tables are finished, before the menus'
        // hook for that step runs. The flag then records whether that hook left them waiting; the
        // check after the whole run shows that they are gone once the scan has ended.
        if (step == pictures::RunStep::tables) {
            platform::keyboard_push_character('x');
            platform::keyboard_push_extended(platform::scan::f1);
        }
        end_step(step);
        if (step == pictures::RunStep::tables)
            waiting_after_tables = platform::keyboard_key_waiting();
    };
    pictures::compute_tables_and_range(numerics::zustandsliste_of({state_1s}), 10.0,
                                       numerics::Darstellung::psi, std::nullopt, hooks);
    EXPECT_TRUE(waiting_after_tables) << "the tables' step keeps the keys";
    EXPECT_FALSE(platform::keyboard_key_waiting());
}

TEST_F(Computation, EmptyRangeGivesZeroToOneAfterTheMessageWithTheBell) {
    // Two ways to a function that is 0 everywhere: no term at all, and one term with the
    // coefficient 0.
    const std::vector<std::vector<numerics::Zustand>> cases = {{}, {{0.0, 3, 1, 1}}};
    for (const auto& terms : cases) {
        AnsweringFrontend& frontend = answer_waits();
        // A range from 0 to 0 would have no width, so 0 to 1 takes its place once the message has
        // been answered.
        const numerics::Wertebereich range = compute(terms, 10.0).range;
        EXPECT_EQ(range.fmin, 0.0);
        EXPECT_EQ(range.fmax, 1.0);
        // Exactly one wait, and a failure stops here because the first row is read next.
        ASSERT_EQ(frontend.message_rows.size(), 1u) << "terms " << terms.size();
        // The literal is split after \x81, the u with diaeresis in code page 437, because a hex
        // escape takes every hex digit that follows and would swallow the c of cken.
        EXPECT_NE(frontend.message_rows[0].find("Alle Funktionswerte identisch!       Taste dr\x81"
                                                "cken"),
                  std::string::npos)
            << frontend.message_rows[0];
        EXPECT_EQ(frontend.bells, 1);
        EXPECT_TRUE(masks::screen_state.screen_stack.empty());
    }
}

}  // namespace
