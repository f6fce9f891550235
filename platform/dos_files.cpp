// DOS drives over host directories. Every DOS path is resolved from its drive's root one listed
// entry at a time, so a name can only reach what a directory search shows, and nothing outside.
#include "platform/dos_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/cp437.h"
#include "platform/detail/dos_names.h"
#include "platform/files.h"

namespace platform::dos {

// Turns DOS paths into host paths and builds directory searches, reads and replacing writes on
// that. A path is first split into drive, directory names and last name by parse_path;
// host_directory then walks the names down through fresh listings, and find_entry picks the final
// one. The drives' roots, their current directories and the current drive sit in one global
// object, which configure_dos_files sets up. Errors come back as DosError values, and a search
// gathers its whole result in find_first, leaving find_next to step through it.
DosFileSystem dos_file_system;

namespace {

namespace fs = std::filesystem;
using detail::dos_upper;
using detail::fits_8_3;

// One entry of a host directory as DOS sees it.
struct HostEntry {
    DirectoryEntry entry;
    fs::path host_path;
};

// A DOS path taken apart: its drive, the directory as DOS names from the root ("." and ".."
// applied), and the last name as written.
struct DosPath {
    int drive = 0;
    char letter = 'C';
    std::vector<std::string> directory;
    std::string last;
};

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

char upper_letter(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A letter outside the drive range is invalid, while one in range with no root, or whose root is
// no longer a directory, is not ready. The host is asked on each call, so a directory that
// vanishes while the program runs is noticed at the next path.
DosError drive_of_letter(char letter, int& drive) {
    letter = upper_letter(letter);
    if (letter < 'A' || letter > 'Z') return DosError::invalid_drive;
    drive = letter - first_drive;
    if (drive >= drive_count) return DosError::invalid_drive;
    const std::string& root = dos_file_system.drives[static_cast<std::size_t>(drive)].host_root;
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec)) return DosError::drive_not_ready;
    return DosError::none;
}

DosDrive& drive_state(int drive) {
    return dos_file_system.drives[static_cast<std::size_t>(drive)];
}

// True when the canonical path lies in the canonical root or is the root.
bool is_inside(const fs::path& root, const fs::path& path) {
    // Comparing whole path components keeps /data/dos2 out of the root /data/dos, which a plain
    // text prefix would let in.
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

std::uint32_t dos_time(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    int year = local.tm_year + 1900;
    if (year < 1980) return (1u << 5 | 1u) << 16;  // DOS dates begin on 1 January 1980
    // The year field has 7 bits counted from 1980, so 2107 (127) is the last that fits; a later
    // year would run over the 16 bits of the date.
    if (year > 2107) year = 2107;
    // Year, month and day pack into 7, 4 and 5 bits: 15 March 2024 is 44 << 9 | 3 << 5 | 15 =
    // 22639.
    auto date =
        static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    // Seconds are halved to fit 5 bits, so 13:45:30 is 13 << 11 | 45 << 5 | 15 = 28079, and odd
    // seconds are lost.
    auto time =
        static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return date << 16 | time;
}

DirectoryEntry entry_of(const std::string& name, const struct stat& status) {
    DirectoryEntry entry;
    entry.name = name;
    entry.time = dos_time(status.st_mtime);
    if (S_ISDIR(status.st_mode)) {
        entry.attributes = attribute_directory;
    } else {
        entry.attributes = attribute_archive;
        // Only the owner's write bit counts, whoever runs the program. A directory is never marked
        // read-only, as its branch sets the directory attribute alone.
        if ((status.st_mode & S_IWUSR) == 0) entry.attributes |= attribute_read_only;
        // The entry holds 32 bits of size, so a 5 GiB file shows as 4294967295; file_size asks the
        // host again for the full count.
        entry.size_bytes = static_cast<std::uint32_t>(
            std::min<std::uintmax_t>(static_cast<std::uintmax_t>(status.st_size), UINT32_MAX));
    }
    return entry;
}

// The entries DOS sees in a host directory: files and directories, and symbolic links to files
// and directories inside the drive; anything else is not there. Sorted by DOS name.
std::vector<HostEntry> list_host_directory(const fs::path& directory, const fs::path& root) {
    struct Candidate {
        std::string host_name;
        struct stat status {};
    };
    std::vector<Candidate> candidates;
    std::error_code ec;
    // An error ends the loop without being reported: an unreadable directory lists as empty.
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        fs::path path = it->path();
        std::string host_name = path.filename().string();
        struct stat status {};
        // lstat looks at the link itself, so that links can be told apart and checked before they
        // are followed.
        if (::lstat(path.c_str(), &status) != 0) continue;
        if (S_ISLNK(status.st_mode)) {
            std::error_code link_ec;
            fs::path target = fs::canonical(path, link_ec);
            if (link_ec || !is_inside(root, target)) continue;
            // The target's status replaces the link's, so the type, size and time shown are those
            // of what the link points to.
            if (::stat(target.c_str(), &status) != 0) continue;
        }
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) continue;
        candidates.push_back({host_name, status});
    }
    // assign_dos_names hands out its ~N aliases in the order it is given, and the host returns
    // entries in no fixed order; without this sort an alias could move to another file between two
    // listings.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.host_name < b.host_name; });
    std::vector<std::string> host_names;
    host_names.reserve(candidates.size());
    for (const Candidate& c : candidates) host_names.push_back(c.host_name);
    std::vector<std::string> dos_names = detail::assign_dos_names(host_names);

