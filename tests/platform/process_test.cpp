// Ending the program: with a termination hook set, terminate and fail hand the exit code to it
// instead of ending the process, after the front-end has been shut down.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/frontend.h"
#include "platform/keyboard.h"

namespace platform {
namespace {

struct Ended {
    int exit_code = 0;
};

[[noreturn]] void throw_ended(int exit_code) {
    throw Ended{exit_code};
}

class CountingFrontend : public Frontend {
  public:
    explicit CountingFrontend(int& shutdowns) : shutdowns_(shutdowns) {}
    void shutdown() override { ++shutdowns_; }

  private:
    int& shutdowns_;
};

TEST(TerminationHookTest, TerminateAndFailHandTheirCodeToTheHookAfterTheShutdown) {
    int shutdowns = 0;
    set_frontend(std::make_unique<CountingFrontend>(shutdowns));
    set_termination_hook(throw_ended);
    for (int code : {0, 1, 3, 106}) {
        try {
            if (code == 1)
                fail(code, "a failure in a test");
            else
                terminate(code);
        } catch (const Ended& ended) {
            EXPECT_EQ(ended.exit_code, code);
        }
    }
    set_termination_hook(nullptr);
    set_frontend(nullptr);
    EXPECT_EQ(shutdowns, 4);
}

// The renderer's front-end: a key that is waiting is read, a wait for one fails the run at once.
TEST(KeylessFrontendTest, AWaitForAKeyFailsTheRunInsteadOfWaiting) {
    set_frontend(make_keyless_frontend());
    set_termination_hook(throw_ended);
    keyboard_buffer.bytes.clear();
    keyboard_push_character('a');
    EXPECT_EQ(keyboard_read_key(), 'a');
    int exit_code = 0;
    try {
        keyboard_read_key();
    } catch (const Ended& ended) {
        exit_code = ended.exit_code;
    }
    EXPECT_EQ(exit_code, 1);
    set_termination_hook(nullptr);
    set_frontend(nullptr);
}

TEST(TerminationHookDeathTest, WithoutAHookTerminateEndsTheProcessWithItsCode) {
    EXPECT_EXIT(terminate(7), ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace platform
