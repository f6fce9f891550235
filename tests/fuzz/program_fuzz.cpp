// The whole program driven by random keys on the headless front-end, in-process: each input runs
// it from the title on, with the built Maskendatei, in a fresh drive C: holding pictures. It may
// end only through "Programm beenden" (status 0) or when its keys run out; on disk, no temporary
// file is left and no picture that was there is lost.
//
// Input: the first byte chooses the machine (adapter, VGA argument, mouse, printer), each further
// byte one event of the alphabet below; the seeds in corpus/program/ are e2e key scripts written
// in it.
// Covers: shell
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "frontends/headless.h"
#include "frontends/key_script.h"
#include "graphics/graphics_mode.h"
#include "graphics/hardcopy.h"
#include "graphics/world.h"
#include "input/taste.h"
#include "masks/mask_run.h"
#include "masks/registry.h"
#include "masks/screen.h"
#include "numerics/angular.h"
#include "numerics/radial.h"
#include "picker/list_picker.h"
#include "pictures/density_picture.h"
#include "platform/dos_files.h"
#include "platform/files.h"
#include "platform/font.h"
#include "platform/graphics_library.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/printer_port.h"
#include "platform/process.h"
#include "platform/text_screen.h"
#include "shell/main_menu.h"
#include "shell/picture_menus.h"
#include "shell/shared_state.h"