    std::vector<HostEntry> entries;
    entries.reserve(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        // For a link, this path keeps the link's own name, not its target's; FileWriter::create
        // resolves it when it replaces a file.
        HostEntry host{entry_of(dos_names[i], candidates[i].status),
                       directory / candidates[i].host_name};
        // Host files whose names begin with a dot are hidden, as the host's own listings hide them.
        if (candidates[i].host_name.front() == '.') host.entry.attributes |= attribute_hidden;
        entries.push_back(std::move(host));
    }
    std::sort(entries.begin(), entries.end(),
              [](const HostEntry& a, const HostEntry& b) { return a.entry.name < b.entry.name; });
    return entries;
}

fs::path root_of(int drive) {
    return drive_state(drive).host_root;
}

// Lists the whole directory even for one name, since an alias such as LONGNA~1.TXT depends on the
// names beside it. Case does not matter, and a name that is not 8.3, an empty one included, is not
// found.
std::optional<HostEntry> find_entry(const fs::path& directory, int drive, std::string_view name) {
    if (!fits_8_3(name)) return std::nullopt;
    std::string wanted = dos_upper(name);
    for (HostEntry& host : list_host_directory(directory, root_of(drive))) {
        if (host.entry.name == wanted) return std::move(host);
    }
    return std::nullopt;
}

// Walks the DOS names of a directory down from the drive's root.
DosError host_directory(int drive, const std::vector<std::string>& names, fs::path& host) {
    host = root_of(drive);
    for (const std::string& name : names) {
        std::optional<HostEntry> found = find_entry(host, drive, name);
        // A link to a directory passes, as the listing took the target's status. On failure host
        // is left at the last directory reached, so it is meaningful only after DosError::none.
        if (!found || (found->entry.attributes & attribute_directory) == 0)
            return DosError::path_not_found;
        host = found->host_path;
    }
    return DosError::none;
}

// Works on the names alone without asking the host. A ".." at the root stays there, so no path
// climbs above its drive; host_directory checks later that the remaining names exist.
DosError apply_name(std::vector<std::string>& directory, std::string_view name) {
    if (name == ".") return DosError::none;
    if (name == "..") {
        if (!directory.empty()) directory.pop_back();
        return DosError::none;
    }
    if (!fits_8_3(name)) return DosError::path_not_found;
    directory.push_back(dos_upper(name));
    return DosError::none;
}

