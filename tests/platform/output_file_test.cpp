// Output files appear whole under their name or not at all, and an old file stays until then;
// unnamed or under a hidden name that the ending signals remove.
#include "platform/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/pc_fixture.h"

namespace platform {
namespace {

// The order of directory_iterator is unspecified, so the names are sorted before they are compared
// with a list. Hidden names are listed too, which is how a leftover temporary shows.
std::vector<std::string> names_in(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test runs with unnamed files (where the file system has them) and with hidden names.
class OutputFileTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { set_unnamed_output_files(GetParam()); }
    // Back to true whatever the parameter was, so a Named run does not change the setting for the
    // tests after it.
    void TearDown() override { set_unnamed_output_files(true); }
    test_support::TempDirectory directory_;
};

INSTANTIATE_TEST_SUITE_P(Ways, OutputFileTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

TEST_P(OutputFileTest, AppearsOnlyOnCommitAndReplacesTheOldFileWhole) {
    const std::string target = directory_.file("out.bin");
    test_support::write_file(target, "old");
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(target, error, 0640)) << error;
    ASSERT_TRUE(file.write("new bytes"));
    EXPECT_EQ(test_support::read_file(target), "old");
    EXPECT_EQ(test_support::read_file(file.content_path()), "new bytes");
    // Checked in the Unnamed run alone: with hidden names a temporary may stand beside out.bin
    // until commit.
    if (GetParam()) {
        EXPECT_EQ(names_in(directory_.path()), std::vector<std::string>{"out.bin"})
            << "an unnamed file has no name before commit";
    }
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(test_support::read_file(target), "new bytes");
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms(0640) & std::filesystem::perms::all);
    EXPECT_EQ(names_in(directory_.path()), std::vector<std::string>{"out.bin"});
}

TEST_P(OutputFileTest, DiscardedOrFailedFilesLeaveNothingAndKeepTheOld) {
    const std::string target = directory_.file("out.bin");
    test_support::write_file(target, "old");
    std::string error;
    {
        OutputFile dropped;
        ASSERT_TRUE(dropped.open(target, error)) << error;
        // No commit follows, so the end of the block destroys the file with its content half
        // written; the listing at the end of the test would show anything it left.
        dropped.write("half");
    }
    // Past the file size limit the write fails instead of ending the process.
    std::signal(SIGXFSZ, SIG_DFL);
    OutputFile limited;
    ASSERT_TRUE(limited.open(target, error)) << error;
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges.
    rlimit small_limit = old_limit;
    small_limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    // 10000 bytes against a limit of 4096: the write fails with part of the content already out.
    // The result is kept in a variable so that the old limit is back before any check can report
    // or leave the test.
    const bool written = limited.write(std::string(10000, 'x'));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_FALSE(written);
    EXPECT_EQ(limited.write_error(), EFBIG);
    // After a failed write commit has to refuse, or a cut-off file would replace the old one.
    EXPECT_FALSE(limited.commit(error));
    EXPECT_NE(error.find("cannot write " + target), std::string::npos) << error;
    EXPECT_EQ(test_support::read_file(target), "old");
    // A file that cannot take the place of a directory.
    const std::string folder = directory_.file("folder");
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(write_whole_file(folder, "x", error));
    EXPECT_NE(error.find("cannot write " + folder), std::string::npos) << error;
    // The object limited is still alive here, so its temporary must have gone with the failed
    // commit and not only with the destructor.
    EXPECT_EQ(names_in(directory_.path()), (std::vector<std::string>{"folder", "out.bin"}));
}

// A child writes half a file and is ended by a signal; nothing of the file may be left.
TEST_P(OutputFileTest, TheSignalsThatEndTheProcessLeaveNoTemporary) {
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        // The child sends one byte once its file is open and partly written. Without this wait the
        // signal could come before there was anything to remove.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        // The child leaves only through _exit or the signal. Returning from the test body would
        // carry on the test run in a second process and destroy its copy of directory_.
        if (child == 0) {
            // Handlers as a fresh process has them.
            for (int s : {SIGTERM, SIGINT, SIGHUP}) std::signal(s, SIG_DFL);
            // A relative name, and another directory by the time the signal comes.
            if (chdir(directory_.path().c_str()) != 0) _exit(1);
            OutputFile file;
            std::string error;
            if (!file.open("out.bin", error)) _exit(1);
            file.write(std::string(100000, 'x'));
            // From here the relative name out.bin would be looked up in the root directory, so a
            // cleanup that relied on the current directory would miss the temporary.
            if (chdir("/") != 0) _exit(1);
            (void)::write(ready[1], "r", 1);
            // pause returns only after a handler has run and returned. The exit code 2 then shows
            // that the signal did not end the process.
            pause();
            _exit(2);
        }
        // With the parent's copy of the writing end closed, a child that exits early gives end of
        // file: read returns 0 and the assertion fails instead of waiting forever.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        kill(child, signal_number);
        int status = 0;
        waitpid(child, &status, 0);
        // The child must die of the signal itself. A handler that cleaned up and then called exit
        // would fail here, since the parent could no longer see what ended it.
        ASSERT_TRUE(WIFSIGNALED(status)) << signal_number;
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(names_in(directory_.path()), std::vector<std::string>{}) << signal_number;
    }
}

TEST(OutputFileChecks, ProblemsAreNamedBeforeAnythingIsWritten) {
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

TEST(OutputFileChecks, OnlyTemporariesOfEndedProcessesAreStale) {
    test_support::TempDirectory directory;
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    // Collecting the child frees its process number; until then it would remain as a zombie and
    // its number would still be in use.
    waitpid(ended, nullptr, 0);
    const std::string own = std::to_string(getpid());
    const std::string gone = std::to_string(ended);
    // Each name misses the stale pattern in one point: a live process, no counter, no process
    // number, another ending, no leading dot.
    const std::vector<std::string> kept = {
        ".orbita-" + own + "-1.tmp",  ".orbita-" + gone + ".tmp",  ".orbita-x.tmp",
        ".orbita-" + gone + "-1.txt", "orbita-" + gone + "-1.tmp",
    };
    for (const std::string& name : kept) test_support::write_file(directory.file(name), "keep");
    test_support::write_file(directory.file(".orbita-" + gone + "-7.tmp"), "stale");
    // The name fits the pattern, but it is a directory and has to stay, so the count below is 1
    // and not 2.
    std::filesystem::create_directory(directory.file(".orbita-" + gone + "-8.tmp"));
    EXPECT_EQ(remove_stale_temporaries(directory.path()), 1);
    std::vector<std::string> expected = kept;
    expected.push_back(".orbita-" + gone + "-8.tmp");
    // The order depends on the two process numbers, so the list is sorted here just as names_in
    // sorts its own.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(directory.path()), expected);
}

}  // namespace
}  // namespace platform