namespace {

namespace fs = std::filesystem;
using platform::ScriptEvent;

// What terminate throws in place of ending the process, so that the run comes back here.
struct ProgramEnded {
    int exit_code = 0;
};

[[noreturn]] void end_program(int exit_code) {
    throw ProgramEnded{exit_code};
}

// One letter of the input's alphabet: a key, a typed character, mouse motion, a click, or a poll
// that sends a blank at the N-th key test from here (N from the next byte), to stop a computation.
struct Letter {
    enum class Kind { named_key, character, motion, click, poll };
    Kind kind = Kind::named_key;
    const char* key_name = "";
    std::uint8_t character = 0;
    int dx_mickeys = 0, dy_mickeys = 0;
    int button = 0;
};

using K = Letter::Kind;
// clang-format off
constexpr Letter alphabet[] = {
    {K::named_key, "Enter"}, {K::named_key, "Esc"}, {K::named_key, "Tab"},
    {K::named_key, "Backspace"}, {K::named_key, "Up"}, {K::named_key, "Down"},
    {K::named_key, "Left"}, {K::named_key, "Right"}, {K::named_key, "Home"},
    {K::named_key, "End"}, {K::named_key, "PgUp"}, {K::named_key, "PgDn"},
    {K::named_key, "Ins"}, {K::named_key, "Del"}, {K::named_key, "F1"}, {K::named_key, "F2"},
    {K::named_key, "F3"}, {K::named_key, "F4"}, {K::named_key, "F5"}, {K::named_key, "F6"},
    {K::named_key, "F7"}, {K::named_key, "F8"}, {K::named_key, "F9"}, {K::named_key, "F10"},
    {K::named_key, "Ctrl+Left"}, {K::named_key, "Ctrl+Right"}, {K::named_key, "Ctrl+PgUp"},
    {K::named_key, "Ctrl+PgDn"},
    {K::character, "", '0'}, {K::character, "", '1'}, {K::character, "", '2'},
    {K::character, "", '3'}, {K::character, "", '4'}, {K::character, "", '5'},
    {K::character, "", '6'}, {K::character, "", '7'}, {K::character, "", '8'},
    {K::character, "", '9'}, {K::character, "", '.'}, {K::character, "", '-'},
    {K::character, "", '+'}, {K::character, "", 'e'}, {K::character, "", 'j'},
    {K::character, "", 'n'}, {K::character, "", 'J'}, {K::character, "", 'N'},
    {K::character, "", ' '}, {K::character, "", 'a'}, {K::character, "", 'b'},
    {K::character, "", 'c'}, {K::character, "", 'd'}, {K::character, "", 'x'},
    {K::character, "", '\\'}, {K::character, "", ':'}, {K::character, "", '*'},
    {K::character, "", '?'}, {K::character, "", 0x84 /* ä */},
    {K::motion, "", 0, 61, 0}, {K::motion, "", 0, -61, 0}, {K::motion, "", 0, 0, 61},
    {K::motion, "", 0, 0, -61}, {K::motion, "", 0, 30, 30},
    {K::click, "", 0, 0, 0, 0}, {K::click, "", 0, 0, 0, 1},
    {K::poll},
    // Keys only a window delivers, characters a German keyboard or a key script can type, and
    // motion that runs the driver's counters into their limits.
    {K::named_key, "Shift+Tab"}, {K::named_key, "Ctrl+Home"}, {K::named_key, "Ctrl+End"},
    {K::named_key, "Alt+F4"}, {K::character, "", 0x01}, {K::character, "", 0x7F},
    {K::character, "", 0xE1 /* ß */}, {K::character, "", 0x94 /* ö */}, {K::character, "", 0xFF},
    {K::character, "", '"'}, {K::character, "", '/'}, {K::character, "", '_'},
    {K::character, "", 'G'}, {K::character, "", 'H'}, {K::character, "", 'Z'},
    {K::motion, "", 0, 40000, -40000}, {K::motion, "", 0, -7, 3},
};
// clang-format on
constexpr std::size_t alphabet_size = std::size(alphabet);

// Enough for a few pictures with their questions, files and menus.
constexpr std::size_t max_events = 400;

std::vector<std::uint8_t> key_bytes(const char* name) {
    for (const platform::NamedKey& key : platform::named_keys) {
        if (key.name != name) continue;
        if (key.form == platform::KeyForm::character) return {key.code};
        return {0, key.code};
    }
    std::abort();  // a name the key table lacks
}

ScriptEvent event_of(const Letter& letter) {
    ScriptEvent event;
    switch (letter.kind) {
        case K::named_key:
            event.keys = key_bytes(letter.key_name);
            break;
        case K::character:
            event.keys = {letter.character};
            break;
        case K::motion:
            event.kind = ScriptEvent::Kind::mouse_motion;
            event.dx_mickeys = letter.dx_mickeys;
            event.dy_mickeys = letter.dy_mickeys;
            break;
        case K::click:
            event.kind = ScriptEvent::Kind::click;
            event.button = letter.button;
            break;
        case K::poll:
            break;
    }
    return event;
}

std::vector<ScriptEvent> events_of(const std::uint8_t* data, std::size_t size) {
    std::vector<ScriptEvent> events;
    for (std::size_t i = 0; i < size && events.size() < max_events; ++i) {
        const Letter& letter = alphabet[data[i] % alphabet_size];
        ScriptEvent event = event_of(letter);
        if (letter.kind == K::poll) {
            event.kind = ScriptEvent::Kind::poll;
            event.poll_count = 1 + (i + 1 < size ? data[++i] : 0);
            event.polled = std::make_shared<ScriptEvent>();
            event.polled->keys = {' '};
        }
        event.line = static_cast<int>(events.size()) + 1;
        events.push_back(std::move(event));
    }
    return events;
}

// The work one input may start. Every computation the menus allow is bounded (at most 400 profile
// lines, n up to 50), but a short key stream can start many: so at most a few graphics screens,
// and key tests for a picture or two (the density picture tests once a column of each level, some
// 900 times; the relief once a line, and a line of 400 costs as much as a column and a half).
constexpr int graphics_screen_budget = 4;
constexpr int key_test_budget = 1200;

// The headless front-end with the work of one input bounded: when the key tests are spent, the
// next one finds a blank waiting, which stops a picture as a user's key would; at the next wait,
// or at a wait on a graphics screen past the budget, the keys have run out.
class BoundedFrontend : public platform::Frontend {
  public:
    explicit BoundedFrontend(std::vector<ScriptEvent> events)
        : script_(platform::make_headless_frontend(std::move(events),
                                                   platform::ScriptEnd::throw_error)) {}
    void wait_for_input() override {
        const bool graphics = platform::graph::graphics_open();
        if (graphics && !graphics_at_last_wait_) ++graphics_screens_;
        graphics_at_last_wait_ = graphics;
        if (key_tests_ >= key_test_budget || graphics_screens_ > graphics_screen_budget)
            throw platform::ScriptExhausted{};
        script_->wait_for_input();
    }
    void key_test() override {
        script_->key_test();
        if (++key_tests_ == key_test_budget) platform::keyboard_push_character(' ');
    }