// Takes a path apart. With keep_last the final name is kept apart for the caller (a file or a
// pattern); otherwise it belongs to the directory, and a trailing separator is allowed.
DosError parse_path(std::string_view text, bool keep_last, DosPath& path) {
    path = DosPath{};
    path.letter = dos_file_system.current_drive;
    if (text.size() >= 2 && text[1] == ':') {
        path.letter = upper_letter(text[0]);
        text.remove_prefix(2);
    }
    if (DosError error = drive_of_letter(path.letter, path.drive); error != DosError::none)
        return error;
    if (!text.empty() && is_separator(text.front())) {
        text.remove_prefix(1);
    } else {
        // Each drive has its own current directory: B:X.TXT starts from B's, whatever the current
        // drive is.
        path.directory = drive_state(path.drive).current_directory;
    }
    std::vector<std::string_view> names;
    while (!text.empty()) {
        auto at = std::find_if(text.begin(), text.end(), is_separator);
        names.push_back(text.substr(0, static_cast<std::size_t>(at - text.begin())));
        if (at == text.end()) break;
        text.remove_prefix(static_cast<std::size_t>(at - text.begin()) + 1);
        if (text.empty()) names.emplace_back();
    }
    if (keep_last) {
        if (!names.empty()) {
            path.last = std::string(names.back());
            names.pop_back();
        }
    } else if (!names.empty() && names.back().empty()) {
        names.pop_back();
    }
    for (std::string_view name : names) {
        // By now only a doubled separator can have left an empty name.
        if (name.empty()) return DosError::path_not_found;
        if (DosError error = apply_name(path.directory, name); error != DosError::none)
            return error;
    }
    return DosError::none;
}

// An existing file or directory named by a DOS path.
DosError find_path(std::string_view text, HostEntry& found) {
    DosPath path;
    if (DosError error = parse_path(text, true, path); error != DosError::none) return error;
    fs::path directory;
    if (DosError error = host_directory(path.drive, path.directory, directory);
        error != DosError::none)
        return error;
    std::optional<HostEntry> entry = find_entry(directory, path.drive, path.last);
    // A path that ends in a separator, "." or ".." also comes out here, since find_entry takes
    // only 8.3 names.
    if (!entry) return DosError::file_not_found;
    found = std::move(*entry);
    return DosError::none;
}

std::optional<DirectoryEntry> dot_entry(const char* name, const fs::path& host) {
    struct stat status {};
    // An entry that cannot be read is left out of the search instead of failing it.
    if (::stat(host.c_str(), &status) != 0) return std::nullopt;
    return entry_of(name, status);
}

// Whether the host directory holds something of that DOS name that a search does not list (a
// FIFO, a device, a link leading out of the drive): a new file must not take its place.
bool holds_unlisted_entry(const fs::path& directory, const std::string& dos_name) {
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        // Names are compared as DOS would spell them, so a FIFO called log.txt blocks the creation
        // of LOG.TXT. The caller passes dos_name already in upper case.
        if (dos_upper(utf8_to_cp437(it->path().filename().string())) == dos_name) return true;
    }
    return false;
}

std::string error_for(std::string_view item, const std::string& reason) {
    return "ORBITA_DRIVES: \"" + std::string(item) + "\": " + reason;
}

}  // namespace

const char* dos_error_name(DosError error) {
    switch (error) {
        case DosError::none:
            return "no error";
        case DosError::file_not_found:
            return "file not found";
        case DosError::path_not_found:
            return "path not found";
        case DosError::access_denied:
            return "access denied";
        case DosError::invalid_drive:
            return "invalid drive";
        case DosError::no_more_files:
            return "no more files";
        case DosError::drive_not_ready:
            return "drive not ready";
        case DosError::write_fault:
            return "write fault";
        case DosError::read_fault:
            return "read fault";
    }
    // Without a default case the compiler can point out a new DosError that has no text; this line
    // serves values outside the enumeration.
    return "unknown error";
}

