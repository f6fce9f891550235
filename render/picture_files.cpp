// Picture files through the program's own reader and writer, which take DOS names: a file is read
// where it lies, its directory made drive C: for the read, and written on a scratch drive C:
// from which it is copied into the output.
#include "render/picture_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"
#include "platform/output_file.h"

namespace render {

namespace {

namespace fs = std::filesystem;
namespace dos = platform::dos;

// The picture covers the whole base area, as the program saves and loads it.
constexpr double picture_right = 639, picture_bottom = 349;
constexpr const char* dos_name = "BILD.BLD";

void make_drive_c(const std::string& host_directory) {
    dos::DriveMap drives{};
    drives[static_cast<std::size_t>('C' - dos::first_drive)] = host_directory;
    dos::configure_dos_files(drives);
}

// A directory of its own that is drive C: while it lives, removed by a signal that ends the
// process as well.
class ScratchDrive {
  public:
    ScratchDrive() {
        std::string pattern = (fs::temp_directory_path() / "orbita-render-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        path_ = pattern;
        // The file first, so that the folder is empty when a signal's clean-up comes to it.
        platform::remove_on_signal(file().string());
        platform::remove_on_signal(path_);
        make_drive_c(path_);
    }
    ~ScratchDrive() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
        platform::forget_on_signal(path_);
        platform::forget_on_signal(file().string());
    }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;
    fs::path file() const { return fs::path(path_) / dos_name; }
    bool usable() const { return !path_.empty(); }

  private:
    std::string path_;
};

// The DOS name under which drive C: shows the file, once C: is the file's directory; empty when
// it shows none (a name it hides).
std::string dos_name_on_drive_c(const fs::path& file) {
    dos::SearchRec search;
    const std::uint8_t files = dos::attribute_read_only | dos::attribute_hidden |
                               dos::attribute_system | dos::attribute_archive;
    for (dos::DosError e = dos::find_first("C:\\*.*", files, search); e == dos::DosError::none;
         e = dos::find_next(search)) {
        if (search.attributes & dos::attribute_directory) continue;
        const std::string name = "C:\\" + search.name;
        std::string host;
        std::error_code ec;
        if (dos::locate_file(name, host) == dos::DosError::none && fs::equivalent(host, file, ec))
            return name;
    }
    return {};
}

graphics::BilddateiResult read_on(Adapter adapter, const std::string& name) {
    open_program_screen(adapter);
    return graphics::read_bilddatei(0, 0, picture_right, picture_bottom, name);
}

}  // namespace

LoadedPicture load_picture_file(const std::string& path, Adapter fallback) {
    LoadedPicture loaded;
    loaded.adapter = fallback;
    open_program_screen(fallback);
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return loaded;
    const fs::path file = fs::canonical(path, ec);
    if (ec) return loaded;
    make_drive_c(file.parent_path().string());
    const std::string name = dos_name_on_drive_c(file);
    if (name.empty()) return loaded;
    // The rows the file holds tell the screen it was saved from, as the program's loading tells.
    loaded.rows = graphics::bilddatei_rows(0, picture_right, name);
    if (loaded.rows == 480 || loaded.rows == 350) {
        loaded.adapter = loaded.rows == 480 ? Adapter::vga : Adapter::ega;
        loaded.rows_decide = true;
        loaded.result = read_on(loaded.adapter, name);
        if (loaded.result == graphics::BilddateiResult::ok) return loaded;
        loaded.rows_decide = false;
    }
    loaded.result = read_on(fallback, name);
    loaded.adapter = fallback;
    return loaded;
}

bool save_picture_file(const std::string& path, std::string& error) {
    ScratchDrive drive;
    if (!drive.usable()) {
        error =
            "cannot write " + path + ": no scratch folder in " + fs::temp_directory_path().string();
        return false;
    }
    if (graphics::write_bilddatei(0, 0, picture_right, picture_bottom, dos_name) !=
        graphics::BilddateiResult::ok) {
        error = "cannot write " + path +
                ": the scratch copy could not be written (a full disk or the file size limit)";
        return false;
    }
    platform::OutputFile output;
    if (!output.open(path, error)) return false;
    std::ifstream in(drive.file(), std::ios::binary);
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        if (!output.write(buffer, static_cast<std::size_t>(in.gcount()))) break;
    if (in.bad()) {
        error = "cannot write " + path + ": the scratch copy could not be read";
        return false;
    }
    return output.commit(error);
}

std::string picture_file_message(const LoadedPicture& loaded, const std::string& path) {
    using graphics::BilddateiResult;
    switch (loaded.result) {
        case BilddateiResult::ok:
            return {};
        case BilddateiResult::not_readable: {
            std::error_code ec;
            if (!fs::exists(path, ec)) return "cannot read " + path + ": no such file";
            if (!fs::is_regular_file(path, ec)) return "cannot read " + path + ": not a file";
            if (::access(path.c_str(), R_OK) != 0)
                return "cannot read " + path + ": " + std::strerror(errno);
            return "cannot read " + path;
        }
        case BilddateiResult::incomplete:
            return path + " is incomplete: it ends after " + std::to_string(loaded.rows) +
                   " whole rows";
        case BilddateiResult::damaged:
            return path +
                   " is damaged: a row does not begin as a row of the screen, or the file "
                   "is longer than a picture";
        case BilddateiResult::not_created:
        case BilddateiResult::not_written:
            break;
    }
    return "cannot read " + path;
}

}  // namespace render
