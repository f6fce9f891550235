// orbita-render batch: lines split as a shell splits them, every good line written while a bad one
// is named by its number, the same files as separate runs write, and the batch's own failures.
#include "render/batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/render/renderer_fixture.h"
#include "tests/support/pc_fixture.h"

namespace {

using Words = std::vector<std::string>;

// A line whose quoting or escaping is left open must give no words and some error text; the other
// lines must give exactly the words beside them.
TEST(BatchWords, SplitAsAShellWithoutExpanding) {
    struct Case {
        const char* line;
        Words words;
    };
    // Quoted and bare parts that touch make one word: x'y z'"w" gives xy zw, and the '' after the
    // blank is a word of its own, though empty. A # opens a comment only at the start of a word,
    // so a#b.png keeps it. Inside double quotes \$ loses its backslash, while \x keeps it.
    const Case cases[] = {
        {"density --n 4  --l 2\t-o 420.png", {"density", "--n", "4", "--l", "2", "-o", "420.png"}},
        {"-o 'my atlas/4 2 0.png'", {"-o", "my atlas/4 2 0.png"}},
        {"-o \"a \\\"b\\\" \\$HOME \\x\"", {"-o", "a \"b\" $HOME \\x"}},
        {"-o a\\ b.png --terms '1,2,1,0;1,2,1,1'", {"-o", "a b.png", "--terms", "1,2,1,0;1,2,1,1"}},
        {"-o x'y z'\"w\" ''", {"-o", "xy zw", ""}},
        {"density -o a.png # the first", {"density", "-o", "a.png"}},
        {"density -o a#b.png", {"density", "-o", "a#b.png"}},
        {"-o $HOME/*.png ~", {"-o", "$HOME/*.png", "~"}},
        {"  # a comment", {}},
        {"\r", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<Words> words = render::batch_words(c.line, error);
        // A blank or comment line must give an optional that holds an empty list, which is not the
        // same as a refusal. The check is fatal because the next line dereferences the result.
        ASSERT_TRUE(words) << c.line << ": " << error;
        EXPECT_EQ(*words, c.words) << c.line;
    }
    for (const char* bad : {"-o 'a.png", "-o \"a.png\\\"", "-o a.png\\"}) {
        std::string error;
        EXPECT_FALSE(render::batch_words(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

using test_support::Finished;

class BatchProgramTest : public RendererTest {
  protected:
    void write(const std::string& name, const std::string& text) const {
        test_support::write_file(file(name), text);
    }
};

// The same bytes, but for the number cairo gives each SVG surface it makes in the process.
bool same_drawing(const std::string& a, const std::string& b) {
    // Only the id attribute is taken out, from both texts. Every other byte has to match, so the
    // same comparison also serves the outputs that are not SVG.
    const std::regex surface_id("id=\"surface[0-9]+\"");
    return std::regex_replace(a, surface_id, "") == std::regex_replace(b, surface_id, "");
}

// The lines that need the stand-in PC (screens, picture files) among those that do not, each the
// same bytes as when rendered alone.
const char* const mixed_jobs[] = {
    "density --n 4 --l 2 --m 0 --size 320x240 -o d420.png",
    "screen --picture density --n 3 --l 1 --m 1 -o s311.png",
    "relief --n 3 --l 2 --m 1 --lines 40 -o r321.svg",
    "screen --picture relief --n 2 --l 1 --m 0 --adapter vga -o s210.png",
    "density --n 3 --l 2 --m -2 -o p32.bld",
    "curves --pairs '1,0;2,1' -o c.pdf",
    "density --terms '1,2,1,0;1,2,1,1' --radius 10 --size 320x240 -o sup.png",
    "screen --picture curves -o sc.png",
    "sheet --n-max 2 --size 400x560 -o sheet.png",
};

// Each job runs twice in one batch and once alone. The prefixes again- and alone- keep the three
// runs from writing over each other's files.
TEST_F(BatchProgramTest, JobsSideBySideWriteWhatEachWritesAlone) {
    std::string batch;
    for (const char* job : mixed_jobs) batch += std::string(job) + "\n";
    // Twice over, so that jobs of the stand-in PC meet while others draw.
    for (const char* job : mixed_jobs) {
        const std::string line = job;
        // The output name is the last word of each job and holds no blank, so it begins after the
        // last space: "... -o d420.png" is cut before d420.png and becomes "  ... -o
        // again-d420.png # again". The blanks in front and the comment behind must not change what
        // is drawn.
        const std::size_t name_at = line.rfind(' ') + 1;
        batch += "  " + line.substr(0, name_at) + "again-" + line.substr(name_at) + " # again\n";
    }
    write("jobs.txt", batch);
    const Finished together = render("batch jobs.txt");
    ASSERT_EQ(together.status, 0) << together.errors;
    EXPECT_EQ(together.errors, "");
    for (const char* job : mixed_jobs) {
        const std::string line = job;
        const std::size_t name_at = line.rfind(' ') + 1;
        const std::string output = line.substr(name_at);
        const std::string batched = test_support::read_file(file(output));
        ASSERT_EQ(render(line.substr(0, name_at) + "alone-" + output).status, 0) << line;
        EXPECT_FALSE(batched.empty()) << line;
        // A PDF carries the time it was made.
        if (output.ends_with(".pdf")) continue;
        const std::string alone = test_support::read_file(file("alone-" + output));
        EXPECT_TRUE(same_drawing(batched, alone)) << line;
        EXPECT_TRUE(same_drawing(test_support::read_file(file("again-" + output)), alone)) << line;
    }
}

TEST_F(BatchProgramTest, BadLinesAreNamedByNumberAndTheOthersWritten) {
    write("jobs.txt",
          "# an atlas\n"
          "density --n 2 --l 1 --m 0 --size 64x48 -o 210.png\n"
          "\n"
          "density --n 2 --l 2 --m 0 --size 64x48 -o 220.png\n"
          "density --n 3 --l 0 --m 0 --size 64x48 -o 'n 3/300.png'\n"
          "density --n 1 --size 64x48 -o \"one\n"
          "batch jobs.txt\n"
          "density --n 3 --l 1 --m 1 --size 64x48 -o \"with blank.png\"\n");
    std::filesystem::create_directory(file("n 3"));
    const Finished result = render("batch jobs.txt");
    // Failed jobs give status 1 even though three pictures were written; status 2 is for a batch
    // file that cannot be read.
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(std::filesystem::exists(file("210.png")));
    EXPECT_TRUE(std::filesystem::exists(file("n 3/300.png")));
    EXPECT_TRUE(std::filesystem::exists(file("with blank.png")));
    EXPECT_FALSE(std::filesystem::exists(file("220.png")));
    for (const char* said : {"orbita-render: line 4: --n/--l/--m: l 2 is outside",
                             "orbita-render: line 6: the quote \" at column",
                             "orbita-render: line 7: batch: a batch cannot run a batch",
                             "orbita-render: batch: 3 of 6 jobs failed (lines 4, 6, 7)\n"})
        EXPECT_NE(result.errors.find(said), std::string::npos) << said << "\n" << result.errors;
    // One line for each bad job and one for the sum, 3 + 1 = 4, so the good jobs and the skipped
    // lines must print nothing.
    EXPECT_EQ(std::count(result.errors.begin(), result.errors.end(), '\n'), 4) << result.errors;
}

TEST_F(BatchProgramTest, StandardInputIsABatchAndAnUnreadableFileStatusTwo) {
    write("jobs.txt", "curves -o c.svg\ndensity --n 2 --l 1 --size 64x48 -o d.png\n");
    const Finished piped = render("batch - < jobs.txt");
    EXPECT_EQ(piped.status, 0) << piped.errors;
    EXPECT_TRUE(std::filesystem::exists(file("c.svg")));
    EXPECT_TRUE(std::filesystem::exists(file("d.png")));

    EXPECT_EQ(render("batch /dev/null").status, 0);
    // The name . exists but is a directory, so finding the name is not enough to read it.
    // Comparing the whole text rules out a summary line after the message.
    for (const char* unreadable : {"missing.txt", "."}) {
        const Finished result = render("batch " + std::string(unreadable));
        EXPECT_EQ(result.status, 2) << unreadable;
        EXPECT_EQ(result.errors,
                  "orbita-render: " + std::string(unreadable) + ": cannot read the batch file\n");
    }
}

}  // namespace