bool parse_drive_map(std::string_view text, const std::string& start_directory, DriveMap& map,
                     std::string& error) {
    // Filled apart from map, so the caller's map stays as it was when an item is refused.
    DriveMap parsed{};
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
        // Empty items are passed over, so "A=x,,B=y" maps two drives.
        if (item.empty()) continue;
        // Only the second character has to be "=", so a directory may contain one itself, but not
        // a comma, which ends the item.
        if (item.size() < 2 || item[1] != '=') {
            error = error_for(item, "expected a drive letter, \"=\" and a directory");
            return false;
        }
        char letter = upper_letter(item[0]);
        if (letter < first_drive || letter >= first_drive + drive_count) {
            error = error_for(item, "the drive letter must be one of A to G");
            return false;
        }
        std::string& slot = parsed[static_cast<std::size_t>(letter - first_drive)];
        if (!slot.empty()) {
            error = error_for(item, std::string("drive ") + letter + ": is mapped twice");
            return false;
        }
        fs::path directory(item.substr(2));
        if (directory.empty()) {
            error = error_for(item, "no directory given");
            return false;
        }
        if (directory.is_relative()) directory = fs::path(start_directory) / directory;
        std::error_code ec;
        if (!fs::is_directory(directory, ec)) {
            error = error_for(item, "not a directory");
            return false;
        }
        slot = directory.string();
    }
    // Unless the text maps C:, it is the start directory; with an empty text it is the only drive.
    std::string& c_drive = parsed['C' - first_drive];
    if (c_drive.empty()) c_drive = start_directory;
    map = parsed;
    return true;
}

bool init_dos_files(std::string& error) {
    std::error_code ec;
    fs::path start = fs::current_path(ec);
    if (ec) {
        error = "cannot determine the current directory: " + ec.message();
        return false;
    }
    const char* text = std::getenv("ORBITA_DRIVES");
    DriveMap map{};
    if (!parse_drive_map(text ? text : "", start.string(), map, error)) return false;
    configure_dos_files(map);
    // Needs the roots that configure_dos_files has just set.
    remove_stale_temporaries_of_drives();
    return true;
}

void configure_dos_files(const DriveMap& map) {
    // The current drive and every current directory go back to their defaults too, as they
    // belonged to the old roots.
    dos_file_system = DosFileSystem{};
    for (std::size_t i = 0; i < map.size(); ++i) {
        if (map[i].empty()) continue;
        std::error_code ec;
        // list_host_directory compares canonical link targets with this root, so the root has to
        // be canonical as well.
        fs::path root = fs::canonical(map[i], ec);
        // A directory that is gone stays a drive whose disk is missing.
        dos_file_system.drives[i].host_root =
            ec ? fs::absolute(map[i], ec).lexically_normal().string() : root.string();
    }
}

void remove_stale_temporaries_of_drives() {
    for (const DosDrive& drive : dos_file_system.drives) {
        if (!drive.host_root.empty()) remove_stale_temporaries(drive.host_root);
    }
}

char current_drive() {
    return dos_file_system.current_drive;
}

DosError set_current_drive(char letter) {
    int drive = 0;
    if (DosError error = drive_of_letter(letter, drive); error != DosError::none) return error;
    dos_file_system.current_drive = upper_letter(letter);
    return DosError::none;
}

DosError get_dir(char drive, std::string& directory) {
    char letter = drive == 0 ? dos_file_system.current_drive : upper_letter(drive);
    directory.clear();
    if (letter < 'A' || letter > 'Z') return DosError::invalid_drive;
    // Set before the drive is checked, so a letter without a usable drive still yields its root,
    // such as Z:\, along with the error. Only something other than a letter leaves directory
    // empty.
    directory = std::string(1, letter) + ":\\";
    int index = letter - first_drive;
    if (index >= drive_count) return DosError::invalid_drive;
    const DosDrive& state = drive_state(index);
    if (state.host_root.empty()) return DosError::drive_not_ready;
    for (std::size_t i = 0; i < state.current_directory.size(); ++i) {
        if (i > 0) directory += '\\';
        directory += state.current_directory[i];
    }
    return DosError::none;
}

