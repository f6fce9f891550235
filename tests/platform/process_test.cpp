// Ending the program: with a termination hook set, terminate and fail hand the exit code to it
// instead of ending the process, after the front-end has been shut down.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/frontend.h"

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

TEST(TerminationHookDeathTest, WithoutAHookTerminateEndsTheProcessWithItsCode) {
    EXPECT_EXIT(terminate(7), ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace platform