  private:
    std::unique_ptr<platform::Frontend> script_;
    int key_tests_ = 0;
    int graphics_screens_ = 0;
    bool graphics_at_last_wait_ = false;
};

// The machine of one input, from its first byte.
enum class Printer { none, file, unwritable };
struct Machine {
    const char* adapter = "VGA";
    bool vga_argument = false;
    bool mouse = true;
    Printer printer = Printer::none;
};

Machine machine_of(std::uint8_t byte) {
    constexpr const char* adapters[] = {"VGA", "EGA", "CGA", "none"};
    constexpr Printer printers[] = {Printer::none, Printer::file, Printer::unwritable,
                                    Printer::none};
    return {adapters[byte & 3], (byte & 4) != 0, (byte & 8) == 0, printers[(byte >> 4) & 3]};
}

// The harness's own directory: drive C: (with the pictures and a subdirectory), an empty drive D:
// and the printer file; made once, emptied for each input, removed at exit.
struct Places {
    fs::path root;
    fs::path drive_c;
    fs::path drive_d;
    fs::path printer_file;
    fs::path outside_file;  // beside the drives, reached only by a link
};

Places places;

// The pictures C: starts with: two whole ones, one cut short, and in a subdirectory one under a
// long host name (a short alias in DOS) and more than a page of the picker.
struct Picture {
    const char* fixture;
    const char* name;        // in C:
    std::size_t keep_bytes;  // 0: all of it
};
constexpr Picture pictures_on_c[] = {
    {"density.bld", "DICHTE.BLD", 0},
    {"relief.qua", "RELIEF.QUA", 0},
    {"density.bld", "KURZ.BLD", 1000},
    {"density.bld", "BILDER/Langer Bildname.bld", 0},
};
constexpr int pictures_in_subdirectory = 30;

// The bytes of a fixture, read once.
const std::string& fixture_bytes(const std::string& name) {
    static std::map<std::string, std::string> read;
    auto [entry, added] = read.try_emplace(name);
    if (added &&
        !platform::read_host_file(std::string(ORBITA_FIXTURES) + "/" + name, entry->second))
        std::abort();
    return entry->second;
}

void write_host_file(const fs::path& path, const std::string& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) std::abort();
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) std::abort();
    if (std::fclose(out) != 0) std::abort();
}

void remove_places() {
    std::error_code ec;
    fs::remove_all(places.root, ec);
}

