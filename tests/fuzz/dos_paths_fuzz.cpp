// DOS paths of any bytes on a real tree of host directories with drives C:, D: and E: (E: inside
// C:), and symbolic links inside the drives, out of them, between them, dangling and in a loop.
// Each input line is an operation and a path: "l" locate, "s" search, "c" change directory, "w"
// create and discard a file, "d" change drive. Property: nothing a DOS path reaches lies outside
// its drive's host directory, every name a search lists can be opened, and no write leaves a
// file behind.
// Covers: platform/dos_files.cpp
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/dos_files.h"
#include "tests/fuzz/temporary_directory.h"

namespace dos = platform::dos;
namespace fs = std::filesystem;

namespace {

void check(bool property) {
    if (!property) std::abort();
}

struct Tree {
    fs::path base;
    dos::DriveMap map{};
};

const Tree& tree() {
    static const Tree built = [] {
        Tree t;
        t.base = fs::canonical(fuzz_support::temporary_directory()) / "tree";
        const fs::path c = t.base / "c", d = t.base / "d", outside = t.base / "outside";
        for (const fs::path& p : {c / "sub" / "deep", d / "DSUB", outside / "SUBDIR"})
            fs::create_directories(p);
        auto put = [](const fs::path& p) { std::ofstream(p) << p.filename().string(); };
        for (const fs::path& p : {c / "A.BLD", c / "sub" / "B.BLD", c / "Langer Name.bld",
                                  c / "Gr\xC3\xB6\xC3\x9F"
                                      "e.bld",
                                  c / ".versteckt", c / "sub" / "deep" / "TIEF.QUA", d / "X.BLD",
                                  outside / "secret.bld", outside / "SUBDIR" / "inner.bld"})
            put(p);
        fs::create_directory_symlink("sub", c / "IN");
        fs::create_directory_symlink(".", c / "SELF");
        fs::create_directory_symlink("../outside", c / "OUT");
        fs::create_directory_symlink(outside, c / "ABSOUT");
        fs::create_symlink("../outside/secret.bld", c / "OUTF.BLD");
        fs::create_symlink("sub/B.BLD", c / "INF.BLD");
        fs::create_directory_symlink("../d", c / "TOD");
        fs::create_symlink("nirgends", c / "DANGLE.BLD");
        fs::create_directory_symlink("..", c / "sub" / "UP");
        fs::create_directory_symlink("../..", c / "sub" / "UPUP");
        fs::create_symlink("LOOP", c / "sub" / "LOOP");
        fs::create_directory_symlink("../../outside/SUBDIR", c / "sub" / "deep" / "FAR");
        fs::create_directory_symlink("../c", d / "TOC");
        fs::create_directory_symlink("../c/IN", d / "TOCIN");
        if (mkfifo((c / "PIPE.BLD").c_str(), 0644) != 0) std::abort();
        t.map['C' - 'A'] = c.string();
        t.map['D' - 'A'] = d.string();
        t.map['E' - 'A'] = (c / "sub").string();
        t.map['F' - 'A'] = (t.base / "gone").string();
        return t;
    }();
    return built;
}

char drive_of(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    return dos::current_drive();
}

// True when the host path, links resolved, lies in the drive's host directory.
bool inside_drive(char letter, const fs::path& host) {
    if (letter < 'A' || letter >= 'A' + dos::drive_count) return false;
    const fs::path root(
        dos::dos_file_system.drives[static_cast<std::size_t>(letter - 'A')].host_root);
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(host, ec);
    if (ec || root.empty()) return false;
    return std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end()).first ==
           root.end();
}

void check_located(std::string_view path) {
    std::string host;
    if (dos::locate_file(path, host) != dos::DosError::none) return;
    check(inside_drive(drive_of(path), host));
    std::string bytes;
    bool too_long = false;
    check(dos::read_file(path, 64, bytes, too_long) == dos::DosError::none);
}

// The directory part of a search pattern, with its separator, for naming what it finds.
std::string_view directory_of(std::string_view pattern) {
    const std::size_t cut = pattern.find_last_of("\\/");
    if (cut != std::string_view::npos) return pattern.substr(0, cut + 1);
    if (pattern.size() >= 2 && pattern[1] == ':') return pattern.substr(0, 2);
    return {};
}

void check_search(std::string_view pattern) {
    dos::SearchRec search;
    for (dos::DosError e = dos::find_first(pattern, dos::attribute_any, search);
         e == dos::DosError::none; e = dos::find_next(search)) {
        if (search.name == "." || search.name == "..") continue;
        const std::string found = std::string(directory_of(pattern)) + search.name;
        std::string host;
        const dos::DosError located = dos::locate_file(found, host);
        if (search.attributes & dos::attribute_directory) {
            check(located == dos::DosError::access_denied);
        } else {
            check(located == dos::DosError::none);
            check(inside_drive(drive_of(found), host));
        }
    }
}

// Temporary files of the writer anywhere in the tree; each must lie inside the drive written to.
void check_temporaries(char letter, bool may_exist) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(tree().base, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().filename().string().rfind(".orbita-", 0) != 0) continue;
        check(may_exist && inside_drive(letter, it->path()));
    }
}

void check_create(std::string_view path) {
    const char letter = drive_of(path);
    {
        dos::FileWriter writer;
        if (writer.create(path) == dos::DosError::none) check_temporaries(letter, true);
    }
    check_temporaries(letter, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    dos::configure_dos_files(tree().map);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        if (line.empty()) continue;
        const std::string_view path = line.substr(1);
        switch (line[0]) {
            case 'l':
                check_located(path);
                break;
            case 's':
                check_search(path);
                break;
            case 'c': {
                dos::change_dir(path);
                check_search("*.*");
                // The current directory as DOS writes it leads back to itself.
                std::string current;
                if (dos::get_dir(0, current) == dos::DosError::none) {
                    check(dos::change_dir(current) == dos::DosError::none);
                    std::string again;
                    check(dos::get_dir(0, again) == dos::DosError::none && again == current);
                }
                break;
            }
            case 'w':
                check_create(path);
                break;
            case 'd':
                if (!path.empty()) dos::set_current_drive(path[0]);
                break;
            default:
                check_located(line);
                break;
        }
    }
    dos::configure_dos_files(dos::DriveMap{});
    return 0;
}
