// The renderer as its program tests run it: the built orbita-render (the test is skipped where it
// is not built), run by the shell in a directory of the test's own, standard error kept.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/pc_fixture.h"

class RendererTest : public testing::Test {
  protected:
    // ctest names the build directory; run by hand, the renderer is looked for beside this test
    // program, which the build puts there too.
    void SetUp() override {
        program_ = test_support::built_program("orbita-render");
        if (!std::filesystem::exists(program_)) GTEST_SKIP() << program_ << " is not built";
    }

    // Runs a shell command line in the test's directory.
    test_support::Finished run(const std::string& command) const {
        return test_support::run_in(directory_.path(), command);
    }
    // The renderer with those arguments.
    test_support::Finished render(const std::string& arguments) const {
        return run("'" + program_ + "' " + arguments);
    }
    std::string file(const std::string& name) const { return directory_.file(name); }

    test_support::TempDirectory directory_;
    std::string program_;
};
