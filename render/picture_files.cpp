// Picture files through a scratch drive C:, since the program reads and writes them by DOS name.
#include "render/picture_files.h"

#include <cstdlib>
#include <filesystem>

#include "platform/cp437.h"
#include "platform/dos_files.h"

namespace render {

namespace {

namespace fs = std::filesystem;

// The picture covers the whole base area, as the program saves and loads it.
constexpr double picture_right = 639, picture_bottom = 349;
constexpr const char* dos_name = "BILD.BLD";

// A directory of its own that is drive C: while it lives.
class ScratchDrive {
  public:
    ScratchDrive() {
        std::string pattern = (fs::temp_directory_path() / "orbita-render-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
        platform::dos::DriveMap drives{};
        drives[static_cast<std::size_t>('C' - platform::dos::first_drive)] = path_;
        platform::dos::configure_dos_files(drives);
    }
    ~ScratchDrive() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ScratchDrive(const ScratchDrive&) = delete;
    ScratchDrive& operator=(const ScratchDrive&) = delete;
    fs::path file() const { return fs::path(path_) / dos_name; }
    bool usable() const { return !path_.empty(); }

  private:
    std::string path_;
};

graphics::BilddateiResult read_on(Adapter adapter) {
    open_program_screen(adapter);
    return graphics::read_bilddatei(0, 0, picture_right, picture_bottom, dos_name);
}

}  // namespace

LoadedPicture load_picture_file(const std::string& path, Adapter fallback) {
    LoadedPicture loaded;
    ScratchDrive drive;
    std::error_code ec;
    if (!drive.usable() || !fs::is_regular_file(path, ec) ||
        !fs::copy_file(path, drive.file(), ec)) {
        open_program_screen(fallback);
        loaded.adapter = fallback;
        return loaded;
    }
    // The rows the file holds tell the screen it was saved from, as the program's loading tells.
    open_program_screen(fallback);
    const int rows = graphics::bilddatei_rows(0, picture_right, dos_name);
    if (rows == 480 || rows == 350) {
        loaded.adapter = rows == 480 ? Adapter::vga : Adapter::ega;
        loaded.result = read_on(loaded.adapter);
        if (loaded.result == graphics::BilddateiResult::ok) return loaded;
    }
    loaded.result = read_on(fallback);
    loaded.adapter = fallback;
    return loaded;
}

graphics::BilddateiResult save_picture_file(const std::string& path) {
    ScratchDrive drive;
    if (!drive.usable()) return graphics::BilddateiResult::not_created;
    const graphics::BilddateiResult written =
        graphics::write_bilddatei(0, 0, picture_right, picture_bottom, dos_name);
    if (written != graphics::BilddateiResult::ok) return written;
    // Beside the output first, so that the rename within its directory replaces it whole.
    const std::string part = path + ".part";
    std::error_code ec;
    fs::copy_file(drive.file(), part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, path, ec);
    if (!ec) return graphics::BilddateiResult::ok;
    fs::remove(part, ec);
    return graphics::BilddateiResult::not_written;
}

std::string picture_file_message(graphics::BilddateiResult result, const std::string& path) {
    // The message names the host path, which need not be code page 437.
    const std::string message = graphics::bilddatei_message(result, "\x01");
    if (message.empty()) return {};
    std::string utf8 = platform::cp437_to_utf8(message);
    const std::string placeholder = platform::cp437_to_utf8("\x01");
    if (std::size_t at = utf8.find(placeholder); at != std::string::npos)
        utf8.replace(at, placeholder.size(), path);
    return utf8;
}

}  // namespace render
