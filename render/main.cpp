// orbita-render: the program's pictures at any size as PNG, SVG, PDF or picture file, from the
// command line.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "numerics/kernels/lane_width.h"
#include "platform/files.h"
#include "render/batch.h"
#include "render/commands.h"
#include "render/menu_bounds.h"
#include "render/messages.h"
#include "render/scene_output.h"

namespace {

constexpr const char* examples = R"(Examples:
  orbita-render density --n 4 --l 2 --m 0 --radius 50 --show psi2 --size 2400x2400 -o 4d.png
  orbita-render density --terms "1,3,2,1;2,4,3,-2" --radius 30 --range -0.01:0.02 -o sup.pdf
  orbita-render relief  --n 3 --l 2 --m 1 --radius 30 --lines 400 -o relief.svg
  orbita-render curves  --pairs "1,0;2,0;2,1;3,0;3,2" --radius 20 --fmax 0.6 -o curves.svg
  orbita-render screen  --picture density --n 4 --l 2 --m 0 --adapter vga -o screen.png
  orbita-render convert BILD.qua -o BILD.png
  orbita-render sheet   --n-max 4 -o orbitals.pdf
  orbita-render batch   atlas.txt      (a line each: density --n 4 --l 2 --m 0 -o 420.png)

The format follows the output's name: .png, .svg, .pdf, or .bld/.qua (a picture file the program
loads). Without --range the range is computed as the menus' automatic range. A batch file (or -
for standard input) holds one render a line, words split as a shell splits them, blank lines and
# comments skipped; its jobs run side by side on every core.
)";

// The options a picture subcommand shares, gathered as text and checked after parsing.
struct PictureOptions {
    std::int16_t n = 0, l = 0, m = 0;
    std::string terms, pairs, range, show = "psi", picture = "density";
    double radius = 0;
    std::int16_t lines = 0;
    double fmax = 0;
};

struct Parsed {
    std::string size = "1600x1200";
    std::string adapter = "ega";
    render::OutputChoices output;
};

void add_output(CLI::App* command, Parsed& parsed, bool with_size = true) {
    command
        ->add_option("-o,--output", parsed.output.path,
                     "the file to write (.png .svg .pdf .bld .qua)")
        ->required();
    if (with_size)
        command->add_option("--size", parsed.size, "WIDTHxHEIGHT in pixels (SVG, PDF: 1/96 inch)")
            ->capture_default_str();
    command->add_option("--adapter", parsed.adapter, "ega (640 x 350) or vga (640 x 480)")
        ->check(CLI::IsMember({"ega", "vga"}))
        ->capture_default_str();
}

// The menu fields' bounds, when the mask file could be read.
using KnownBounds = std::optional<render::MenuBounds>;

// What every run of a subcommand shares: the bounds read once, or why they could not be.
struct Setup {
    KnownBounds bounds;
    std::string bounds_problem;
};

// The check of a choice against the bounds of its menu field; none when they are not known, so
// that the help still shows.
CLI::Validator within(const KnownBounds& bounds, render::Bounds render::MenuBounds::*field) {
    if (!bounds) return CLI::Validator();
    const render::Bounds& b = (*bounds).*field;
    return CLI::Range(b.lowest, b.highest);
}
CLI::Validator within_whole(const KnownBounds& bounds, render::Bounds render::MenuBounds::*field) {
    if (!bounds) return CLI::Validator();
    const render::Bounds& b = (*bounds).*field;
    return CLI::Range(static_cast<int>(b.lowest), static_cast<int>(b.highest));
}

void add_state(CLI::App* command, PictureOptions& o, const KnownBounds& bounds) {
    using render::MenuBounds;
    command->add_option("--n", o.n, "principal quantum number (menu: 4)")
        ->check(within_whole(bounds, &MenuBounds::n));
    command->add_option("--l", o.l, "angular quantum number, 0 to n - 1 (menu: 2)")
        ->check(within_whole(bounds, &MenuBounds::l));
    command->add_option("--m", o.m, "magnetic quantum number, -l to l (menu: 0)")
        ->check(within_whole(bounds, &MenuBounds::m));
}

void add_plane(CLI::App* command, PictureOptions& o, const KnownBounds& bounds) {
    command
        ->add_option("--radius", o.radius,
                     "radius of the square in Bohr radii (menu: 50, superposition 10)")
        ->check(within(bounds, &render::MenuBounds::radius));
    command->add_option("--show", o.show, "psi, psi2, rpsi2 or rpsi_2")
        ->check(CLI::IsMember({"psi", "psi2", "rpsi2", "rpsi_2"}))
        ->capture_default_str();
    command->add_option("--range", o.range, "fmin:fmax (default: computed automatically)");
}

