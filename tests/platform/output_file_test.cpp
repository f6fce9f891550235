// Output files appear whole under their name or not at all, and an old file stays until then.
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pc_fixture.h"

namespace platform {
namespace {

std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OutputFileTest, AppearsOnlyOnCommitAndReplacesTheOldFileWhole) {
    test_support::TempDirectory directory;
    const std::string target = directory.file("out.bin");
    test_support::write_file(target, "old");
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(target, error)) << error;
    ASSERT_TRUE(file.write("new bytes"));
    EXPECT_EQ(test_support::read_file(target), "old");
    EXPECT_EQ(test_support::read_file(file.content_path()), "new bytes");
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(test_support::read_file(target), "new bytes");
    EXPECT_EQ(names_in(directory.path()), std::vector<std::string>{"out.bin"});
}

TEST(OutputFileTest, DiscardedOrFailedFilesLeaveNothingAndKeepTheOld) {
    test_support::TempDirectory directory;
    const std::string target = directory.file("out.bin");
    test_support::write_file(target, "old");
    std::string error;
    {
        OutputFile dropped;
        ASSERT_TRUE(dropped.open(target, error)) << error;
        dropped.write("half");
    }
    // Past the file size limit the write fails instead of ending the process.
    OutputFile limited;
    ASSERT_TRUE(limited.open(target, error)) << error;
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small_limit = old_limit;
    small_limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    const bool written = limited.write(std::string(10000, 'x'));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_FALSE(written);
    EXPECT_FALSE(limited.commit(error));
    EXPECT_NE(error.find("cannot write " + target), std::string::npos) << error;
    EXPECT_EQ(test_support::read_file(target), "old");
    EXPECT_EQ(names_in(directory.path()), std::vector<std::string>{"out.bin"});
}

TEST(OutputFileTest, ProblemsAreNamedBeforeAnythingIsWritten) {
    test_support::TempDirectory directory;
    EXPECT_EQ(output_problem(directory.file("fine.png")), "");
    EXPECT_NE(output_problem(directory.file("nodir/x.png")).find("no directory"),
              std::string::npos);
    EXPECT_NE(output_problem(directory.path()).find("directory"), std::string::npos);
    OutputFile file;
    std::string error;
    EXPECT_FALSE(file.open(directory.file("nodir/x.png"), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform
