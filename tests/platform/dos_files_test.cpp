// The DOS file system over temporary host directories: drive maps, searches, short aliases,
// paths that stay inside their drive, and writes that fail without harming the old file.
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/support/pc_fixture.h"

namespace platform::dos {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of DosError itself; moved into the unnamed namespace below it would no longer be found. With it,
// a failed comparison prints both the number and the name of the error.
void PrintTo(DosError error, std::ostream* out) {
    *out << static_cast<int>(error) << " (" << dos_error_name(error) << ")";
}

namespace {

namespace fs = std::filesystem;

// Gives each test two mapped drives, C: and D:, and a third host directory that no drive maps.
// Tests lay out files on the host side with put and std::filesystem, act through the DOS calls,
// then look again at the host side with contents and host_names. The drive map and the current
// directories live behind free functions, not in the fixture, so tests in one process share them
// and SetUp has to set them anew.
class DosFilesTest : public ::testing::Test {
  protected:
    // Many tests use names without a drive letter straight away, so they count on
    // configure_dos_files making C: current, in its root, whatever the test before left behind.
    void SetUp() override {
        // A directory of its own, so that runs side by side (two builds, two checkouts) never meet.
        base_ = temporary_.path();
        c_ = base_ / "c";
        d_ = base_ / "d";
        outside_ = base_ / "outside";
        fs::create_directories(c_);
        fs::create_directories(d_);
        fs::create_directories(outside_);
        put(outside_ / "secret.txt", "secret");
        // The index is the letter's distance from 'A', so C: is 2 and D: is 3. The other entries
        // stay empty, which is how the tests get drives without a disk, such as A: and B:.
        DriveMap map{};
        map['C' - 'A'] = c_.string();
        map['D' - 'A'] = d_.string();
        configure_dos_files(map);
    }
    // The map is emptied first, so that no drive still points at a directory that is being
    // removed.
    void TearDown() override {
        configure_dos_files(DriveMap{});
        fs::remove_all(base_);
    }

