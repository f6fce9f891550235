// orbita-render value: the lines it prints are ψ of numerics::state_value at each point, from
// --at, a points file or standard input alike, a batch keeps each job's lines together, and what
// it cannot take ends with one line naming the option.
#include "render/value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "numerics/complex_psi.h"
#include "tests/support/pc_fixture.h"

namespace {

using numerics::Basis;
using numerics::ComplexTerm;

// What one shell command left behind. The status stays -1 when the command did not exit by itself,
// for instance when a signal ended it, so it cannot be taken for one of the renderer's own
// statuses.
struct Ran {
    int status = -1;
    std::string out, errors;
};

class ValueTest : public testing::Test {
  protected:
    // A skip in SetUp keeps the test's body from running, so no test goes on to call a renderer
    // that is not there.
    void SetUp() override {
        program_ = test_support::built_program("orbita-render");
        if (!std::filesystem::exists(program_)) GTEST_SKIP() << program_ << " is not built";
    }

    // A shell command line in the test's directory, $R the renderer, with what it printed.
    Ran shell(const std::string& command) const {
        // The redirections are appended to the text of the command, so they bind to its last part
        // only: in a pipeline to the renderer at its end. A command that redirects its own output
        // has to stand in parentheses, as the one with /dev/full does. Every run overwrites both
        // files.
        const std::string out = file("stdout.txt"), errors = file("stderr.txt");
        const int raw = std::system(("cd '" + directory_.path() + "' && R='" + program_ + "' && " +
                                     command + " >'" + out + "' 2>'" + errors + "'")
                                        .c_str());
        // std::system gives a wait status, not the exit code, so it has to be taken apart before
        // it can be compared with 0, 1 or 2.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test_support::read_file(out),
                test_support::read_file(errors)};
    }
    Ran value(const std::string& arguments) const { return shell("\"$R\" value " + arguments); }
    std::string file(const std::string& name) const { return directory_.file(name); }
    void write(const std::string& name, const std::string& text) const {
        test_support::write_file(file(name), text);
    }

    test_support::TempDirectory directory_;
    std::string program_;
};

// One vector for each line, split at white space. strtod yields 0 for a word that is no number, so
// this does not check the format; it gives back the exact double when the text has 17 significant
// digits.
std::vector<std::vector<double>> numbers_of(const std::string& out) {
    std::vector<std::vector<double>> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<double> numbers;
        for (std::string word; words >> word;)
            numbers.push_back(std::strtod(word.c_str(), nullptr));
        lines.push_back(numbers);
    }
    return lines;
}

struct Point {
    double x, y, z;
};

// The nucleus, on and off the axes, in every octant's sign, near and far.
const Point points[] = {{0, 0, 0},  {1, 0, 2},    {0, 1.5, -2},   {-0.7, -1.1, 0.3},
                        {0, 0, -3}, {2.5, -4, 6}, {0.2, 0.3, 0.1}};

// 17 significant digits carry a double through text and back unchanged, which lets the tests
// compare the printed coordinates with EXPECT_EQ. The equals sign keeps a negative x in the same
// word as its option. Each option starts with a blank, so the result can be appended directly to
// other options.
std::string at_options() {
    std::string options;
    for (const Point& p : points) {
        std::ostringstream word;
        word.precision(17);
        word << " --at=" << p.x << ',' << p.y << ',' << p.z;
        options += word.str();
    }
    return options;
}