DosError change_dir(std::string_view text) {
    if (text.empty()) return DosError::path_not_found;
    DosPath path;
    if (DosError error = parse_path(text, false, path); error != DosError::none) return error;
    fs::path host;
    if (DosError error = host_directory(path.drive, path.directory, host); error != DosError::none)
        return error;
    // Reached only after the whole path was found on the host, so a failed change leaves the
    // directory and the current drive alone. A drive in the path becomes current as well: D:\WORK
    // switches to D:.
    drive_state(path.drive).current_directory = path.directory;
    if (text.size() >= 2 && text[1] == ':') dos_file_system.current_drive = path.letter;
    return DosError::none;
}

DosError find_first(std::string_view pattern, std::uint8_t attributes, SearchRec& search) {
    search = SearchRec{};
    DosPath path;
    if (DosError error = parse_path(pattern, true, path); error != DosError::none) return error;
    fs::path directory;
    if (DosError error = host_directory(path.drive, path.directory, directory);
        error != DosError::none)
        return error;
    refresh_host_directory(directory.string());
    // A pattern that no name can match is reported as nothing found, not as a bad path.
    std::optional<detail::FcbName> wanted = detail::parse_pattern(path.last);
    // There are no volume labels, so a search for the label alone finds nothing.
    if (!wanted || attributes == attribute_volume_label) return DosError::file_not_found;

    // Hidden and system files and directories need their attribute in the request.
    constexpr std::uint8_t on_request = attribute_hidden | attribute_system | attribute_directory;
    auto wanted_entry = [&](const DirectoryEntry& entry) {
        // What the mask leaves are special attributes the caller did not ask for, and one is
        // enough to refuse the entry. Archive and read-only are outside the mask, so ordinary and
        // read-only files pass even when attributes is 0.
        return (entry.attributes & on_request & ~attributes) == 0 &&
               detail::matches(*wanted, entry.name);
    };
    if (!path.directory.empty()) {
        // A subdirectory begins with "." and ".."; a root has neither.
        for (auto dot : {dot_entry(".", directory), dot_entry("..", directory.parent_path())}) {
            // The dots go through the same filter: they need the directory attribute in the
            // request and must match the pattern.
            if (dot && wanted_entry(*dot)) search.found.push_back(*dot);
        }
    }
    for (HostEntry& host : list_host_directory(directory, root_of(path.drive))) {
        if (wanted_entry(host.entry)) search.found.push_back(std::move(host.entry));
    }
    if (search.found.empty()) return DosError::file_not_found;
    return find_next(search);
}

DosError find_next(SearchRec& search) {
    if (search.next_index >= search.found.size()) return DosError::no_more_files;
    // Assigning through the base type copies just the entry's fields and keeps the list and the
    // index. Past the end, the last entry found stays in place.
    static_cast<DirectoryEntry&>(search) = search.found[search.next_index++];
    return DosError::none;
}

bool file_exists(std::string_view path) {
    SearchRec search;
    // With no attributes requested, directories and hidden files do not count as existing; a
    // pattern counts if it matches some file.
    return find_first(path, 0, search) == DosError::none;
}

DosError locate_file(std::string_view path, std::string& host_path) {
    HostEntry found;
    if (DosError error = find_path(path, found); error != DosError::none) return error;
    if (found.entry.attributes & attribute_directory) return DosError::access_denied;
    host_path = found.host_path.string();
    return DosError::none;
}

DosError file_size(std::string_view path, std::uint64_t& size_bytes) {
    std::string host;
    if (DosError error = locate_file(path, host); error != DosError::none) return error;
    struct stat status {};
    if (::stat(host.c_str(), &status) != 0) return DosError::file_not_found;
    size_bytes = static_cast<std::uint64_t>(status.st_size);
    return DosError::none;
}

DosError read_file(std::string_view path, std::size_t max_bytes, std::string& bytes,
                   bool& too_long) {
    bytes.clear();
    too_long = false;
    std::string host;
    if (DosError error = locate_file(path, host); error != DosError::none) return error;
    const HostRead read = read_host_file(host, max_bytes, bytes);
    if (read == HostRead::not_readable) return DosError::access_denied;
    // A file over the limit still returns DosError::none, so callers must look at too_long before
    // they use the bytes.
    too_long = read == HostRead::too_large;
    return DosError::none;
}