void make_places() {
    std::string pattern = (fs::temp_directory_path() / "orbita-program-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    places.root = pattern;
    places.drive_c = places.root / "c";
    places.drive_d = places.root / "d";
    places.printer_file = places.root / "printer.out";
    places.outside_file = places.root / "outside.bld";
    std::atexit(remove_places);
}

void fresh_drives() {
    std::error_code ec;
    fs::remove_all(places.drive_c, ec);
    fs::remove_all(places.drive_d, ec);
    fs::remove(places.printer_file, ec);
    fs::create_directories(places.drive_c / "BILDER");
    fs::create_directories(places.drive_d);
    for (const Picture& picture : pictures_on_c) {
        std::string bytes = fixture_bytes(picture.fixture);
        if (picture.keep_bytes) bytes.resize(picture.keep_bytes);
        write_host_file(places.drive_c / picture.name, bytes);
    }
    const std::string& density = fixture_bytes("density.bld");
    for (int i = 1; i <= pictures_in_subdirectory; ++i) {
        write_host_file(places.drive_c / "BILDER" / ("B" + std::to_string(i) + ".BLD"),
                        density.substr(0, 512));
    }
    // A garbled picture, names that are no ordinary file (a directory, a pipe), a link within
    // the drive, and a link out of it to a file that must stay as it is.
    std::string garbled = density;
    for (std::size_t i = 0; i < garbled.size(); i += 97) garbled[i] ^= 0x5A;
    write_host_file(places.drive_c / "DEFEKT.BLD", garbled);
    fs::create_directory(places.drive_c / "CD.BLD");
    if (mkfifo((places.drive_c / "AB.BLD").c_str(), 0644) != 0) std::abort();
    fs::create_symlink("DICHTE.BLD", places.drive_c / "LINK.BLD");
    write_host_file(places.outside_file, density);
    fs::create_symlink(places.outside_file, places.drive_c / "X.BLD");
    platform::dos::DriveMap map;
    map['C' - platform::dos::first_drive] = places.drive_c.string();
    map['D' - platform::dos::first_drive] = places.drive_d.string();
    // E: is a drive whose directory has gone, as a disk taken out.
    map['E' - platform::dos::first_drive] = (places.root / "gone").string();
    platform::dos::configure_dos_files(map);
}

// Every subsystem's program-wide state as at the start of a run.
void reset_program_state(const Machine& machine) {
    platform::reset_text_screen();
    platform::keyboard_buffer.bytes.clear();
    platform::mouse_driver = platform::MouseDriver{};
    platform::mouse_driver.installed = machine.mouse;
    platform::graph::reset_graphics_library();
    if (machine.printer == Printer::file)
        setenv("ORBITA_PRINTER", places.printer_file.c_str(), 1);
    else if (machine.printer == Printer::unwritable)
        setenv("ORBITA_PRINTER", (places.root / "no such directory" / "lpt1").c_str(), 1);
    else
        unsetenv("ORBITA_PRINTER");
    platform::reset_printer_port();
    setenv("ORBITA_ADAPTER", machine.adapter, 1);
    input::input_state = input::InputState{};
    masks::reset_mask_registry();
    masks::screen_state = masks::ScreenState{};
    masks::run_state = masks::RunState{};
    picker::picker_state = picker::PickerState{};
    graphics::reset_graphics_state();
    graphics::reset_world_state();
    graphics::reset_hardcopy_state();
    pictures::density_statistics = pictures::DensityStatistics{};
    numerics::angular_preparation = numerics::AngularPreparation{};
    numerics::radial_preparation = numerics::RadialPreparation{};
    shell::shared_state = shell::SharedState{};
    shell::menu_values = shell::MenuValues{};
}

// What the run left on the disk: no temporary file of an unfinished write, every picture still
// there, whole or replaced by a whole new one (a picture is at least one 512-byte record), and
// the file outside the drive untouched.
void check_drive_c() {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(places.drive_c)) {
        if (entry.path().filename().string().starts_with(".orbita-")) std::abort();
    }
    for (const Picture& picture : pictures_on_c) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(places.drive_c / picture.name, ec);
        if (ec || size == 0 || (size % 512 != 0 && size != picture.keep_bytes)) std::abort();
    }
    // No path leaves its drive, not even through a link.
    std::string outside;
    if (!platform::read_host_file(places.outside_file, outside) ||
        outside != fixture_bytes("density.bld"))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_places();
    // The Maskendatei and the information text come from the build; the fonts once for all runs.
    platform::set_program_directory(ORBITA_BUILD_DIR);
    platform::load_fonts();
    platform::set_termination_hook(end_program);
    unsetenv("ORBITA_DRIVES");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Machine machine = machine_of(data[0]);
    fresh_drives();
    reset_program_state(machine);
    auto frontend = std::make_unique<BoundedFrontend>(events_of(data + 1, size - 1));
    platform::set_frontend(std::move(frontend));
    char program[] = "orbita";
    char vga[] = "VGA";
    char* argv[] = {program, vga, nullptr};
    try {
        shell::run_program(machine.vga_argument ? 2 : 1, argv);
    } catch (const ProgramEnded& ended) {
        // Only "Programm beenden" ends the program; any other status is a run-time error. It
        // ends from the main menu, in text mode, with every saved screen given back.
        if (ended.exit_code != 0) std::abort();
        if (platform::graph::graphics_open() || !masks::screen_state.screen_stack.empty())
            std::abort();
    } catch (const platform::ScriptExhausted&) {
    }
    platform::set_frontend(nullptr);
    check_drive_c();
    return 0;
}