TEST(ValueCoefficient, ReadsRealImaginaryAndBothParts) {
    struct Case {
        const char* text;
        std::complex<double> read;
    };
    // The hard cases are the signs inside exponents: in 1e-3-2e-3i only the second minus separates
    // the two parts, and -1E+2+3.5e1i is -100 and 35. A bare i counts as one.
    const Case cases[] = {
        {"1", {1, 0}},
        {"-0.5", {-0.5, 0}},
        {"+2", {2, 0}},
        {"0.3+0.4i", {0.3, 0.4}},
        {"2i", {0, 2}},
        {"-i", {0, -1}},
        {"i", {0, 1}},
        {"1-i", {1, -1}},
        {"1e-3-2e-3i", {1e-3, -2e-3}},
        {"-1E+2+3.5e1i", {-100, 35}},
    };
    for (const Case& c : cases) {
        const std::optional<std::complex<double>> read = render::parse_complex(c.text);
        ASSERT_TRUE(read) << c.text;
        EXPECT_EQ(*read, c.read) << c.text;
    }
    // The real part must come first, so 2i+1 is refused, and 1+2 has no imaginary part to end on.
    // 1e400 is too large for a double. nan, inf and 0x1 are forms that strtod itself would accept.
    for (const char* refused : {"", "+", "-", "1+", "1+2", "2i+1", "1+2j", "--1", "1+-2i", "1 + 2i",
                                "ii", "1e400", "nan", "inf", "1,5", "0x1"})
        EXPECT_FALSE(render::parse_complex(refused)) << refused;
}

// Each state's lines against state_value of the state as given, its coefficients normalised here
// by hand; an eigenstate's lines are state_value bit for bit.
TEST_F(ValueTest, LinesAreStateValueAtEachPointInOrder) {
    // std::norm is the squared modulus: 0.09 + 0.16 = 0.25, so the divisor for the terms 1 and
    // 0.3+0.4i is the root of 1.25.
    const std::complex<double> a{0.3, 0.4};
    const double norm = std::sqrt(1 + std::norm(a));
    struct Case {
        const char* options;
        numerics::ComplexState state;
        // Set where the coefficient is 1 and nothing has to be normalised. The other states are
        // divided by a norm, and the renderer may round that differently from the values worked
        // out here.
        bool exact;
    };
    // No options at all means the state 4, 2, 0 in the complex basis with charge 1. For 2i and -2
    // the norm is the root of 8, which leaves the root of 0.5 for each. For 3e300 and 4e300i the
    // squares would be near 1e601, far past the largest double, yet the result must be 0.6 and
    // 0.8i.
    const Case cases[] = {
        {"", {{ComplexTerm{1.0, 4, 2, 0}}, Basis::complex, 1}, true},
        {"--n 3 --l 2 --m -2 --basis real", {{ComplexTerm{1.0, 3, 2, -2}}, Basis::real, 1}, true},
        {"--n 4 --l 3 --m 2", {{ComplexTerm{1.0, 4, 3, 2}}, Basis::complex, 1}, true},
        {"--terms '1,2,1,1;0.3+0.4i,3,2,-1'",
         {{ComplexTerm{1 / norm, 2, 1, 1}, ComplexTerm{a / norm, 3, 2, -1}}, Basis::complex, 1},
         false},
        {"--terms '2i,2,1,-1;-2,2,1,1' --basis real",
         {{ComplexTerm{{0, std::sqrt(0.5)}, 2, 1, -1}, ComplexTerm{-std::sqrt(0.5), 2, 1, 1}},
          Basis::real,
          1},
         false},
        // Coefficients whose squares overflow a double, normalised all the same.
        {"--terms '3e300,2,1,1;4e300i,2,1,-1'",
         {{ComplexTerm{0.6, 2, 1, 1}, ComplexTerm{{0, 0.8}, 2, 1, -1}}, Basis::complex, 1},
         false},
        {"--n 2 --l 1 --m 1 --Z 2", {{ComplexTerm{1.0, 2, 1, 1}}, Basis::complex, 2}, true},
    };
    for (const Case& c : cases) {
        const Ran ran = value(std::string(c.options) + at_options());
        ASSERT_EQ(ran.status, 0) << c.options << ": " << ran.errors;
        const std::vector<std::vector<double>> lines = numbers_of(ran.out);
        // Lines and points are paired by index below, so a different count has to stop the test
        // here.
        ASSERT_EQ(lines.size(), std::size(points)) << c.options << "\n" << ran.out;
        const numerics::PreparedState prepared = numerics::prepare_state(c.state);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const Point& p = points[k];
            const std::vector<double>& line = lines[k];
            // The columns are x, y, z, the real part, the imaginary part and the squared modulus.
            ASSERT_EQ(line.size(), 6u) << ran.out;
            EXPECT_EQ(line[0], p.x);
            EXPECT_EQ(line[1], p.y);
            EXPECT_EQ(line[2], p.z);
            const std::complex<double> psi = numerics::state_value(prepared, p.x, p.y, p.z);
            // The tolerance is relative to the modulus of ψ, not to each part: a part that nearly
            // cancels beside a large one is not held to its own last digits. The added 1e-300
            // keeps the tolerance above zero where ψ vanishes, as at the nucleus for l > 0.
            const double scale = 1e-14 * std::abs(psi) + 1e-300;
            if (c.exact) {
                EXPECT_EQ(line[3], psi.real()) << c.options << " at " << k;
                EXPECT_EQ(line[4], psi.imag()) << c.options << " at " << k;
            } else {
                EXPECT_NEAR(line[3], psi.real(), scale) << c.options << " at " << k;
                EXPECT_NEAR(line[4], psi.imag(), scale) << c.options << " at " << k;
            }
            // The square has a tolerance even for the exact states, because it can be formed in
            // more than one order of rounding.
            EXPECT_NEAR(line[5], std::norm(psi), 1e-13 * std::norm(psi) + 1e-300);
        }
    }
    // 17 significant digits: a value of no short decimal is written with all of them.
    const Ran third = value("--n 1 --l 0 --m 0 --at 0.1,0,0");
    // The first word of the line is x. The double nearest to 0.1 needs all 17 digits to be told
    // from its neighbours, so a shorter 0.1 here would show that the precision had been cut.
    EXPECT_EQ(third.out.substr(0, third.out.find(' ')), "0.10000000000000001") << third.out;
}