FileWriter::~FileWriter() {
    discard();
}

DosError FileWriter::create(std::string_view text) {
    // An unfinished file from an earlier create is dropped, even if this create then fails.
    discard();
    DosPath path;
    if (DosError error = parse_path(text, true, path); error != DosError::none) return error;
    fs::path directory;
    if (DosError error = host_directory(path.drive, path.directory, directory);
        error != DosError::none)
        return error;
    if (!fits_8_3(path.last)) return DosError::path_not_found;

    // A new file gets its upper-case DOS name on the host; for an existing one the target is set
    // again below.
    fs::path target = directory / cp437_to_utf8(dos_upper(path.last));
    std::optional<mode_t> old_mode;
    if (std::optional<HostEntry> old = find_entry(directory, path.drive, path.last)) {
        if (old->entry.attributes & (attribute_directory | attribute_read_only))
            return DosError::access_denied;
        // A replaced file keeps its host name; through a link, the file it points to is replaced.
        std::error_code ec;
        target = fs::canonical(old->host_path, ec);
        if (ec) return DosError::access_denied;
        struct stat status {};
        // Keeps only the permission bits, 0100644 becoming 0644, and hands them to open; for a new
        // file old_mode stays empty.
        if (::stat(target.c_str(), &status) == 0) old_mode = status.st_mode & 07777;
    } else if (holds_unlisted_entry(directory, dos_upper(path.last))) {
        return DosError::access_denied;
    }
    // Past the host's file size limit a write fails as on a full disk (OutputFile ignores the
    // signal that would end the program), and nothing of the new file is left.
    std::string error;
    if (!file_.open(target.string(), error, old_mode)) return DosError::access_denied;
    target_path_ = target.string();
    error_ = DosError::none;
    return DosError::none;
}

DosError FileWriter::write(std::span<const std::uint8_t> bytes) {
    if (!is_open()) return DosError::access_denied;
    // The first failure sticks: later writes do nothing and commit returns it, so a caller may
    // check the commit alone.
    if (error_ != DosError::none) return error_;
    if (!file_.write(bytes.data(), bytes.size())) error_ = DosError::write_fault;
    return error_;
}

DosError FileWriter::write(std::string_view bytes) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

DosError FileWriter::commit() {
    if (!is_open()) return DosError::access_denied;
    DosError result = error_;
    // The bytes are kept first, so that a file that could not be kept leaves the old one in place.
    if (result == DosError::none && !store_host_file(file_.content_path(), target_path_))
        result = DosError::write_fault;
    std::string error;
    if (result == DosError::none && !file_.commit(error)) result = DosError::write_fault;
    // Runs after success and failure alike, so neither the target nor the error carries over to
    // the next file.
    discard();
    return result;
}

void FileWriter::discard() {
    file_.discard();
    target_path_.clear();
    error_ = DosError::none;
}

bool is_valid_dos_name(std::string_view cp437_name) {
    return fits_8_3(cp437_name);
}

bool is_valid_dos_path(std::string_view cp437_path) {
    if (cp437_path.size() >= 2 && cp437_path[1] == ':') {
        char letter = upper_letter(cp437_path[0]);
        if (letter < first_drive || letter >= first_drive + drive_count) return false;
        cp437_path.remove_prefix(2);
    }
    if (!cp437_path.empty() && cp437_path.front() == '\\') cp437_path.remove_prefix(1);
    std::size_t separator = cp437_path.find('\\');
    while (separator != std::string_view::npos) {
        std::string_view name = cp437_path.substr(0, separator);
        if (name != "." && name != ".." && !fits_8_3(name)) return false;
        cp437_path.remove_prefix(separator + 1);
        separator = cp437_path.find('\\');
    }
    return fits_8_3(cp437_path);
}

}  // namespace platform::dos