    // Replaces the whole file. Binary mode keeps the bytes as given, and the stream closes on
    // return, so the file is complete before a DOS call looks at it. The parent directory must
    // exist already, as ofstream creates none.
    static void put(const fs::path& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // Reads past the DOS layer, straight from the host. A missing file gives an empty string, so
    // comparing with text that is not empty also proves that the file is there.
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The iterator's order is unspecified, hence the sort. It compares bytes: a leading dot comes
    // before letters, and upper case before lower, so "NEU.BLD" stands before "alt.bld". Dot files
    // are included, so a temporary file left by a writer shows up in the comparison.
    static std::vector<std::string> host_names(const fs::path& directory) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every name a search returns, in its order; the error of find_first when it finds nothing.
    static std::vector<std::string> listing(const std::string& pattern, std::uint8_t attributes,
                                            DosError* first_error = nullptr) {
        std::vector<std::string> names;
        SearchRec search;
        DosError error = find_first(pattern, attributes, search);
        if (first_error) *first_error = error;
        // The loop stops at whatever error ends the search and does not report it; only the result
        // of find_first reaches the caller, through first_error.
        while (error == DosError::none) {
            names.push_back(search.name);
            error = find_next(search);
        }
        return names;
    }
    static std::string read(const std::string& path) {
        std::string bytes;
        bool too_long = false;
        DosError error = read_file(path, 1 << 20, bytes, too_long);
        return error == DosError::none ? bytes : "<" + std::string(dos_error_name(error)) + ">";
    }

    test_support::TempDirectory temporary_;
    fs::path base_;
    fs::path c_;
    fs::path d_;
    // Lies beside c_ and d_ under base_, one ".." and a name away from a drive's root on the host.
    // That makes it the target for paths and links that try to leave a drive.
    fs::path outside_;
};

TEST_F(DosFilesTest, DriveMapAcceptsLettersAToGAndNamesTheBadEntry) {
    fs::path start = base_ / "start";
    fs::create_directories(start / "rel");
    struct Case {
        std::string text;
        std::string error_part;  // empty: accepted
    };
    // Accepted are an empty text, empty entries between commas and a lower-case letter. The
    // refused ones fail at the letter, at a missing "=", at the directory, or because "D" and "d"
    // name the same drive.
    const std::vector<Case> cases = {
        {"", ""},
        {"d=" + d_.string() + ",,A=" + outside_.string() + ",", ""},
        {"C=" + c_.string(), ""},
        {"H=" + d_.string(), "\"H=" + d_.string() + "\": the drive letter must be one of A to G"},
        {"D" + d_.string(), "expected a drive letter"},
        {"DD=" + d_.string(), "expected a drive letter"},
        {"D=", "\"D=\": no directory given"},
        {"D=" + (base_ / "missing").string(), "not a directory"},
        {"D=" + (outside_ / "secret.txt").string(), "not a directory"},
        {"D=" + d_.string() + ",d=" + c_.string(), "drive D: is mapped twice"},
    };
    // A refused text must give a message that names the environment variable as well as the case's
    // own part, so the user learns both where the value came from and what is wrong with it.
    for (const Case& test : cases) {
        DriveMap map{};
        std::string error;
        bool ok = parse_drive_map(test.text, start.string(), map, error);
        if (test.error_part.empty()) {
            EXPECT_TRUE(ok) << test.text << ": " << error;
        } else {
            EXPECT_FALSE(ok) << test.text;
            EXPECT_NE(error.find("ORBITA_DRIVES"), std::string::npos) << error;
            EXPECT_NE(error.find(test.error_part), std::string::npos)
                << test.text << " gave: " << error;
        }
    }

    // The loop above looks only at success and message; this parse looks at the resulting map. One
    // text covers a relative directory, an absolute one, the default for C: and a letter that
    // stays empty.
    DriveMap map{};
    std::string error;
    ASSERT_TRUE(parse_drive_map("D=rel,A=" + outside_.string(), start.string(), map, error))
        << error;
    EXPECT_EQ(map['A' - 'A'], outside_.string());
    EXPECT_EQ(map['C' - 'A'], start.string()) << "C: defaults to the start directory";
    EXPECT_EQ(fs::path(map['D' - 'A']), start / "rel") << "relative to the start directory";
    EXPECT_TRUE(map['B' - 'A'].empty());
}

TEST_F(DosFilesTest, InitMakesTheStartDirectoryDriveCAndStartsInItsRoot) {
    put(c_ / "here.txt", "here");
    put(d_ / "there.txt", "there");
    // Temporaries of an earlier run that was killed go from the drives' directories, and only
    // there; those of a running process stay.
    const pid_t ended = fork();
    // _exit skips the exit handlers and the flushing of buffers that the child copied from the
    // test program; a plain exit could print the parent's pending output a second time.
    if (ended == 0) _exit(0);
    // Until it is waited for, an ended child remains as a zombie and its process id still exists.
    // Only after this call does the id belong to no process, which the stale name below depends
    // on.
    waitpid(ended, nullptr, 0);
    // The two names differ only in the process id, so nothing but the state of that process can
    // decide which file goes and which stays.
    const std::string stale = ".orbita-" + std::to_string(ended) + "-3.tmp";
    const std::string running = ".orbita-" + std::to_string(getpid()) + "-3.tmp";
    fs::create_directories(c_ / "SUB");
    // Four places for the same stale name: the roots of both drives, where it must vanish, and a
    // subdirectory and an unmapped directory, where it must stay.
    for (const fs::path& folder : {c_, d_, c_ / "SUB", outside_}) put(folder / stale, "stale");
    put(c_ / running, "running");
    // init_dos_files takes no directory or map, so the test passes them through the working
    // directory and the environment. Both belong to the whole process and are put back before the
    // first ASSERT, which could leave the test early.
    fs::path old_cwd = fs::current_path();
    const char* old_drives = std::getenv("ORBITA_DRIVES");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    std::optional<std::string> saved =
        old_drives ? std::optional<std::string>(old_drives) : std::nullopt;
    fs::current_path(c_);
    setenv("ORBITA_DRIVES", ("D=" + d_.string()).c_str(), 1);
    std::string error;
    bool ok = init_dos_files(error);
    fs::current_path(old_cwd);
    if (saved)
        setenv("ORBITA_DRIVES", saved->c_str(), 1);
    else
        unsetenv("ORBITA_DRIVES");

    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(current_drive(), 'C');
    std::string directory;
    EXPECT_EQ(get_dir(0, directory), DosError::none);
    EXPECT_EQ(directory, "C:\\");
    EXPECT_EQ(read("HERE.TXT"), "here");
    EXPECT_EQ(read("D:\\THERE.TXT"), "there");
    EXPECT_EQ(get_dir('E', directory), DosError::drive_not_ready);
    // The running process's temporary file is still there and the stale one is gone. In byte order
    // the dot comes first, then "SUB", then the lower-case name.
    EXPECT_EQ(host_names(c_), (std::vector<std::string>{running, "SUB", "here.txt"}));
    EXPECT_EQ(host_names(d_), std::vector<std::string>{"there.txt"});
    EXPECT_TRUE(fs::exists(c_ / "SUB" / stale));
    EXPECT_TRUE(fs::exists(outside_ / stale));
}

TEST_F(DosFilesTest, PatternsAndAttributesSelectAsDosDoes) {
    for (const char* name :
         {"BILD1.BLD", "BILD2.bld", "bild10.bld", "README", "NOTES.TXT", "A.QUA", ".hidden"})
        put(c_ / name, name);
    fs::create_directories(c_ / "BILDER");
    struct Case {
        std::string pattern;
        std::uint8_t attributes;
        std::vector<std::string> names;
    };
    // The directory attribute adds directories to the ordinary files, it does not select them
    // alone. Names come back in text order, so BILD10 stands before BILD2. "BILD?" matches BILD1
    // but not BILD10, which has one character too many, and "*" without a dot finds only names
    // that have no extension.
    const std::vector<Case> cases = {
        {"*.BLD", 0, {"BILD1.BLD", "BILD10.BLD", "BILD2.BLD"}},
        {"c:\\*.bld", attribute_directory, {"BILD1.BLD", "BILD10.BLD", "BILD2.BLD"}},
        {"*", 0, {"README"}},
        {"*.", attribute_directory, {"BILDER", "README"}},
        {"*.*", 0, {"A.QUA", "BILD1.BLD", "BILD10.BLD", "BILD2.BLD", "NOTES.TXT", "README"}},
        {"*.*",
         attribute_directory,
         {"A.QUA", "BILD1.BLD", "BILD10.BLD", "BILD2.BLD", "BILDER", "NOTES.TXT", "README"}},
        {"*.*",
         attribute_any,
         {"A.QUA", "BILD1.BLD", "BILD10.BLD", "BILD2.BLD", "BILDER", "HIDDEN~1", "NOTES.TXT",
          "README"}},
        {"BILD?.BLD", 0, {"BILD1.BLD", "BILD2.BLD"}},
        {"B*X.B*", 0, {"BILD1.BLD", "BILD10.BLD", "BILD2.BLD"}},  // what follows "*" is ignored
        {"?.QUA", 0, {"A.QUA"}},
        {"bild1.bld", 0, {"BILD1.BLD"}},
        {".bld", 0, {}},
        {"BILDNAME1.BLD", 0, {}},  // too long for 8.3: no truncation to BILDNAME.BLD
        {"A.B.C", 0, {}},
        {"", 0, {}},
        {"*.*", attribute_volume_label, {}},
    };
    for (const Case& test : cases) {
        DosError error = DosError::none;
        std::vector<std::string> names = listing(test.pattern, test.attributes, &error);
        EXPECT_EQ(names, test.names)
            << "pattern \"" << test.pattern << "\" attributes " << int(test.attributes);
        EXPECT_EQ(error, test.names.empty() ? DosError::file_not_found : DosError::none)
            << test.pattern;
    }
    // A missing directory is a different error from a directory where nothing matches:
    // path_not_found here, file_not_found in the cases above.
    DosError error = DosError::none;
    EXPECT_TRUE(listing("NOPE\\*.*", attribute_any, &error).empty());
    EXPECT_EQ(error, DosError::path_not_found);
}

TEST_F(DosFilesTest, SubdirectoryListsDotAndDotDotFirstRootListsNeither) {
    fs::create_directories(c_ / "bilder" / "sub");
    put(c_ / "bilder" / "x.bld", "x");
    put(c_ / "bilder" / "a.bld", "a");
    // The dot entries count as directories: they appear when the attributes ask for directories
    // and the pattern fits them, so neither attributes 0 nor "*.BLD" brings them up.
    EXPECT_EQ(listing("C:\\BILDER\\*.*", attribute_any),
              (std::vector<std::string>{".", "..", "A.BLD", "SUB", "X.BLD"}));
    EXPECT_EQ(listing("C:\\BILDER\\*.*", 0), (std::vector<std::string>{"A.BLD", "X.BLD"}));
    EXPECT_EQ(listing("BILDER\\*.BLD", attribute_directory),
              (std::vector<std::string>{"A.BLD", "X.BLD"}));
    EXPECT_EQ(listing("*.*", attribute_any), (std::vector<std::string>{"BILDER"}));

    // listing keeps only the names, so this search is stepped by hand to see the attributes of
    // both dot entries as well.
    SearchRec search;
    ASSERT_EQ(find_first("BILDER\\*.*", attribute_directory, search), DosError::none);
    EXPECT_EQ(search.name, ".");
    EXPECT_EQ(search.attributes, attribute_directory);
    ASSERT_EQ(find_next(search), DosError::none);
    EXPECT_EQ(search.name, "..");
    EXPECT_EQ(search.attributes, attribute_directory);
    // The ".." entry can be entered like any other directory.
    ASSERT_EQ(change_dir("C:\\BILDER\\.."), DosError::none);
    std::string directory;
    get_dir('C', directory);
    EXPECT_EQ(directory, "C:\\");
}

TEST_F(DosFilesTest, HostNamesThatDoNotFitGetStableAliasesThatOpen) {
    // Chosen to collide: "langername" and "langernamen" share their first six letters, and
    // "lower.bld" and "LOWER.BLD" are equal in upper case. The others hold a blank, a second dot,
    // a long extension or letters outside ASCII.
    const std::vector<std::string> hosts = {
        "langername.bld", "langernamen.bld", "Bild 1.bld",      "a.b.c",           "x.html",
        "lower.bld",      "LOWER.BLD",       "B\u00FCcher.bld", "\u65E5\u672C.txt"};
    for (const std::string& host : hosts) put(c_ / host, host);
    // Sorted by DOS name, because the first column also serves as the expected listing. Six
    // letters plus "~1" fill the eight places, so "langername" becomes LANGER~1; blanks and inner
    // dots drop out, and "html" is cut to HTM. The literal is split after \x9A because the C that
    // follows is a hex digit and would be read as part of the escape.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"AB~1.C", "a.b.c"},
        {"BILD1~1.BLD", "Bild 1.bld"},
        {"B\x9A"
         "CHER.BLD",
         "B\u00FCcher.bld"},  // ü is upper-cased to Ü in code page 437
        {"LANGER~1.BLD", "langername.bld"},
        {"LANGER~2.BLD", "langernamen.bld"},
        {"LOWER.BLD", "LOWER.BLD"},
        {"LOWER~1.BLD", "lower.bld"},  // its own name is taken by LOWER.BLD
        {"X~1.HTM", "x.html"},
        {"__~1.TXT", "\u65E5\u672C.txt"},  // characters code page 437 lacks
    };
    std::vector<std::string> names;
    for (const auto& [dos, host] : expected) names.push_back(dos);
    EXPECT_EQ(listing("*.*", attribute_any), names);
    for (const auto& [dos, host] : expected) {
        EXPECT_EQ(read(dos), host) << dos;
        EXPECT_TRUE(file_exists(dos)) << dos;
    }
    EXPECT_EQ(read("c:langer~2.Bld"), "langernamen.bld") << "lookup ignores case";
    EXPECT_EQ(read("b\x81"
                   "cher.bld"),
              "B\u00FCcher.bld")
        << "lower-case ü finds Ü";
    EXPECT_EQ(read("langername.bld"), "<file not found>")
        << "only the alias names a long host name";
    EXPECT_EQ(listing("LANGER~2.*", 0), (std::vector<std::string>{"LANGER~2.BLD"}));