// A file with comments, blank lines, tabs and CRLF ends, and standard input, give the lines of
// the same points as --at.
TEST_F(ValueTest, PointsFileAndStandardInputGiveTheLinesOfAt) {
    // This output is the reference: the two runs below must repeat it byte for byte, which also
    // requires that the coordinates survive the file's text unchanged.
    const Ran at = value("--n 3 --l 1 --m -1" + at_options());
    ASSERT_EQ(at.status, 0) << at.errors;
    std::ostringstream text;
    text.precision(17);
    text << "# x y z in a0\n\n";
    for (const Point& p : points) text << "  " << p.x << "\t" << p.y << " " << p.z << " # ok\r\n";
    // The last line has no line end, so the reader must also cope with a file that stops in the
    // middle of a comment.
    text << "   \n# the end";
    write("points.txt", text.str());
    for (const char* command : {"\"$R\" value --n 3 --l 1 --m -1 --points points.txt",
                                "cat points.txt | \"$R\" value --n 3 --l 1 --m -1 --points -"}) {
        const Ran ran = shell(command);
        EXPECT_EQ(ran.status, 0) << command << ": " << ran.errors;
        EXPECT_EQ(ran.out, at.out) << command;
    }
}

// Each line answered before the next is sent: a script can talk to it through a pipe.
TEST_F(ValueTest, StandardInputIsAnsweredLineByLine) {
    // The second point is sent only if stdout.txt already holds something half a second after the
    // first. A renderer that kept its output back until the end of its input would leave the file
    // empty, test -s would fail and one line would come out instead of two. It relies on shell()
    // sending the output to that very file in the current directory.
    const Ran ran = shell(
        "{ echo 1 0 0; sleep 0.5; test -s stdout.txt && echo 2 0 0; } | \"$R\" value --n 1 --l 0 "
        "--m 0 --points -");
    EXPECT_EQ(ran.status, 0) << ran.errors;
    EXPECT_EQ(numbers_of(ran.out).size(), 2u) << ran.out;
}

