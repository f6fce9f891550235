// The PC's DOS file system over host directories: drives A to G, a current directory per drive,
// directory search by pattern and attributes, and files read and written under their DOS names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_file.h"

namespace platform::dos {

// DOS error numbers, as the operating system reports them.
enum class DosError : int {
    none = 0,
    file_not_found = 2,
    path_not_found = 3,
    access_denied = 5,
    invalid_drive = 15,  // a letter that is not a drive of this PC (H: and beyond)
    no_more_files = 18,
    drive_not_ready = 21,  // a drive of the PC without a disk: A to G without a host directory
    write_fault = 29,
    read_fault = 30,
};
const char* dos_error_name(DosError error);

// Directory entry attributes.
constexpr std::uint8_t attribute_read_only = 0x01;
constexpr std::uint8_t attribute_hidden = 0x02;
constexpr std::uint8_t attribute_system = 0x04;
constexpr std::uint8_t attribute_volume_label = 0x08;
constexpr std::uint8_t attribute_directory = 0x10;
constexpr std::uint8_t attribute_archive = 0x20;
constexpr std::uint8_t attribute_any = 0x3F;

constexpr char first_drive = 'A';
constexpr int drive_count = 7;  // A to G

// Host directory of each drive, A first; an empty text is a drive without a disk.
using DriveMap = std::array<std::string, drive_count>;

struct DosDrive {
    std::string host_root;                       // canonical host directory; empty: no disk
    std::vector<std::string> current_directory;  // DOS names from the root down
};

struct DosFileSystem {
    std::array<DosDrive, drive_count> drives{};
    char current_drive = 'C';
};

extern DosFileSystem dos_file_system;

// Reads the ORBITA_DRIVES text ("C=/home/me/bilder,D=/media/usb": a letter A to G, "=", a host
// directory; empty items are skipped, a relative directory counts from start_directory). C: is
// start_directory unless the text maps it. False with a message naming the bad entry.
bool parse_drive_map(std::string_view text, const std::string& start_directory, DriveMap& map,
                     std::string& error);
// Once at start: ORBITA_DRIVES and the host's current directory; the program starts in C:\.
bool init_dos_files(std::string& error);
// Takes the map as it is (tests); every drive at its root, C: the current drive.
void configure_dos_files(const DriveMap& map);
// Removes what earlier runs that ended without cleaning up (kill -9, a power cut) left in the
// drives' directories: their hidden temporary files. init_dos_files does it once at start.
void remove_stale_temporaries_of_drives();

char current_drive();
// Fails for a letter that is no drive (15) or a drive without a disk (21); lower case is accepted.
DosError set_current_drive(char letter);
// "C:\" at the root, "C:\BILDER\SUB" below it; drive 0 is the current drive. A drive without a
// disk still gives its root text, with drive_not_ready.
DosError get_dir(char drive, std::string& directory);
// ChDir: the path as DOS writes it ("..", "\BILDER", "D:", "D:\BILDER\..", a trailing "\" is
// allowed). A path with a drive letter makes that drive the current one once the change succeeds.
// ".." at a root stays at the root.
DosError change_dir(std::string_view path);

// A directory entry as the search reports it. time is the packed DOS date (high word) and time.
struct DirectoryEntry {
    std::string name;  // upper-case 8.3, a short alias for host names that do not fit, "." or ".."
    std::uint8_t attributes = 0;
    std::uint32_t size_bytes = 0;
    std::uint32_t time = 0;
};

// The state of one search lives in its record, so searches can run inside one another.
struct SearchRec : DirectoryEntry {
    std::vector<DirectoryEntry> found;
    std::size_t next_index = 0;
};

// Search of one directory for a DOS wildcard pattern ("C:\BILDER\*.BLD"), matched as DOS matches
// 8.3 names ("*" alone finds names without an extension, "*.*" everything). Ordinary files are
// always found; hidden and system files and directories only when their attribute is asked for.
// A subdirectory lists "." and ".." first; after them, entries come in the order of their DOS
// names. Errors: path_not_found for a missing directory, file_not_found when nothing matches,
// no_more_files from find_next at the end.
DosError find_first(std::string_view pattern, std::uint8_t attributes, SearchRec& search);
DosError find_next(SearchRec& search);

// Whether an ordinary file (not a directory) of that name exists.
bool file_exists(std::string_view path);
DosError file_size(std::string_view path, std::uint64_t& size_bytes);
// The host path of an existing file, for reading it; access_denied for a directory.
DosError locate_file(std::string_view path, std::string& host_path);
// Reads at most max_bytes: a longer file gives its first max_bytes with too_long set, and nothing
// past them is read.
DosError read_file(std::string_view path, std::size_t max_bytes, std::string& bytes,
                   bool& too_long);

// Creating or replacing a file. The bytes go to an unnamed or hidden temporary file beside the
// target (platform/output_file.h), which takes the target's place only at commit, so a failed or
// abandoned write, or the end of the program, leaves the old file as it was.
// A new file's host name is its DOS name in upper case; a replaced file keeps its host name.
class FileWriter {
  public:
    FileWriter() = default;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();  // discards a file not committed

    // path_not_found for a missing directory or a name that is not valid 8.3, access_denied for
    // a directory or a read-only file of that name, or for a host entry of that name that a search
    // does not list (a FIFO, a device, a link out of the drive); drive errors as elsewhere.
    DosError create(std::string_view path);
    // After a failure, later writes do nothing and commit reports the first error.
    DosError write(std::span<const std::uint8_t> bytes);
    DosError write(std::string_view bytes);
    DosError commit();
    void discard();
    bool is_open() const { return file_.is_open(); }

  private:
    OutputFile file_;
    std::string target_path_;
    DosError error_ = DosError::none;
};

// What a user may type for a file: one 8.3 name of DOS characters (either case) ...
bool is_valid_dos_name(std::string_view cp437_name);
// ... or a path to one: an optional drive A: to G:, names, "." and ".." (which stop at the root, so
// no path leaves its drive) separated by "\", and a file name at the end.
bool is_valid_dos_path(std::string_view cp437_path);

}  // namespace platform::dos
