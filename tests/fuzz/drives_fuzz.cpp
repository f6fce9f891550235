// ORBITA_DRIVES texts of any bytes over a small tree of directories: the parser either names the
// bad entry or gives a map whose every drive is a directory, C: always among them, and the file
// system set up from that map has exactly those drives.
// Covers: platform/dos_files.cpp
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

// The start directory with subdirectories, a file and a link, so that relative entries meet all.
const fs::path& start_directory() {
    static const fs::path start = [] {
        const fs::path base = fuzz_support::temporary_directory();
        fs::create_directories(base / "start" / "bilder" / "alt");
        fs::create_directories(base / "start" / "d");
        std::ofstream(base / "start" / "datei.txt") << "keine Verzeichnis";
        fs::create_directory_symlink("bilder", base / "start" / "link");
        return base / "start";
    }();
    return start;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    dos::DriveMap map{};
    std::string error;
    if (!dos::parse_drive_map(text, start_directory().string(), map, error)) {
        if (error.rfind("ORBITA_DRIVES: \"", 0) != 0) std::abort();
        return 0;
    }
    if (!error.empty()) std::abort();
    if (map['C' - 'A'].empty()) std::abort();
    dos::configure_dos_files(map);
    for (int i = 0; i < dos::drive_count; ++i) {
        const std::string& directory = map[static_cast<std::size_t>(i)];
        std::error_code ec;
        if (!directory.empty() && !fs::is_directory(directory, ec)) std::abort();
        std::string root;
        const dos::DosError expected =
            directory.empty() ? dos::DosError::drive_not_ready : dos::DosError::none;
        if (dos::get_dir(static_cast<char>('A' + i), root) != expected) std::abort();
    }
    dos::configure_dos_files(dos::DriveMap{});
    return 0;
}