TEST_F(ValueTest, BadUsageIsOneLineNamingTheOption) {
    write("bad.txt", "1 2 3\n\n1 2\n");
    write("none.txt", "# nothing\n\n");
    write("long.txt", std::string(5000, '1') + " 0 0\n");
    std::filesystem::create_directory(file("folder"));
    // A file past the largest points file, without writing its bytes.
    write("huge.txt", "");
    std::filesystem::resize_file(file("huge.txt"), (1LL << 30) + 1);
    struct Case {
        const char* arguments;
        int status;
        const char* said;
    };
    // Status 2 covers bad options and bad contents of a points file; 1 covers a file that is
    // missing, a directory or too large. Terms are counted from 1 in the messages. The long list
    // has 17 terms, one more than allowed. Coefficients that are all 0 are refused because no norm
    // can be divided out. The terms are quoted since the shell would otherwise end the command at
    // a semicolon.
    const Case cases[] = {
        {"--n 3 --l 3 --at 1,1,1", 2, "--l 3 is outside 0 to n - 1 = 2"},
        {"--n 3 --l 1 --m 2 --at 1,1,1", 2, "--m 2 is outside -l to l = -1 to 1"},
        {"--n 51 --l 0 --at 1,1,1", 2, "--n 51 is outside 1 to 50"},
        {"--n 0 --l 0 --at 1,1,1", 2, "--n 0 is outside 1 to 50"},
        {"--terms '1,2,1,0;1,2,2,0' --at 1,1,1", 2, "--terms term 2: l 2 is outside"},
        {"--terms '0,2,1,0;0i,3,1,1' --at 1,1,1", 2, "--terms: the coefficients are all 0"},
        {"--terms '1+,2,1,0' --at 1,1,1", 2, "--terms: \"1+,2,1,0\" is not c,n,l,m"},
        {"--terms '1,2,1' --at 1,1,1", 2, "--terms"},
        {"--terms '' --at 1,1,1", 2, "--terms"},
        {"--terms '1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;"
         "1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0;1,1,0,0' --at 1,1,1",
         2, "--terms: 1 to 16 terms"},
        {"--terms 1,2,1,0 --n 2 --at 1,1,1", 2, "--terms: give either"},
        {"--Z 0 --at 1,1,1", 2, "--Z"},
        {"--Z 93 --at 1,1,1", 2, "--Z"},
        {"--basis cartesian --at 1,1,1", 2, "--basis"},
        {"", 2, "--at: no point"},
        {"--at 1,1", 2, "--at 1,1: not X,Y,Z"},
        {"--at 1,1,nan", 2, "--at 1,1,nan"},
        {"--at 1,1,1 --points bad.txt", 2, "--at: give either --at or --points"},
        {"--points bad.txt", 2, "--points bad.txt: line 3 is not x y z"},
        {"--points long.txt", 2, "--points long.txt: line 1 is too long"},
        {"--points none.txt", 2, "--points none.txt: no point"},
        {"--points missing.txt", 1, "--points missing.txt: cannot read it"},
        {"--points folder", 1, "--points folder: cannot read it"},
        {"--points huge.txt", 1, "--points huge.txt: too large"},
    };
    for (const Case& c : cases) {
        const Ran ran = value(c.arguments);
        EXPECT_EQ(ran.status, c.status) << c.arguments;
        EXPECT_NE(ran.errors.find(c.said), std::string::npos)
            << c.arguments << " said: " << ran.errors;
        EXPECT_EQ(std::count(ran.errors.begin(), ran.errors.end(), '\n'), 1)
            << c.arguments << " said: " << ran.errors;
    }
    // The lines before a bad one are written, as they came.
    EXPECT_EQ(numbers_of(value("--points bad.txt").out).size(), 1u);
    // Standard output that cannot be written is a failure.
    const Ran full = shell("(\"$R\" value --at 1,1,1 >/dev/full)");
    // Every write to /dev/full fails for lack of space. The parentheses let this redirection win
    // over the one shell() adds, while the message still reaches stderr.txt.
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.errors.find("cannot write the values"), std::string::npos) << full.errors;
}