    // A host name that fits takes its name before any alias does.
    put(c_ / "LANGER~1.BLD", "literal");
    // The new file fits 8.3 and takes LANGER~1 for itself, so "langername.bld" moves on to
    // LANGER~2, the alias that "langernamen.bld" had before. An alias therefore holds only as long
    // as no new host name claims it.
    EXPECT_EQ(read("LANGER~1.BLD"), "literal");
    EXPECT_EQ(read("LANGER~2.BLD"), "langername.bld");
}

TEST_F(DosFilesTest, NoPathLeavesItsDrive) {
    fs::create_directories(c_ / "BILDER");
    put(c_ / "BILD1.BLD", "inside");
    // Three links lead out of the drive: to a directory, to a file, and by a relative ".." to the
    // parent of the root. The other two stay inside, one with an absolute target and one with a
    // relative target, so a link is judged by where it ends and not by how it is written.
    fs::create_symlink(outside_, c_ / "OUT");
    fs::create_symlink(outside_ / "secret.txt", c_ / "SECRET.TXT");
    fs::create_symlink("..", c_ / "UP");
    fs::create_symlink(c_ / "BILD1.BLD", c_ / "INLINK.BLD");
    fs::create_symlink("BILDER", c_ / "INDIR");

    EXPECT_EQ(listing("*.*", attribute_any),
              (std::vector<std::string>{"BILD1.BLD", "BILDER", "INDIR", "INLINK.BLD"}))
        << "links that point outside are not there";
    EXPECT_EQ(read("INLINK.BLD"), "inside");
    EXPECT_EQ(read("SECRET.TXT"), "<file not found>");
    EXPECT_EQ(change_dir("OUT"), DosError::path_not_found);
    EXPECT_EQ(change_dir("UP"), DosError::path_not_found);
    EXPECT_EQ(read("OUT\\SECRET.TXT"), "<path not found>");

    // ".." at a root stays there; so does a chain of them from below.
    EXPECT_EQ(change_dir(".."), DosError::none);
    // Both ".." stop at the root, which leaves C:\OUTSIDE\SECRET.TXT, and C: has no directory
    // OUTSIDE. The real one beside the drive is not reached.
    EXPECT_EQ(read("..\\..\\OUTSIDE\\SECRET.TXT"), "<path not found>");
    EXPECT_EQ(read("..\\BILD1.BLD"), "inside");
    ASSERT_EQ(change_dir("INDIR"), DosError::none);
    EXPECT_EQ(read("..\\..\\..\\BILD1.BLD"), "inside");
    // From INDIR the first ".." reaches the root and the other two stay there; the path then goes
    // down into BILDER. The directory reported below is this plain path, with no trace of the
    // steps taken.
    EXPECT_EQ(change_dir("..\\..\\..\\BILDER"), DosError::none);
    std::string directory;
    get_dir(0, directory);
    EXPECT_EQ(directory, "C:\\BILDER");

    // Host paths are DOS paths on the current drive, so they name nothing outside it.
    std::string host_path;
    EXPECT_NE(locate_file((outside_ / "secret.txt").string(), host_path), DosError::none);
    // Even a file that does lie on C: cannot be opened by its host path.
    EXPECT_NE(locate_file((c_ / "BILD1.BLD").string(), host_path), DosError::none);
    EXPECT_FALSE(file_exists("C:" + (outside_ / "secret.txt").string()));
    EXPECT_NE(change_dir(outside_.string()), DosError::none);
    FileWriter writer;
    EXPECT_NE(writer.create((outside_ / "new.txt").string()), DosError::none);
    // The error alone would not show whether a file had been created before the refusal, so the
    // host side is looked at too.
    EXPECT_FALSE(fs::exists(outside_ / "new.txt"));
}

// Two kinds of state are told apart here: one current drive, and one current directory for each
// drive. A change on D: must leave the directory of C: as it was, and the reverse.
TEST_F(DosFilesTest, EachDriveKeepsItsOwnCurrentDirectory) {
    fs::create_directories(c_ / "BILDER");
    fs::create_directories(d_ / "SUB");
    put(d_ / "SUB" / "FILE.TXT", "d-sub");
    // One trailing backslash after a directory name is accepted; the doubled one further down is
    // refused.
    ASSERT_EQ(change_dir("bilder\\"), DosError::none);
    ASSERT_EQ(change_dir("D:\\SUB"), DosError::none);
    std::string c_dir, d_dir, current;
    EXPECT_EQ(current_drive(), 'D') << "a path with a drive letter makes that drive current";
    get_dir('C', c_dir);
    get_dir('d', d_dir);
    get_dir(0, current);
    EXPECT_EQ(c_dir, "C:\\BILDER");
    EXPECT_EQ(d_dir, "D:\\SUB");
    EXPECT_EQ(current, "D:\\SUB");

    ASSERT_EQ(change_dir("C:"), DosError::none);
    EXPECT_EQ(current_drive(), 'C');
    get_dir(0, current);
    EXPECT_EQ(current, "C:\\BILDER") << "the drive alone keeps its directory";
    // Without a backslash after the colon the path starts at D:'s own directory, so this opens
    // D:\SUB\FILE.TXT although C: is current.
    EXPECT_EQ(read("D:FILE.TXT"), "d-sub") << "relative to D:'s own directory";

    // Both failures must leave everything unchanged: the current drive stays C:, and D: stays in
    // SUB, although the first path named D: before it failed.
    EXPECT_EQ(change_dir("D:\\NOPE"), DosError::path_not_found);
    EXPECT_EQ(change_dir("\\BILDER\\\\"), DosError::path_not_found);
    EXPECT_EQ(current_drive(), 'C') << "a failed change keeps the drive";
    get_dir('D', d_dir);
    EXPECT_EQ(d_dir, "D:\\SUB");
    ASSERT_EQ(change_dir("D:.."), DosError::none);
    get_dir(0, current);
    EXPECT_EQ(current, "D:\\");
    EXPECT_EQ(set_current_drive('c'), DosError::none);
    EXPECT_EQ(current_drive(), 'C');
}

TEST_F(DosFilesTest, DrivesWithoutADiskAndLettersBeyondGFail) {
    std::string directory;
    // Letters up to G exist but may hold no disk, which gives drive_not_ready; H, Z and the digit
    // 1 are no drives at all and give invalid_drive. For an empty drive get_dir still fills in the
    // root, "A:\", next to the error.
    EXPECT_EQ(get_dir('A', directory), DosError::drive_not_ready);
    EXPECT_EQ(directory, "A:\\");
    EXPECT_EQ(get_dir('H', directory), DosError::invalid_drive);
    EXPECT_EQ(change_dir("A:"), DosError::drive_not_ready);
    EXPECT_EQ(change_dir("g:\\"), DosError::drive_not_ready);
    EXPECT_EQ(change_dir("H:\\"), DosError::invalid_drive);
    EXPECT_EQ(change_dir("1:\\"), DosError::invalid_drive);
    EXPECT_EQ(set_current_drive('B'), DosError::drive_not_ready);
    EXPECT_EQ(set_current_drive('Z'), DosError::invalid_drive);
    SearchRec search;
    EXPECT_EQ(find_first("A:*.*", attribute_any, search), DosError::drive_not_ready);
    EXPECT_EQ(read("B:\\X.BLD"), "<drive not ready>");
    FileWriter writer;
    EXPECT_EQ(writer.create("A:NEU.BLD"), DosError::drive_not_ready);
    EXPECT_EQ(current_drive(), 'C');

    // A mapped directory that disappears is a disk taken out.
    fs::remove_all(d_);
    // The map still names the directory, so the drive's state has to be looked up at the time of
    // the call and not just when the map was set.
    EXPECT_EQ(change_dir("D:"), DosError::drive_not_ready);
    EXPECT_EQ(find_first("D:*.*", attribute_any, search), DosError::drive_not_ready);
}

TEST_F(DosFilesTest, SearchesRunInsideOneAnotherAndEndWithNoMoreFiles) {
    for (const char* name : {"A.BLD", "B.BLD", "C.QUA"}) put(c_ / name, name);
    // Each search keeps its place in its own SearchRec. The inner one runs to its end between two
    // steps of the outer one, which must still go on to B.BLD.
    SearchRec outer, inner;
    ASSERT_EQ(find_first("*.BLD", 0, outer), DosError::none);
    EXPECT_EQ(outer.name, "A.BLD");
    ASSERT_EQ(find_first("*.QUA", 0, inner), DosError::none);
    EXPECT_EQ(inner.name, "C.QUA");
    EXPECT_EQ(find_next(inner), DosError::no_more_files);
    ASSERT_EQ(find_next(outer), DosError::none);
    EXPECT_EQ(outer.name, "B.BLD");
    EXPECT_EQ(find_next(outer), DosError::no_more_files);
    // A finished search stays finished: calling again repeats the error and does not start over.
    EXPECT_EQ(find_next(outer), DosError::no_more_files);
}

TEST_F(DosFilesTest, EntriesCarrySizeAttributesAndPackedDosTime) {
    fs::create_directories(c_ / "DIR");
    put(c_ / "DATA.BLD", std::string(1536, 'x'));
    put(c_ / "RO.TXT", "r");
    put(c_ / "OLD.TXT", "o");
    // All three write bits are removed, so that the file is read-only for owner, group and others
    // alike.
    fs::permissions(c_ / "RO.TXT",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::tm local{};
    local.tm_year = 2023 - 1900;
    local.tm_mon = 6 - 1;
    local.tm_mday = 15;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    // A negative value lets mktime work out whether summer time applies on that date. Without it,
    // 13:45 could be shifted by an hour in some time zones.
    local.tm_isdst = -1;
    timeval times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimes((c_ / "DATA.BLD").c_str(), times), 0);
    timeval old_times[2] = {{86400 * 365, 0}, {86400 * 365, 0}};  // 1971
    ASSERT_EQ(utimes((c_ / "OLD.TXT").c_str(), old_times), 0);

    SearchRec search;
    ASSERT_EQ(find_first("DATA.BLD", 0, search), DosError::none);
    EXPECT_EQ(search.size_bytes, 1536u);
    EXPECT_EQ(search.attributes, attribute_archive);
    // The high word is the date: years since 1980 from bit 9, the month from bit 5, the day below,
    // here 43, 6 and 15, or 22223. The low word is the time: hours from bit 11, minutes from bit
    // 5, then seconds in steps of two, so 31 seconds are stored as 15; that makes 28079.
    EXPECT_EQ(search.time, ((2023u - 1980) << 9 | 6 << 5 | 15) << 16 | (13u << 11 | 45 << 5 | 15));
    ASSERT_EQ(find_first("OLD.TXT", 0, search), DosError::none);
    // The year field counts from 1980 and cannot go below zero, so the 1971 file gets year 0,
    // month 1, day 1 and a time of midnight.
    EXPECT_EQ(search.time, (1u << 5 | 1) << 16) << "before 1980 is 1 January 1980";
    ASSERT_EQ(find_first("RO.TXT", 0, search), DosError::none);
    EXPECT_EQ(search.attributes, attribute_archive | attribute_read_only);
    ASSERT_EQ(find_first("DIR", attribute_directory, search), DosError::none);
    EXPECT_EQ(search.attributes, attribute_directory);
    EXPECT_EQ(search.size_bytes, 0u);

    std::uint64_t size = 0;
    EXPECT_EQ(file_size("data.bld", size), DosError::none);
    EXPECT_EQ(size, 1536u);
    EXPECT_FALSE(file_exists("DIR")) << "a directory is not an ordinary file";
    std::string host;
    // A directory is found but refused, while a name that does not exist is reported as not found,
    // so callers can tell the two apart.
    EXPECT_EQ(locate_file("DIR", host), DosError::access_denied);
    EXPECT_EQ(locate_file("NONE.BLD", host), DosError::file_not_found);
}

TEST_F(DosFilesTest, NewFilesTakeTheirUpperCaseDosNameReplacedFilesKeepTheirHostName) {
    put(c_ / "alt.bld", "old");
    put(c_ / "langername.bld", "old long");
    struct Case {
        std::string dos_name;
        std::string host_name;
    };
    // The first two names are new and appear on the host in upper case, the ü of code page 437
    // turned into a UTF-8 Ü. The last two match existing files, by case and by alias, and must
    // write to those instead of creating a second file beside them.
    const std::vector<Case> cases = {
        {"neu.bld", "NEU.BLD"},
        {"C:\\B\x81"
         "CHER.BLD",
         "B\u00DCCHER.BLD"},
        {"ALT.BLD", "alt.bld"},
        {"langer~1.bld", "langername.bld"},
    };
    for (const Case& test : cases) {
        FileWriter writer;
        ASSERT_EQ(writer.create(test.dos_name), DosError::none) << test.dos_name;
        EXPECT_EQ(writer.write("new " + test.dos_name), DosError::none);
        ASSERT_EQ(writer.commit(), DosError::none) << test.dos_name;
        // Looked up by host name first, then below by the DOS name, so that the file just written
        // is also found again under the name it was created with.
        EXPECT_EQ(contents(c_ / test.host_name), "new " + test.dos_name) << test.dos_name;
        EXPECT_EQ(read(test.dos_name), "new " + test.dos_name);
    }
    EXPECT_EQ(host_names(c_),
              (std::vector<std::string>{"B\u00DCCHER.BLD", "NEU.BLD", "alt.bld", "langername.bld"}))
        << "no temporary file is left behind";
}

TEST_F(DosFilesTest, CreateRefusesBadNamesDirectoriesAndReadOnlyFiles) {
    fs::create_directories(c_ / "BILDER");
    put(c_ / "RO.BLD", "read only");
    fs::permissions(c_ / "RO.BLD",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    // Host entries that a search does not list must not be replaced by a new file either.
    ASSERT_EQ(mkfifo((c_ / "PIPE.BLD").c_str(), 0644), 0);
    // In lower case on purpose: creating PIPE2.BLD must meet this entry although the host itself
    // sees two different names.
    ASSERT_EQ(mkfifo((c_ / "pipe2.bld").c_str(), 0644), 0);
    fs::create_symlink(outside_ / "secret.txt", c_ / "OUT.BLD");
    // The target does not exist, so an existence test that follows links would find nothing here
    // and take the name for free.
    fs::create_symlink(c_ / "gone", c_ / "DANGLING.BLD");
    // A name or path that cannot be used gives path_not_found, even when only the file name is
    // bad. A usable name held by something that may not be replaced gives access_denied.
    const std::vector<std::pair<std::string, DosError>> cases = {
        {"ZULANGERNAME.BLD", DosError::path_not_found},
        {"NAME.LANG", DosError::path_not_found},
        {"A*.BLD", DosError::path_not_found},
        {"A B.BLD", DosError::path_not_found},
        {"A+B.BLD", DosError::path_not_found},
        {"NOPE\\X.BLD", DosError::path_not_found},
        {"BILDER\\", DosError::path_not_found},
        {"BILDER", DosError::access_denied},
        {"ro.bld", DosError::access_denied},
        {"H:X.BLD", DosError::invalid_drive},
        {"PIPE.BLD", DosError::access_denied},
        {"PIPE2.BLD", DosError::access_denied},
        {"out.bld", DosError::access_denied},
        {"DANGLING.BLD", DosError::access_denied},
    };
    for (const auto& [name, expected] : cases) {
        FileWriter writer;
        EXPECT_EQ(writer.create(name), expected) << name;
        EXPECT_FALSE(writer.is_open()) << name;
    }
    // The refused calls must leave the directory as it was: no entry added, none replaced, no
    // temporary file.
    EXPECT_EQ(host_names(c_), (std::vector<std::string>{"BILDER", "DANGLING.BLD", "OUT.BLD",
                                                        "PIPE.BLD", "RO.BLD", "pipe2.bld"}));
    EXPECT_EQ(contents(c_ / "RO.BLD"), "read only");
    EXPECT_TRUE(fs::is_fifo(c_ / "PIPE.BLD"));
    EXPECT_TRUE(fs::is_symlink(c_ / "OUT.BLD"));
    EXPECT_EQ(contents(outside_ / "secret.txt"), "secret");
}

TEST_F(DosFilesTest, FailedOrAbandonedWriteLeavesTheOldFile) {
    put(c_ / "BILD.BLD", "old picture");
    {
        FileWriter writer;
        ASSERT_EQ(writer.create("BILD.BLD"), DosError::none);
        EXPECT_EQ(writer.write("half a picture"), DosError::none);
    }  // never committed
    EXPECT_EQ(contents(c_ / "BILD.BLD"), "old picture");
    EXPECT_EQ(host_names(c_), std::vector<std::string>{"BILD.BLD"});

    // A full disk: the host refuses bytes beyond a small file size limit.
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Copying the old limits keeps the hard limit as it is. Only the soft one is lowered, and a
    // process may raise that again up to the hard limit without special rights.
    rlimit small_limit = old_limit;
    small_limit.rlim_cur = 4096;
    // With the signal ignored, the host's write returns an error in place of ending the process.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    FileWriter writer;
    ASSERT_EQ(writer.create("bild.bld"), DosError::none);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    // 8192 bytes go over the limit of 4096. The failure sticks to the writer: the four bytes after
    // it and the commit report write_fault too, so a picture with a gap never replaces the old
    // one.
    DosError written = writer.write(std::string(8192, 'p'));
    DosError later = writer.write("more");
    DosError committed = writer.commit();
    // The limit covers each file the process writes, a redirected test log included, so it is
    // lifted before the first expectation can print.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(written, DosError::write_fault);
    EXPECT_EQ(later, DosError::write_fault);
    EXPECT_EQ(committed, DosError::write_fault);
    EXPECT_FALSE(writer.is_open());
    EXPECT_EQ(contents(c_ / "BILD.BLD"), "old picture");
    EXPECT_EQ(host_names(c_), std::vector<std::string>{"BILD.BLD"});
}

// The same overrun as in the test before, but with the signal at its default action. If the writer
// let it through, no expectation would fail; the whole test program would end here.
TEST_F(DosFilesTest, AWriteOverTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
    put(c_ / "BILD.BLD", "old picture");
    // The default action of the limit's signal ends the process; the writer must not let it.
    auto old_handler = std::signal(SIGXFSZ, SIG_DFL);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small_limit = old_limit;
    small_limit.rlim_cur = 4096;
    FileWriter writer;
    ASSERT_EQ(writer.create("BILD.BLD"), DosError::none);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small_limit), 0);
    DosError written = writer.write(std::string(8192, 'p'));
    DosError committed = writer.commit();
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(written, DosError::write_fault);
    EXPECT_EQ(committed, DosError::write_fault);
    EXPECT_EQ(contents(c_ / "BILD.BLD"), "old picture");
    EXPECT_EQ(host_names(c_), std::vector<std::string>{"BILD.BLD"});
}

TEST_F(DosFilesTest, ReadsStopAtTheirLimitAndTakeOrdinaryFilesOnly) {
    put(c_ / "EXACT.TXT", "12345");
    // 3 GB of a sparse hole: reading it whole would not fit in memory.
    put(c_ / "HUGE.TXT", "abcdefgh");
    // Growing the file this way adds a hole and no data. The shift is done in uintmax_t because 3
    // << 30 is 3,221,225,472, more than a 32-bit int can hold.
    fs::resize_file(c_ / "HUGE.TXT", std::uintmax_t{3} << 30);
    std::string bytes;
    // Starts as true, so that the first read has to clear it; a call that left the flag untouched
    // would fail below.
    bool too_long = true;
    EXPECT_EQ(read_file("EXACT.TXT", 5, bytes, too_long), DosError::none);
    EXPECT_EQ(bytes, "12345");
    EXPECT_FALSE(too_long);
    // One byte over the limit is no error: the call succeeds with the first four bytes, and only
    // too_long tells that something is missing. A caller that needs the whole file has to look at
    // the flag.
    EXPECT_EQ(read_file("EXACT.TXT", 4, bytes, too_long), DosError::none);
    EXPECT_EQ(bytes, "1234");
    EXPECT_TRUE(too_long);
    EXPECT_EQ(read_file("HUGE.TXT", 64000, bytes, too_long), DosError::none);
    EXPECT_EQ(bytes.substr(0, 8), "abcdefgh");
    EXPECT_EQ(bytes.size(), 64000u);
    EXPECT_TRUE(too_long);

    // A FIFO is neither listed nor read, and opening one does not wait for a writer.
    ASSERT_EQ(mkfifo((c_ / "PIPE.TXT").c_str(), 0644), 0);
    // For reading, the FIFO does not exist, whereas creating a file of such a name is refused with
    // access_denied.
    EXPECT_EQ(read("PIPE.TXT"), "<file not found>");
    EXPECT_EQ(platform::read_host_file((c_ / "PIPE.TXT").string(), 100, bytes),
              platform::HostRead::not_readable);
    // A directory, a missing file and a FIFO all give the same result here; the host reader does
    // not say which it was.
    EXPECT_EQ(platform::read_host_file(c_.string(), 100, bytes), platform::HostRead::not_readable);
    EXPECT_EQ(platform::read_host_file((c_ / "NONE").string(), 100, bytes),
              platform::HostRead::not_readable);
}

TEST(DosNameValidation, AcceptsWhatDosAllowsAndRefusesTheRest) {
    // Up to eight characters, then optionally a dot with one to three more; a dot with nothing
    // after it or before it is refused. Bytes of code page 437 above 0x7F count as letters, while
    // 0x7F itself, the tab and the blank do not. These functions judge the text alone, so the test
    // needs no drives.
    const std::vector<std::pair<std::string, bool>> names = {
        {"BILD1.BLD", true},
        {"bild1.bld", true},
        {"A", true},
        {"12345678.123", true},
        {"!#$%&'()", true},
        {"-@^_`{}~.X", true},
        {"\x84\x94\x81.\xE1", true},
        {"NAME.", false},
        {"123456789.BLD", false},
        {"A.BLDX", false},
        {".BLD", false},
        {"", false},
        {"A.B.C", false},
        {"A B.BLD", false},
        {"A*.BLD", false},
        {"A?.BLD", false},
        {"A\".BLD", false},
        {"A/B", false},
        {"A[1].BLD", false},
        {"A|B", false},
        {"A<B", false},
        {"A>B", false},
        {"A+B", false},
        {"A=B", false},
        {"A;B", false},
        {"A,B", false},
        {"A:B", false},
        {"A\\B", false},
        {".", false},
        {"..", false},
        {"A\x7F", false},
        {"A\tB", false},
    };
    for (const auto& [name, valid] : names)
        EXPECT_EQ(is_valid_dos_name(name), valid) << "\"" << name << "\"";

    // A path has to end in a file name, so a bare drive, a root and a trailing backslash are
    // refused. "." and ".." may stand on the way but not at the end, and each directory must fit
    // 8.3 as well: LANGERNAME has ten letters.
    const std::vector<std::pair<std::string, bool>> paths = {
        {"BILD1.BLD", true},
        {"C:BILD1.BLD", true},
        {"c:\\bilder\\bild1.bld", true},
        {"G:\\A\\B\\C.D", true},
        {"..\\..\\X.BLD", true},
        {"\\.\\X", true},
        {"H:\\X.BLD", false},
        {"C:\\BILDER\\", false},
        {"C:\\", false},
        {"C:", false},
        {"C:\\\\X", false},
        {"/etc/passwd", false},
        {"C:\\LANGERNAME\\X", false},
        {"C:\\A B\\X", false},
        {"C:\\BILDER\\..", false},
    };
    for (const auto& [path, valid] : paths)
        EXPECT_EQ(is_valid_dos_path(path), valid) << "\"" << path << "\"";
}

}  // namespace
}  // namespace platform::dos