// The picture choices from the options: the menu's start values, then what was given.
std::string picture_choices(render::PictureKind kind, const CLI::App& command,
                            const PictureOptions& o, const render::MenuBounds& bounds,
                            render::PictureChoices& c) {
    using render::PictureKind;
    if (kind == PictureKind::density && !o.terms.empty()) kind = PictureKind::superposition;
    c = render::menu_start_values(kind);
    if (command.count("--radius")) c.radius = o.radius;
    if (kind == PictureKind::radial_plots) {
        if (!o.pairs.empty())
            if (std::string e = render::parse_pairs(o.pairs, bounds.most_curves, c.liste);
                !e.empty())
                return e;
        if (command.count("--fmax")) c.fmax = o.fmax;
        return {};
    }
    c.darstellung = *render::darstellung_of_word(o.show);
    if (kind == PictureKind::superposition) {
        if (command.count("--n") || command.count("--l") || command.count("--m"))
            return "--terms: give either --terms or --n, --l, --m";
        if (std::string e = render::parse_terms(o.terms, bounds.most_terms, c.liste); !e.empty())
            return e;
    } else {
        numerics::Zustand& term = c.liste.term(1);
        if (command.count("--n")) term.n = o.n;
        if (command.count("--l")) term.l = o.l;
        if (command.count("--m")) term.m = o.m;
    }
    if (kind == PictureKind::surface && command.count("--lines")) c.lines = o.lines;
    if (!o.range.empty()) {
        numerics::Wertebereich range;
        if (std::string e = render::parse_range(o.range, range); !e.empty()) return e;
        c.range = range;
    }
    return {};
}

// The directory of the running program.
std::string program_directory(const char* argv0) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path().string();
}

int usage_error(const std::string& message) {
    render::complain(message);
    return 2;
}