// Value jobs side by side in a batch, each long enough to be written in several pieces alone:
// every job's lines come out together, the same as when it runs alone.
TEST_F(ValueTest, BatchKeepsEachJobsLinesTogether) {
    std::string points;
    // The remainders make points that vary in all three coordinates, starting with -8 0.25 -5. y
    // is never 0, so no point lies on the z axis.
    for (int k = 0; k < 3000; ++k)
        points += std::to_string(k % 17 - 8) + " " + std::to_string(k % 5) + ".25 " +
                  std::to_string(k % 11 - 5) + "\n";
    write("p.txt", points);
    std::vector<std::string> alone;
    std::string batch;
    // Each of the nine values of m for l = 4 is run alone first, and the same job text becomes one
    // line of the batch. The outputs kept in alone are what the batch is measured against.
    for (int m = -4; m <= 4; ++m) {
        const std::string job = "value --n 5 --l 4 --m " + std::to_string(m) + " --points p.txt";
        const Ran ran = shell("\"$R\" " + job);
        ASSERT_EQ(ran.status, 0) << ran.errors;
        alone.push_back(ran.out);
        batch += job + "\n";
    }
    // The tenth line cannot be run in a batch. It must make the whole batch end with 1 and be
    // named by its line number, while the nine jobs before it still deliver their values.
    batch += "value --points -\n";
    write("batch.txt", batch);
    const Ran ran = shell("\"$R\" batch batch.txt");
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.errors.find("line 10: --points -: a batch's jobs cannot share standard input"),
              std::string::npos)
        << ran.errors;
    std::string rest = ran.out;
    int found = 0;
    // Takes the batch's output apart from the front: each round, what is left must begin with the
    // complete output of some job, which is then cut off. The order of the jobs is left open; a
    // single line of another job in between would match nothing.
    while (!rest.empty()) {
        const auto job = std::find_if(alone.begin(), alone.end(), [&](const std::string& out) {
            return rest.compare(0, out.size(), out) == 0;
        });
        // Has to stop the test, since job is dereferenced on the next line.
        ASSERT_NE(job, alone.end()) << "lines of jobs mixed after " << found << " jobs";
        rest.erase(0, job->size());
        ++found;
    }
    // One for each m from -4 to 4; the refused tenth job adds nothing to standard output.
    EXPECT_EQ(found, 9);
}

TEST_F(ValueTest, HelpExamplesRun) {
    write("pts.txt", "0 0 1\n1 -1 0.5\n");
    // Each example asks for two points, by two --at options, by the two lines of pts.txt or by
    // printf, and so must print two lines. The doubled backslash leaves \n for printf to turn into
    // a line end.
    for (const char* example :
         {"\"$R\" value --n 3 --l 2 --m 1 --at 1,0,2 --at 0,1.5,-2",
          "\"$R\" value --terms \"1,2,1,1;0.3+0.4i,3,2,-1\" --basis real --Z 2 --points pts.txt",
          "printf '0 0 1\\n1 1 1\\n' | \"$R\" value --n 2 --l 1 --m 1 --points -"}) {
        const Ran ran = shell(example);
        EXPECT_EQ(ran.status, 0) << example << ": " << ran.errors;
        EXPECT_EQ(numbers_of(ran.out).size(), 2u) << example;
    }
    // It needs no mask file.
    std::filesystem::copy_file(program_, file("lone-render"));
    // The copy runs from the test's own directory, where no other file of the build lies beside
    // it.
    EXPECT_EQ(shell("./lone-render value --at 1,1,1").status, 0);
    const Ran help = shell("\"$R\" value --help");
    // The help is compared as UTF-8 text, so the dash and the Greek letters must match byte for
    // byte.
    EXPECT_NE(help.out.find("Condon–Shortley: ψ = R_nl·Y_lm"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("m > 0 √2·R·Θ·cos|m|φ, m < 0 √2·R·Θ·sin|m|φ"), std::string::npos);
}

}  // namespace