// Parses the words after the program's name and runs their subcommand; the exit status. A batch
// runs this for each of its lines, on several threads at once.
int run(std::vector<std::string> words, const Setup& setup) {
    CLI::App app{
        "orbita-render: the program's pictures at any size, as PNG, SVG, PDF or picture file"};
    app.name("orbita-render");
    app.footer(examples);
    app.require_subcommand(1);
    Parsed parsed;
    PictureOptions o;
    const KnownBounds& bounds = setup.bounds;

    CLI::App* density =
        app.add_subcommand("density", "the density picture, or a superposition with --terms");
    add_state(density, o, bounds);
    add_plane(density, o, bounds);
    density->add_option("--terms", o.terms,
                        "superposition \"c,n,l,m;...\", up to 4 terms, normalised");
    add_output(density, parsed);

    CLI::App* relief = app.add_subcommand("relief", "the relief of profile lines");
    add_state(relief, o, bounds);
    add_plane(relief, o, bounds);
    relief->add_option("--lines", o.lines, "profile lines (menu: 76)")
        ->check(within(bounds, &render::MenuBounds::lines));
    add_output(relief, parsed);

    CLI::App* curves = app.add_subcommand("curves", "the radial curves r\u00b2R(r)\u00b2");
    curves->add_option("--pairs", o.pairs,
                       "curves \"n,l;...\", up to 5 (menu: 1,0;2,0;3,0;4,0;5,0)");
    curves->add_option("--radius", o.radius, "the r axis's end in Bohr radii (menu: 50)")
        ->check(within(bounds, &render::MenuBounds::radius));
    curves->add_option("--fmax", o.fmax, "the top of the value axis (menu: 1.8)")
        ->check(within(bounds, &render::MenuBounds::curve_fmax));
    add_output(curves, parsed);

    CLI::App* screen =
        app.add_subcommand("screen", "the program's graphics screen of a picture, pixel for pixel");
    screen->add_option("--picture", o.picture, "density, superposition, relief or curves")
        ->check(CLI::IsMember({"density", "superposition", "relief", "curves"}))
        ->capture_default_str();
    add_state(screen, o, bounds);
    add_plane(screen, o, bounds);
    screen->add_option("--terms", o.terms, "superposition \"c,n,l,m;...\"");
    screen->add_option("--pairs", o.pairs, "curves \"n,l;...\"");
    screen->add_option("--lines", o.lines, "the relief's profile lines")
        ->check(within(bounds, &render::MenuBounds::lines));
    screen->add_option("--fmax", o.fmax, "the top of the curves' value axis")
        ->check(within(bounds, &render::MenuBounds::curve_fmax));
    add_output(screen, parsed);

    std::string input;
    CLI::App* convert =
        app.add_subcommand("convert", "a saved picture file (.bld, .qua) as the program shows it");
    convert->add_option("file", input, "the picture file")->required();
    add_output(convert, parsed);

    render::SheetChoices sheet_choices;
    CLI::App* sheet =
        app.add_subcommand("sheet", "every state (n, l, m) up to --n-max on one page, labelled");
    sheet->add_option("--n-max", sheet_choices.n_max, "the largest n")
        ->check(CLI::Range(1, render::largest_sheet_n))
        ->capture_default_str();
    double sheet_radius = 0;
    sheet->add_option("--radius", sheet_radius, "one radius for all (default: growing with n)")
        ->check(within(bounds, &render::MenuBounds::radius));
    sheet->add_option("--show", o.show, "psi, psi2, rpsi2 or rpsi_2")
        ->check(CLI::IsMember({"psi", "psi2", "rpsi2", "rpsi_2"}))
        ->capture_default_str();
    add_output(sheet, parsed);

    std::string batch_file;
    CLI::App* batch =
        app.add_subcommand("batch", "one render a line of a file, side by side on every core");
    batch->add_option("file", batch_file, "the batch file, - for standard input")->required();
    try {
        // CLI11 takes the words last first.
        std::reverse(words.begin(), words.end());
        app.parse(words);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what());
    }

    if (batch->parsed()) {
        if (render::batch_job_line() != 0) return usage_error("batch: a batch cannot run a batch");
        return render::run_batch(batch_file, [&setup](const std::vector<std::string>& line) {
            return run(line, setup);
        });
    }
    if (!convert->parsed() && !bounds) {
        render::complain(setup.bounds_problem);
        return 1;
    }
    render::OutputChoices& output = parsed.output;
    // A sheet is an A4 page: at 96 pixels an inch for SVG and PDF, at twice that as a PNG.
    if (sheet->parsed() && !sheet->count("--size"))
        parsed.size =
            render::format_of(output.path) == render::OutputFormat::png ? "1588x2246" : "794x1123";
    if (std::string e = render::parse_size(parsed.size, output.width_px, output.height_px);
        !e.empty())
        return usage_error(e);
    output.adapter = parsed.adapter == "vga" ? render::Adapter::vga : render::Adapter::ega;
    // Only the program's screen and its picture files need the stand-in PC; the other outputs are
    // drawn on a recording canvas. The PC is held until the output is written.
    std::unique_lock<std::mutex> pc;
    if (convert->parsed() || screen->parsed() ||
        (!sheet->parsed() &&
         render::format_of(output.path) == render::OutputFormat::picture_file)) {
        pc = render::hold_headless_pc();
        render::start_headless_pc(std::filesystem::current_path().string());
    }

    if (convert->parsed()) return render::convert_picture_file(input, output);
    if (sheet->parsed()) {
        sheet_choices.darstellung = *render::darstellung_of_word(o.show);
        if (sheet->count("--radius")) sheet_choices.radius = sheet_radius;
        return render::render_sheet(sheet_choices, output);
    }
    using render::PictureKind;
    CLI::App* command = density->parsed()  ? density
                        : relief->parsed() ? relief
                        : curves->parsed() ? curves
                                           : screen;
    PictureKind kind = command == relief   ? PictureKind::surface
                       : command == curves ? PictureKind::radial_plots
                                           : PictureKind::density;
    if (command == screen) {
        kind = o.picture == "relief"          ? PictureKind::surface
               : o.picture == "curves"        ? PictureKind::radial_plots
               : o.picture == "superposition" ? PictureKind::superposition
                                              : PictureKind::density;
        if (kind == PictureKind::superposition && o.terms.empty())
            return usage_error("--terms: the superposition needs its terms");
    }
    render::PictureChoices choices;
    if (std::string e = picture_choices(kind, *command, o, *bounds, choices); !e.empty())
        return usage_error(e);
    if (std::string e = render::check_choices(choices, *bounds); !e.empty()) return usage_error(e);
    return command == screen ? render::render_screen(choices, output)
                             : render::render_picture(choices, output);
}

}  // namespace

int main(int argc, char** argv) {
    // A misspelt ORBITA_LANES is refused, as the program refuses it, rather than ignored.
    if (const char* lanes = std::getenv("ORBITA_LANES");
        lanes && *lanes && !numerics::kernels::lane_width_named(lanes))
        return usage_error(std::string("ORBITA_LANES must be 1, 2 or 4, not \"") + lanes + "\"");
    // The choices' bounds come from the mask file the program reads, found as it finds it.
    platform::set_program_directory(program_directory(argv[0]));
    Setup setup;
    render::MenuBounds read_bounds;
    setup.bounds_problem = render::read_menu_bounds(read_bounds);
    if (setup.bounds_problem.empty()) setup.bounds = read_bounds;
    const int status = run(std::vector<std::string>(argv + 1, argv + argc), setup);
    render::release_font_caches();
    return status;
}
