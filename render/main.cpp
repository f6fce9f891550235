// orbita-render: the program's pictures at any size as PNG, SVG, PDF or picture file, from the
// command line.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "numerics/kernels/lane_width.h"
#include "numerics/plane.h"
#include "pictures/worker_pool.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "render/animate.h"
#include "render/animation_files.h"
#include "render/batch.h"
#include "render/cloud_command.h"
#include "render/commands.h"
#include "render/memory.h"
#include "render/menu_bounds.h"
#include "render/messages.h"
#include "render/scene_output.h"
#include "render/surface_command.h"
#include "render/value.h"
#include "solids/cloud.h"

namespace {

// Turns one command line into one render. run builds the CLI11 parser with options bound to its
// local structs, parses the words, refuses options that do nothing for the chosen output, turns
// the texts into render choices and checks path and memory before calling the renderer. Problems
// travel as strings, empty meaning none; a wrong request ends with status 2, an output or memory
// refusal with 1. A batch calls run again for its lines, several at once, so what one parse fills
// stays local and just the Setup that main read is shared.
constexpr const char* examples = R"(Examples:
  orbita-render density --n 4 --l 2 --m 0 --radius 50 --show psi2 --size 2400x2400 -o 4d.png
  orbita-render density --terms "1,3,2,1;2,4,3,-2" --radius 30 --range -0.01:0.02 -o sup.pdf
  orbita-render relief  --n 3 --l 2 --m 1 --radius 30 --lines 400 -o relief.svg
  orbita-render curves  --pairs "1,0;2,0;2,1;3,0;3,2" --radius 20 --fmax 0.6 -o curves.svg
  orbita-render screen  --picture density --n 4 --l 2 --m 0 --adapter vga -o screen.png
  orbita-render convert BILD.qua -o BILD.png
  orbita-render sheet   --n-max 4 -o orbitals.pdf
  orbita-render convert BILD.qua --partial -o BILD.png
  orbita-render sheet   --n-max 7 --size 8000x11300 --max-memory 2G -o atlas.pdf
  orbita-render density --n 3 --l 2 --m 1 --palette diverging --z-up -o 321.png
  orbita-render sheet   --n-max 3 --show psi2 --palette viridis -o viridis.pdf
  orbita-render density --n 3 --l 2 --m 0 --background white --size 1890x1890 --dpi 600 -o 8cm.pdf
  orbita-render density --n 2 --l 1 --m 0 --layout picture --background transparent -o slide.png
  orbita-render density --n 4 --l 1 --m 1 --axes --lang en -o axes.svg
  orbita-render density --n 1 --l 0 --m 0 --radius 10 --lang en -o 1s-readouts.png
  orbita-render relief  --n 3 --l 2 --m 1 --no-readouts -o relief-bare-legend.png
  orbita-render relief  --n 3 --l 2 --m 1 --layout screen -o relief-screen.png
  orbita-render relief  --n 3 --l 2 --m -2 --basis real --plane xy --radius 20 -o 3d_xy-relief.png
  orbita-render screen  --picture density --aspect -o screen-4x3.png
  orbita-render sheet   --n-max 3 --background white --lang en -o sheet.png
  orbita-render density --n 4 --l 2 --m 1 --plane 0,0,1:6 --show phase --radius 30 -o 421-phase.png
  orbita-render density --n 3 --l 2 --m -2 --basis real --plane xy --radius 20 -o 3d_xy.png
  orbita-render density --n 4 --l 3 --m -2 --basis real --plane 1,1,1:1 --radius 30 -o 4f_xyz.png
  orbita-render density --n 50 --l 25 --m 10 --plane 0,0,1:1000 --radius 5000 --show rpsi_2
                        --palette magma -o 50-25-10.png
  orbita-render density --terms "1,2,1,1;i,2,1,-1" --plane yz --up 0,0,1 --Z 2 --show im -o im.png
  orbita-render batch   atlas.txt      (a line each: density --n 4 --l 2 --m 0 -o 420.png)
  orbita-render value   --n 3 --l 2 --m 1 --at 1,0,2 --at 0,1.5,-2
  orbita-render value   --terms "1,2,1,1;0.3+0.4i,3,2,-1" --basis real --Z 2 --points pts.txt
  printf '0 0 1\n1 1 1\n' | orbita-render value --n 2 --l 1 --m 1 --points -
  orbita-render surface --n 3 --l 2 --m 0 --basis real --P 0.9 -o 3dz2.glb

The format follows the output's name: .png, .svg, .pdf, or .bld/.qua (a picture file the program
loads). Without --range the range is computed as the menus' automatic range. An option that does
nothing with the others given is refused (exit 2); so is a render that cannot be written or needs
more memory than --max-memory allows (exit 1). A damaged picture file is written only with
--partial. --palette viridis or magma colours the exact value at each pixel from fmin to fmax;
diverging is blue-white-red symmetric about 0 over the larger of |fmin| and |fmax|. --z-up turns
the square a quarter to the left, so that the quantisation axis z points up.
--layout figure (the default of density, relief and curves) fills the output's height with the
square, the relief's drawing or the curves' plot and writes the renderer's own legend beside it
(under a density square in an output about as tall as wide); picture is the bare square; screen
is the program's 4:3 screen. The figure's legend of density and relief reads out the state's
energy (hartree Eh and eV; a superposition's mean), <r>, <r^2>, an eigenstate's radial and angular
nodes and the probability of finding the electron within the radius (a percentage, "1 - 4.6e-7"
nearer 1), as far as the legend has room; --no-readouts (or --readouts=false) leaves them out.
density draws any plane: --plane xy, yz, xz or a normal A,B,C with its offset :D in a0, the square
centred on the plane's point nearest the nucleus, --up X,Y,Z the direction drawn upward (default
+z, for xy +y); --basis real the chemists' real orbitals (named in the legend: 3d_xy, 4f_xyz, ...),
--Z N an ion of charge 1 to 92 (lengths / Z), and --terms then takes up to 16 terms with complex
coefficients (0.3+0.4i, -i) as value does. --plane xz alone is the program's own picture. --show
re and im draw Re psi and Im psi; psi of a state whose psi is complex on the plane draws Re psi and
the legend says "Re Psi"; phase colours arg psi as a hue (0 red, pi/2 yellow-green, pi cyan,
3pi/2 blue-magenta; the legend's hue bar labels 0 to 2pi) darkened by |psi|^2 under the range
(--range or the automatic range of |psi|^2). A state of odd l + m vanishes on the xy plane (the
examples above lie 6 and 1000 a0 above it). relief takes the same options and --terms for the
relief of any plane's real quantity (every --show but phase). The program's screen (--layout
screen, picture files) draws the axis plane only, and refuses these options.
--background white or transparent draws texts and axes dark
(transparent for a white slide); the colour classes keep their colours.
--dpi sets the PNG's pHYs and the page size of SVG and PDF (size / dpi inches; else 96 an inch).
A batch file (or - for standard input) holds one render a line, words split as a shell splits
them, blank lines and # comments skipped; its jobs run side by side on every core.
value prints ψ at each point (x y z re im abs2, 17 significant digits, in the points' order);
a bad line of --points names its number (exit 2), an unreadable or too large file exits 1. In a
batch a value job's lines are written together when it ends. Its phase is Condon–Shortley,
ψ = R_nl·Y_lm (the program's own angular sign); value --help says the real basis's.
)";

// The options a picture subcommand shares, gathered as text and checked after parsing.
struct PictureOptions {
    // The zeros stand for "not given" and are not a state. picture_choices copies a number only
    // when its option was counted, so density --n 3 keeps the menu's l = 2 and m = 0 instead of
    // falling to 0.
    std::int16_t n = 0, l = 0, m = 0;
    // Subcommands that offer these options bind them to the same fields, which works because
    // exactly one subcommand is parsed. picture has an option under screen alone; elsewhere it
    // keeps its default and option_uses does not look at it.
    std::string terms, pairs, range, show = "psi", picture = "density";
    // Read only after the option was counted: without --radius a picture keeps the menu's radius
    // and an animation takes 20.
    double radius = 0;
    std::int16_t lines = 0;
    double fmax = 0;
    // These defaults and the charge of 1 describe the program's own axis plane. beyond_axis_plane
    // compares with the same literals, so a default changed here without changing it there would
    // send plain pictures down the path for arbitrary planes.
    std::string plane = "xz", up, basis = "complex";
    int nuclear_charge = 1;
};

// The density square's look: its palette and orientation.
struct LookOptions {
    // The word must be one palette_named knows, because its result is used without a test. The
    // list checked in add_palette_options sees to that for typed words, the default has to meet it
    // by itself.
    std::string palette = "classes";
    bool z_up = false;
};

// What the output options leave behind. The path goes straight into output, while size and adapter
// stay text until run knows the layout and format that decide the default size.
struct Parsed {
    // This default survives for the program's screen: screen, convert and --layout screen. For a
    // figure, a bare picture or a sheet without --size, run puts another text here before
    // parse_size reads it.
    std::string size = "1600x1200";
    std::string adapter = "ega";
    render::OutputChoices output;
};

// Binds the options to parsed by reference, so parsed must outlive the parse. The two switches
// leave out --size or --adapter for subcommands that have no use for them; cloud, animate and
// sheet take no adapter.
void add_output(CLI::App* command, Parsed& parsed, bool with_size = true,
                bool with_adapter = true) {
    // Being required, a missing -o is a parse error, which run reports with status 2 before a
    // subcommand's own checks start.
    command
        ->add_option("-o,--output", parsed.output.path,
                     "the file to write (.png .svg .pdf .bld .qua)")
        ->required();
    if (with_size)
        command->add_option("--size", parsed.size,
                            "WIDTHxHEIGHT in pixels, each side " +
                                std::to_string(render::smallest_side_px) + " to " +
                                std::to_string(render::largest_side_px) +
                                " (SVG, PDF: 1/96 inch or 1/dpi); default 1800x1200 figure, "
                                "1200x1200 picture, 1600x1200 screen, A4 sheet");
    if (with_adapter)
        command->add_option("--adapter", parsed.adapter, "ega (640 x 350) or vga (640 x 480)")
            ->check(CLI::IsMember({"ega", "vga"}))
            ->capture_default_str();
}

// --max-memory, for the subcommands whose renders grow with the output's size.
void add_memory_option(CLI::App* command, std::string& max_memory) {
    // The text is kept raw so that read_max_memory can name the option in its message. In run one
    // string serves density, relief, curves and sheet; cloud has its own in CloudOptions.
    command->add_option("--max-memory", max_memory,
                        "refuse a render that needs more, such as 4G or 512M (default: half the "
                        "memory available)");
}

// The allowance --max-memory gives, none without it; else what is wrong with it.
std::string read_max_memory(const std::string& text, std::optional<std::uint64_t>& allowance) {
    // No text leaves the allowance empty, which memory_refused later takes as a request for the
    // default. An empty result therefore means "nothing wrong", not "a size was given".
    if (text.empty()) return {};
    allowance = render::parse_memory_size(text);
    if (allowance) return {};
    return "--max-memory: \"" + text + "\" is not a size (such as 4G, 512M or 300000000)";
}

// 1 with the reason when the render's estimate does not fit the memory it may take: what
// --max-memory gave, else the default. Else the render holds its estimate while it runs, so that
// a batch's renders side by side stay within the allowance together.
int memory_refused(std::optional<std::uint64_t> given, std::uint64_t estimate,
                   std::optional<render::MemoryHold>& hold) {
    // The default is asked for at the time of the check and not at parsing. memory_problem is also
    // told whether the allowance was given, since the number alone does not show it.
    const std::uint64_t allowance = given ? *given : render::default_memory_allowance();
    const std::string problem = render::memory_problem(estimate, allowance, given.has_value());
    if (problem.empty()) {
        // The hold is built in the caller's optional because it has to last as long as the render.
        // A local one would be released on return, before the render had started, and a batch's
        // jobs would no longer count against each other.
        hold.emplace(estimate, allowance);
        return 0;
    }
    render::complain(problem);
    return 1;
}

void add_palette_options(CLI::App* command, LookOptions& look) {
    // The member check matters beyond the message: look_choices and the sheet branch of run use
    // palette_named's result directly, so a word added to this list must be known there too.
    command
        ->add_option("--palette", look.palette,
                     "classes (the program's 13), or each pixel's value in viridis, magma, "
                     "diverging")
        ->check(CLI::IsMember({"classes", "viridis", "magma", "diverging"}))
        ->capture_default_str();
    command->add_flag("--z-up", look.z_up,
                      "the quantisation axis z up, as textbooks draw it (the program's: right)");
}

// The figure options as given, checked after parsing.
struct FigureOptions {
    // The defaults must themselves be words the member checks accept, as figure_choices converts
    // them without testing the result.
    std::string layout = "figure", background = "black", lang = "de";
    // 0 means that no --dpi was given. It cannot be typed, since the option's range starts at 1,
    // so a 0 in the output choices is unambiguous.
    int dpi = 0;
    bool axes = false, aspect = false;
    bool readouts = true;
};

// --readouts (--no-readouts or --readouts=false for none) where the renderer lays out a legend.
void add_readouts_option(CLI::App* command, FigureOptions& f) {
    // Both spellings are one CLI11 option, the exclamation mark making the second set false. Its
    // count therefore rises for --no-readouts too, and figure_choices refuses either spelling,
    // under the name --readouts, where there is no legend to change.
    command->add_flag("--readouts,!--no-readouts", f.readouts,
                      "the state's energy, <r>, <r\u00b2>, nodes and probability within the radius "
                      "in the figure's legend (default: on)");
}

// Why --readouts does nothing in the layout of the command, empty when it does something.
std::string readouts_refused(const CLI::App& command, render::Layout layout, bool picture_file) {
    // The file format is tested first because figure_choices asks this before it forces the layout
    // to screen. For density -o a.bld --readouts the layout still reads figure here, and the
    // layout tests below would let it pass.
    if (picture_file) return "--readouts: a picture file holds the program's screen alone";
    if (layout == render::Layout::screen)
        return "--readouts: the screen layout has the program's own legend";
    if (layout == render::Layout::picture) return "--readouts: the picture layout has no legend";
    // Decided by the subcommand's name, as the layout does not tell curves from density: both
    // default to figure. The test comes last, so curves in another layout get the reason for that
    // layout.
    if (command.get_name() == "curves")
        return "--readouts: the curves are several states; their legend reads none out";
    return {};
}

// --background and --dpi for every output; --lang where the renderer writes its own words, --layout
// and --axes where it lays out the picture, --aspect for the program's screen.
void add_figure_options(CLI::App* command, FigureOptions& f, bool lang, bool layout, bool aspect) {
    command->add_option("--background", f.background, "black, white or transparent")
        ->check(CLI::IsMember({"black", "white", "transparent"}))
        ->capture_default_str();
    // The lower bound of 1 keeps 0 free as the mark for "not given".
    command->add_option("--dpi", f.dpi, "pixels an inch of the file, 1 to 100000 (PNG pHYs, page)")
        ->check(CLI::Range(1, 100000));
    if (lang)
        command->add_option("--lang", f.lang, "the legend's words: de or en")
            ->check(CLI::IsMember({"de", "en"}))
            ->capture_default_str();
    // The readouts come along with the layout because they live in the figure's legend. cloud asks
    // for no layout here: it adds its own --layout without the word screen, and then the readouts
    // by themselves.
    if (layout) {
        command->add_option("--layout", f.layout, "figure, picture or screen")
            ->check(CLI::IsMember({"figure", "picture", "screen"}))
            ->capture_default_str();
        command->add_flag("--axes", f.axes, "ticks in a0 along the square's edges, the value axis");
        add_readouts_option(command, f);
    }
    if (aspect)
        command->add_flag("--aspect", f.aspect, "a PNG at 4:3 with whole pixels (1440 x 1080)");
}

// The figure choices of the output; a usage error when an option does not fit the layout.
std::string figure_choices(const CLI::App& command, const FigureOptions& f,
                           render::OutputChoices& output) {
    // screen, convert and sheet have no --layout, and they count as the screen layout. has_layout
    // is kept because the --lang check below must tell a chosen screen layout from a sheet, whose
    // --lang does have an effect.
    const bool has_layout = command.get_option_no_throw("--layout") != nullptr;
    output.figure.layout = has_layout ? *render::layout_of_word(f.layout) : render::Layout::screen;
    // The star needs a value. The member checks in add_figure_options have already turned away
    // other words, so the two lists have to grow together.
    output.figure.background = *render::background_of_word(f.background);
    output.figure.language = *platform::parse_language(f.lang);
    output.figure.axes = f.axes;
    output.figure.readouts = f.readouts;
    output.dpi = f.dpi;
    output.aspect = f.aspect;
    // Asks through the lookup that does not throw: this function serves subcommands with different
    // option sets, and CLI11's plain count throws for an option the subcommand does not have.
    auto given = [&command](const char* name) {
        const CLI::Option* option = command.get_option_no_throw(name);
        return option != nullptr && option->count() > 0;
    };
    // Empty for a name whose format is unknown. The comparisons below are then unequal to a
    // picture file or PNG, so such a name is not taken for either.
    const std::optional<render::OutputFormat> format = render::format_of(output.path);
    if (given("--readouts"))
        if (std::string e = readouts_refused(command, output.figure.layout,
                                             format == render::OutputFormat::picture_file);
            !e.empty())
            return e;
    // A picture file refuses these options even with a value that would fit, such as --layout
    // screen. After the loop the layout is set to screen, which later code relies on:
    // plane_refused gets it, and run picks the default size by it.
    if (format == render::OutputFormat::picture_file) {
        for (const char* name : {"--layout", "--background", "--dpi", "--axes", "--lang"})
            if (given(name))
                return std::string(name) + ": a picture file holds the program's screen alone";
        output.figure.layout = render::Layout::screen;
    }
    // An unknown format is refused here as well, as it is unequal to PNG.
    if (f.aspect && format != render::OutputFormat::png)
        return "--aspect: for a PNG; SVG and PDF pages show the screen at 4:3 already";
    if (output.figure.layout == render::Layout::screen) {
        if (f.axes) return "--axes: the screen layout has the program's own axes";
        // has_layout keeps sheet out of this refusal: its layout also reads screen, yet sheet
        // --lang en is a valid request.
        if (has_layout && given("--lang"))
            return "--lang: the screen layout has the program's own legend";
    }
    if (output.figure.layout == render::Layout::picture && given("--lang"))
        return "--lang: the picture layout has no words";
    return {};
}

// The menu fields' bounds, when the mask file could be read.
using KnownBounds = std::optional<render::MenuBounds>;

std::string number_text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// " lowest to highest" of a menu field after the words given, for a help text; empty when the
// bounds are not known.
std::string bounds_text(const KnownBounds& bounds, render::Bounds render::MenuBounds::*field,
                        const std::string& words) {
    // The leading words go too when the bounds are unknown, so the help sentence closes up instead
    // of ending in ", each " with nothing after it.
    if (!bounds) return {};
    const render::Bounds& b = (*bounds).*field;
    return words + number_text(b.lowest) + " to " + number_text(b.highest);
}
// What every run of a subcommand shares: the bounds read once, or why they could not be.
struct Setup {
    // Filled by main exactly when bounds_problem is empty, so one of the two tells the whole
    // story. run reports the problem just for subcommands that need the bounds, which keeps the
    // help, value, cloud and convert working without the mask file.
    KnownBounds bounds;
    std::string bounds_problem;
};

// The check of a choice against the bounds of its menu field; none when they are not known, so
// that the help still shows.
CLI::Validator within(const KnownBounds& bounds, render::Bounds render::MenuBounds::*field) {
    // A default-built validator accepts whatever it is given. The option is then unchecked at this
    // point, but run stops pictures and sheets after the parse if the bounds are missing.
    if (!bounds) return CLI::Validator();
    const render::Bounds& b = (*bounds).*field;
    return CLI::Range(b.lowest, b.highest);
}
// The same for whole-number fields. The range is built of int, so CLI11 reads the text as an int
// to check it and 2.5 is refused rather than cut to 2; the help shows the bounds without decimals
// as well.
CLI::Validator within_whole(const KnownBounds& bounds, render::Bounds render::MenuBounds::*field) {
    if (!bounds) return CLI::Validator();
    const render::Bounds& b = (*bounds).*field;
    return CLI::Range(static_cast<int>(b.lowest), static_cast<int>(b.highest));
}

// The help of the list options, with their lengths and the coefficients' bounds when known.
std::string terms_text(const KnownBounds& bounds) {
    // Without the bounds the count is replaced by words and the part about the coefficients
    // disappears, so the sentence reads correctly in both cases.
    return "superposition \"c,n,l,m;...\", up to " +
           (bounds ? std::to_string(bounds->most_terms) + " terms"
                   : std::string("the menu's terms")) +
           bounds_text(bounds, &render::MenuBounds::coefficient, ", each c ") + ", normalised";
}
std::string pairs_text(const KnownBounds& bounds) {
    return "curves \"n,l;...\", up to " +
           (bounds ? std::to_string(bounds->most_curves) : std::string("the menu's")) + " curves";
}

// These validators look at one number alone. Relations between them, such as l below n or m within
// -l to l, cannot be settled here, because the menu may supply the numbers that were not typed.
void add_state(CLI::App* command, PictureOptions& o, const KnownBounds& bounds) {
    using render::MenuBounds;
    command->add_option("--n", o.n, "principal quantum number (menu: 4)")
        ->check(within_whole(bounds, &MenuBounds::n));
    command->add_option("--l", o.l, "angular quantum number, 0 to n - 1 (menu: 2)")
        ->check(within_whole(bounds, &MenuBounds::l));
    command->add_option("--m", o.m, "magnetic quantum number, -l to l (menu: 0)")
        ->check(within_whole(bounds, &MenuBounds::m));
}

// Shared by density, relief, screen and animate. screen cannot draw another plane, but it takes
// these options so that plane_refused can answer with a reason instead of CLI11 reporting an
// unknown option.
void add_plane(CLI::App* command, PictureOptions& o, const KnownBounds& bounds) {
    command
        ->add_option("--radius", o.radius,
                     "radius of the square in Bohr radii (menu: 50, superposition 10)")
        ->check(within(bounds, &render::MenuBounds::radius));
    command
        ->add_option("--show", o.show,
                     "psi, psi2, rpsi2 or rpsi_2; re, im or phase (hue arg psi, brightness "
                     "|psi|\u00b2) of any plane")
        ->check(CLI::IsMember({"psi", "psi2", "rpsi2", "rpsi_2", "re", "im", "phase"}))
        ->capture_default_str();
    // Taken as plain text: parse_plane and parse_up read it in plane_view_choices, after the
    // parse, so a malformed plane is reported by those functions and not by CLI11.
    command->add_option("--plane", o.plane,
                        "xz (the program's), xy, yz, or a normal A,B,C with an offset :D in a0");
    command->add_option("--up", o.up, "X,Y,Z: the direction drawn upward in the plane");
    command->add_option("--basis", o.basis, "complex (e^(im\u03c6)) or real (cos, sin |m|\u03c6)")
        ->check(CLI::IsMember({"complex", "real"}))
        ->capture_default_str();
    command->add_option("--Z", o.nuclear_charge, "nuclear charge of a hydrogen-like ion, 1 to 92")
        ->check(CLI::Range(1, numerics::max_nuclear_charge))
        ->capture_default_str();
    // Kept as text because an empty string is what asks for the automatic range; picture_choices
    // and animate_command parse it only when it is not empty.
    command->add_option("--range", o.range,
                        "fmin:fmax" + bounds_text(bounds, &render::MenuBounds::range, ", each ") +
                            ", fmin below fmax (default: computed automatically)");
}

// The options of any plane, basis, charge and complex state given, and whether they ask for more
// than the program's own picture of the axis plane.
// The relief's terms are always a state of any plane's: the program's relief has none.
bool plane_options_given(const CLI::App& command, const PictureOptions& o) {
    // Goes by what was typed, not by its value, so --plane xz counts although it is the default.
    // The name must be tested before --terms is counted: curves has no such option, and CLI11's
    // count would throw there.
    return command.count("--plane") || command.count("--up") || command.count("--basis") ||
           command.count("--Z") || o.show == "re" || o.show == "im" || o.show == "phase" ||
           (command.get_name() == "relief" && command.count("--terms"));
}
bool beyond_axis_plane(const CLI::App& command, const PictureOptions& o,
                       const render::MenuBounds& bounds) {
    // Goes by values where plane_options_given goes by presence: density --plane xz --Z 1 gives
    // options but does not leave the axis plane, and stays the program's own picture. --up is the
    // exception, as its empty default is no direction to compare with.
    if (o.plane != "xz" || command.count("--up") || o.basis != "complex" || o.nuclear_charge != 1 ||
        o.show == "re" || o.show == "im" || o.show == "phase")
        return true;
    // A single state in the axis plane, with nothing else changed, is the menus' own picture.
    if (!command.count("--terms")) return false;
    if (command.get_name() == "relief") return true;
    // Today's terms: real coefficients within the menu's bounds, as many as the menu takes.
    numerics::Zustandsliste liste;
    // Terms the menu's parser refuses are not an error yet. They are handed on as a state of the
    // any-plane kind, where parse_complex_terms reads them again and words the complaint if it
    // cannot take them either.
    if (!render::parse_terms(o.terms, bounds.most_terms, liste).empty()) return true;
    // Terms are numbered from 1, so the loop includes count. One coefficient outside the menu's
    // bounds is enough to leave the menu's picture.
    for (int k = 1; k <= liste.count; ++k)
        if (!bounds.coefficient.holds(liste.term(k).coefficient)) return true;
    return false;
}

// Why the options of any plane do nothing here; empty when they may be given.
std::string plane_refused(const CLI::App& command, const PictureOptions& o, bool screen_output) {
    // Picks the option to blame, in a fixed order when several were given. Null means that none of
    // them was, and then the only remaining cause is a --show of re, im or phase.
    const char* first = command.count("--plane")                                     ? "--plane"
                        : command.count("--up")                                      ? "--up"
                        : command.count("--basis")                                   ? "--basis"
                        : command.count("--Z")                                       ? "--Z"
                        : command.get_name() == "relief" && command.count("--terms") ? "--terms"
                                                                                     : nullptr;
    // Built before it is known whether there is anything to refuse. With a plain --show psi the
    // text would be wrong, but the next line returns before it is used.
    const std::string option = first ? std::string(first) : "--show " + o.show;
    if (!plane_options_given(command, o)) return {};
    if (command.get_name() == "curves")
        return option +
               ": the curves are radial, r\u00b2R(r)\u00b2 of the pairs n, l; not yet for a "
               "plane, basis or charge";
    // Tested before the screen, so relief --show phase --layout screen gets the reason that would
    // still hold after changing the layout.
    if (command.get_name() == "relief" && o.show == "phase")
        return "--show phase: a relief shows one real quantity (psi, psi2, rpsi2, rpsi_2, re or "
               "im)";
    // screen_output covers density and relief drawn as the program's screen, by --layout screen or
    // by a picture file's name; the subcommand screen is caught by its own name.
    if (command.get_name() == "screen" || screen_output)
        return option +
               ": the program's screen has the axis plane only (use --layout figure or "
               "picture)";
    return {};
}

// The state, plane and quantity of a density or relief of any plane; what is wrong, naming the
// option.
std::string plane_view_choices(const CLI::App& command, const PictureOptions& o,
                               render::PictureChoices& c) {
    // Filled apart from c and moved into it at the very end, so that an early return with a
    // problem leaves the caller's choices as they were.
    render::PlaneView view;
    // Without --terms the state is the first term of c.liste, into which picture_choices has
    // already put --n, --l and --m over the menu's values. animate requires --terms and so does
    // not come this way.
    const bool single = !command.count("--terms");
    if (single) {
        const numerics::Zustand& term = c.liste.term(1);
        view.state.terms = {numerics::ComplexTerm{1.0, term.n, term.l, term.m}};
    } else if (std::string e = render::parse_complex_terms(o.terms, view.state.terms); !e.empty()) {
        return e;
    }
    view.state.basis = o.basis == "real" ? numerics::Basis::real : numerics::Basis::complex;
    view.state.nuclear_charge = o.nuclear_charge;
    if (std::string e = render::state_problem(view.state, single); !e.empty()) return e;
    // As the program normalises its lists: the picture and the legend's terms alike.
    numerics::normalise_complex_coefficients(view.state.terms);
    if (std::string e = numerics::parse_plane(o.plane, view.plane); !e.empty()) return e;
    // Left empty when --up is absent, so that plane_frame_of can tell "choose the default" from a
    // direction that was given.
    std::optional<numerics::Vector3> up;
    if (command.count("--up")) {
        up.emplace();
        if (std::string e = numerics::parse_up(o.up, *up); !e.empty()) return e;
    }
    // The frame is built with c.radius, so a caller has to set the radius first. Setting it
    // afterwards would leave the frame and the choices describing squares of different size.
    if (std::string e = numerics::plane_frame_of(view.plane, up, c.radius, view.frame); !e.empty())
        return e;
    using render::PlaneShown;
    // psi is the fallback of the chain. That is harmless as long as the words --show accepts in
    // add_plane match the ones listed here; a word added there alone would silently draw psi.
    view.shown = o.show == "psi2"     ? PlaneShown::psi2
                 : o.show == "rpsi2"  ? PlaneShown::rpsi2
                 : o.show == "rpsi_2" ? PlaneShown::rpsi_2
                 : o.show == "re"     ? PlaneShown::re
                 : o.show == "im"     ? PlaneShown::im
                 : o.show == "phase"  ? PlaneShown::phase
                                      : PlaneShown::psi;
    // The menus' own state stands in for the checks of the radius and range that follow.
    const double radius = c.radius;
    // Saved along with the radius because the next assignment replaces the whole struct. A further
    // choice that should outlast this function has to be carried over in the same way.
    const std::optional<numerics::Wertebereich> range = c.range;
    const std::int16_t lines = c.lines;
    // A superposition becomes a density here: its terms now live in the plane view, and the menu's
    // own term list no longer says what is drawn. The relief keeps its kind.
    c = render::menu_start_values(c.kind == render::PictureKind::surface
                                      ? render::PictureKind::surface
                                      : render::PictureKind::density);
    c.radius = radius;
    c.range = range;
    c.lines = lines;
    c.plane_view = std::move(view);
    return {};
}

// The picture choices from the options: the menu's start values, then what was given.
std::string picture_choices(render::PictureKind kind, const CLI::App& command,
                            const PictureOptions& o, const render::MenuBounds& bounds,
                            render::PictureChoices& c) {
    using render::PictureKind;
    // This also reaches screen --picture density --terms, which is thereby drawn as a
    // superposition. A relief has the kind surface and is not changed by its terms.
    if (kind == PictureKind::density && command.count("--terms")) kind = PictureKind::superposition;
    // Everything not typed comes from the menu, which is why the lines below test counts and not
    // values: a 0 in the options may just be an unused default.
    c = render::menu_start_values(kind);
    if (command.count("--radius")) c.radius = o.radius;
    // Curves are finished here, for screen --picture curves as well. The code below counts --n and
    // --terms, which the curves subcommand does not have.
    if (kind == PictureKind::radial_plots) {
        if (command.count("--pairs"))
            if (std::string e = render::parse_pairs(o.pairs, bounds.most_curves, c.liste);
                !e.empty())
                return e;
        if (command.count("--fmax")) c.fmax = o.fmax;
        return {};
    }
    // Both tests are needed. density --plane xz gives an option but stays the program's own
    // picture. A superposition typed without a plane option fails the first test, so its terms go
    // to parse_terms; the same terms with --plane xz are looked at more closely and may go to the
    // complex reader.
    const bool any_plane = (command.get_name() == "density" || command.get_name() == "relief") &&
                           plane_options_given(command, o) && beyond_axis_plane(command, o, bounds);
    // The condition guards the star. re, im and phase make any_plane true for density and relief,
    // and plane_refused has turned them away for screen, so one of the four words with a
    // Darstellung remains.
    if (!any_plane) c.darstellung = *render::darstellung_of_word(o.show);
    // Only the conflict is settled here; the terms themselves are read at the end by
    // plane_view_choices. The check would otherwise be missed, as this path skips the
    // superposition branch below.
    if (any_plane && command.count("--terms")) {
        if (command.count("--n") || command.count("--l") || command.count("--m"))
            return "--terms: give either --terms or --n, --l, --m";
    } else if (kind == PictureKind::superposition) {
        if (command.count("--n") || command.count("--l") || command.count("--m"))
            return "--terms: give either --terms or --n, --l, --m";
        if (std::string e = render::parse_terms(o.terms, bounds.most_terms, c.liste); !e.empty())
            return e;
    } else {
        // Works on the menu's first term in place, so numbers not given keep the menu's value, and
        // plane_view_choices finds the result in the same term.
        numerics::Zustand& term = c.liste.term(1);
        if (command.count("--n")) term.n = o.n;
        if (command.count("--l")) term.l = o.l;
        if (command.count("--m")) term.m = o.m;
    }
    if (kind == PictureKind::surface && command.count("--lines")) c.lines = o.lines;
    // Without --range the choices keep what the menu starts with, and the range is computed
    // automatically.
    if (!o.range.empty()) {
        numerics::Wertebereich range;
        if (std::string e = render::parse_range(o.range, range); !e.empty()) return e;
        c.range = range;
    }
    // Last on purpose: it reads the radius, range, lines and first term set above and then
    // replaces the rest of c.
    if (any_plane) return plane_view_choices(command, o, c);
    return {};
}

// The square's look into the choices; what is wrong when the output cannot show it: a picture file
// holds the program's own screen.
std::string look_choices(const LookOptions& look, const render::OutputChoices& output,
                         render::PictureChoices& choices) {
    // Call this after the choices are otherwise complete. menu_start_values and plane_view_choices
    // assign the whole struct and would wipe a palette or orientation set earlier.
    choices.palette = *render::palette_named(look.palette);
    choices.z_up = look.z_up;
    if (render::format_of(output.path) != render::OutputFormat::picture_file) return {};
    if (choices.palette != render::Palette::classes)
        return "--palette " + look.palette +
               ": a picture file (.bld, .qua) holds the program's screen in its colour classes";
    if (choices.z_up)
        return "--z-up: a picture file (.bld, .qua) holds the program's screen as "
               "it lies";
    return {};
}

// The directory of the running program.
std::string program_directory(const char* argv0) {
    std::error_code ec;
    // The link leads to the real executable even when the shell found it through PATH and argv[0]
    // is a bare name. With a relative argv[0] the fallback merely joins the current directory,
    // without searching PATH.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) self = std::filesystem::absolute(argv0, ec);
    return self.parent_path().string();
}

// Returns the status so that a check can report and leave in one statement.
int usage_error(const std::string& message) {
    render::complain(message);
    return 2;
}

// 1 with the reason when the output cannot be written, before anything is computed for it; an
// unknown format is left to the subcommand, which names it.
int output_refused(const std::string& path) {
    if (!render::format_of(path)) return 0;
    const std::string problem = platform::output_problem(path);
    if (problem.empty()) return 0;
    render::complain(problem);
    return 1;
}

// An option of a subcommand and whether it does anything with the values given, with the reason
// when it does not.
struct OptionUse {
    // why_not is read only when used is false, so a list may carry a reason beside an option that
    // is in use. The name is a bare pointer and must point at text that lasts, as the literals
    // here do.
    const char* option;
    bool used;
    std::string why_not;
};

// The first option given that does nothing here, named with the reason; empty when there is none.
std::string unused_option(const CLI::App& command, const std::vector<OptionUse>& uses) {
    // The order of the list decides which option is named when several do nothing. The count is
    // reached just for unused entries, and it throws for an option the subcommand lacks, so
    // option_uses must list options that the subcommand has.
    for (const OptionUse& use : uses)
        if (!use.used && command.count(use.option)) return use.option + (": " + use.why_not);
    return {};
}

// The subcommands whose options depend on one another.
enum class Subcommand { picture, screen, convert, sheet };

// The options a subcommand has that the output or the picture leaves unused.
std::vector<OptionUse> option_uses(Subcommand subcommand, const std::string& picture,
                                   std::optional<render::OutputFormat> format) {
    using render::OutputFormat;
    // An empty format makes both flags false, so an unknown name is treated like a pixel output
    // here.
    const bool picture_file = format == OutputFormat::picture_file;
    const bool vector = format == OutputFormat::svg || format == OutputFormat::pdf;
    std::vector<OptionUse> uses;
    if (subcommand == Subcommand::screen || subcommand == Subcommand::convert)
        uses.push_back({"--size", vector,
                        "the screen is written pixel for pixel; --size is for .svg and .pdf"});
    if (subcommand == Subcommand::screen) {
        const std::string not_drawn = "--picture " + picture + " does not use it";
        const bool curves = picture == "curves", relief = picture == "relief";
        for (const char* state : {"--n", "--l", "--m", "--show", "--range"})
            uses.push_back({state, !curves, not_drawn});
        // Allowed for density as well as superposition, because picture_choices turns a density
        // with terms into one.
        uses.push_back({"--terms", !curves && !relief, not_drawn});
        uses.push_back({"--pairs", curves, not_drawn});
        uses.push_back({"--fmax", curves, not_drawn});
        uses.push_back({"--lines", relief, not_drawn});
    } else if (subcommand == Subcommand::picture) {
        uses.push_back({"--size", !picture_file,
                        "a picture file (.bld, .qua) holds the program's screen, of its own size"});
        uses.push_back({"--adapter", picture_file,
                        "only a picture file (.bld, .qua) is drawn on the program's screen"});
    }
    // Empty for sheet, which matches neither branch.
    return uses;
}

// The value subcommand's options as given.
struct ValueOptions {
    render::StateOptions state;
    std::string points;
    std::vector<std::string> at;
};

// The phase convention of numerics/complex_psi.h, in the value subcommand's help.
constexpr const char* value_phase =
    R"(Phase: Condon–Shortley: ψ = R_nl·Y_lm (the program's own angular sign is that phase: Θ_lm
carries (-1)^m for m > 0 and no sign for m < 0, and ψ_n,l,-m = (-1)^m·conj ψ_nlm).
Real basis (--basis real): m = 0 ψ_nl0, m > 0 √2·R·Θ·cos|m|φ, m < 0 √2·R·Θ·sin|m|φ, with
Θ = Θ_l,-|m| without sign, so that 2p_x is positive on the positive x axis and 2p_y on y.
Points are in a0 whatever --Z is: an ion's lengths scale by 1/Z and ψ by Z^(3/2).
Examples:
  orbita-render value --n 3 --l 2 --m 1 --at 1,0,2 --at 0,1.5,-2
  orbita-render value --terms "1,2,1,1;0.3+0.4i,3,2,-1" --basis real --Z 2 --points pts.txt
  printf '0 0 1\n1 1 1\n' | orbita-render value --n 2 --l 1 --m 1 --points -
)";

CLI::App* add_value_command(CLI::App& app, ValueOptions& v) {
    CLI::App* value = app.add_subcommand(
        "value", "ψ at points as text: a line x y z re im abs2 a point, 17 significant digits");
    value->footer(value_phase);
    render::add_state_options(*value, v.state, "c complex: 1, -0.5, 0.3+0.4i, 2i, -i, 1e-3-2e-3i");
    // A vector option would by default swallow the words that follow it. With extra arguments off
    // one --at takes one word, so repeating it collects the points in order and does not eat what
    // comes next.
    value->add_option("--at", v.at, "a point X,Y,Z in a0; repeatable, the lines in this order")
        ->allow_extra_args(false);
    value->add_option("--points", v.points,
                      "a file (- for standard input) of one point \"x y z\" in a0 a line; blank "
                      "lines and # comments skipped, read as it comes");
    return value;
}

// The value subcommand from its options: checked (status 2 naming the option), then run.
int value_command(const CLI::App& command, const ValueOptions& v) {
    render::ValueChoices choices;
    if (std::string e = render::state_of_options(command, v.state, choices.state); !e.empty())
        return usage_error(e);
    // An empty count is the normal case of --at. The two sources exclude each other because the
    // output has one line a point in the order of its one source.
    if (command.count("--points")) {
        if (command.count("--at")) return usage_error("--at: give either --at or --points");
        // batch_job_line is 0 outside a batch. Inside one the jobs run side by side and would tear
        // the one input stream apart between them.
        if (v.points == "-" && render::batch_job_line() != 0)
            return usage_error("--points -: a batch's jobs cannot share standard input");
        choices.points_file = v.points;
    } else {
        for (const std::string& text : v.at) {
            const std::optional<render::SpacePoint> point = render::parse_at(text);
            if (!point) return usage_error("--at " + text + ": not X,Y,Z (such as 1.5,0,-2)");
            choices.at.push_back(*point);
        }
        // Reached when neither --at nor --points was given; an --at that cannot be read has
        // already returned above.
        if (choices.at.empty()) return usage_error("--at: no point (--at X,Y,Z or --points FILE)");
    }
    return render::print_values(choices);
}

// The cloud subcommand's options as given.
struct CloudOptions {
    render::StateOptions state;
    std::string colour = "phase", view = "35,25", max_memory;
    // The default lies within the range that add_cloud_command checks.
    std::size_t points = 100'000;
    std::uint64_t seed = 1;
    // 0 is just a filler: cloud_command passes the radius on only if it was given, and otherwise
    // leaves the request's own default, which stands for a radius fitted to the state.
    double radius = 0;
    bool volume = false, cut = false;
};

// The cloud subcommand's help after its options.
constexpr const char* cloud_help =
    R"(A single state's points are drawn exactly: r from r²R², cos θ from Θ², φ uniformly (complex
basis) or from cos² or sin² |m|φ (real basis); a superposition's by rejection against its terms.
Point k comes from the seed and k alone, so a seed gives the same points on any cores. The
points are seen from --view (default a three-quarter view), --cut taking away the octant that
faces the viewer, and blended additively; --volume
renders |ψ|² emitting and absorbing light along each ray instead. .ply holds the points in a0
with their colours (binary little endian).
Examples:
  orbita-render cloud --n 3 --l 2 --m 0 --basis real --points 200000 -o 3dz2-cloud.png
  orbita-render cloud --n 4 --l 2 --m 1 --volume --view 30,20 -o 421-volume.png
  orbita-render cloud --n 50 --l 0 --m 0 --points 5000000 --cut -o 5000-shells.png
  orbita-render cloud --terms "1,2,1,1;i,3,2,-1" --points 1000000 --seed 7 -o cloud.ply
)";

CLI::App* add_cloud_command(CLI::App& app, CloudOptions& c, Parsed& parsed, FigureOptions& figure) {
    CLI::App* cloud = app.add_subcommand(
        "cloud", "the probability cloud: points drawn from |\u03c8|\u00b2, or --volume");
    cloud->footer(cloud_help);
    render::add_state_options(*cloud, c.state, "c complex as value takes it; drawn by rejection");
    // The lower bound is written as a size_t because CLI::Range takes both ends in one type.
    cloud
        ->add_option("--points", c.points,
                     "how many points, 1 to " + std::to_string(solids::most_cloud_points))
        ->check(CLI::Range(std::size_t{1}, solids::most_cloud_points))
        ->capture_default_str();
    cloud->add_option("--seed", c.seed, "the random numbers' seed: the same points on any cores")
        ->capture_default_str();
    cloud->add_option("--colour", c.colour, "phase (hue of arg \u03c8) or sign (of Re \u03c8)")
        ->check(CLI::IsMember({"phase", "sign"}))
        ->capture_default_str();
    cloud
        ->add_option("--view", c.view,
                     "AZIMUTH,ELEVATION in degrees: the viewer about z from +x towards +y, and "
                     "above the xy plane")
        ->capture_default_str();
    cloud
        ->add_option("--radius", c.radius,
                     "half the square's side in a0 (default: 99 % of each term's probability)")
        ->check(CLI::PositiveNumber);
    cloud->add_flag("--cut", c.cut, "the octant facing the viewer removed, so the inside shows");
    cloud->add_flag("--volume", c.volume,
                    "a volume rendering: |\u03c8|\u00b2 emitting and absorbing along each ray");
    // No adapter, as there is no program screen of a cloud. The description is replaced right
    // after, since the shared one names picture files and not .ply.
    add_output(cloud, parsed, true, false);
    cloud->get_option("--output")->description("the file to write (.ply .png .svg .pdf)");
    add_memory_option(cloud, c.max_memory);
    add_figure_options(cloud, figure, true, false, false);
    cloud->add_option("--layout", figure.layout, "figure (the legend beside) or picture")
        ->check(CLI::IsMember({"figure", "picture"}))
        ->capture_default_str();
    add_readouts_option(cloud, figure);
    return cloud;
}

// The cloud subcommand from its options: checked (status 2 naming the option), then run.
int cloud_command(const CLI::App& command, const CloudOptions& c, const FigureOptions& figure,
                  Parsed& parsed) {
    render::CloudRequest request;
    if (std::string e = render::state_of_options(command, c.state, request.state); !e.empty())
        return usage_error(e);
    const std::optional<render::MeshView> view = render::parse_view(c.view);
    if (!view)
        return usage_error("--view " + c.view +
                           ": not AZIMUTH,ELEVATION in degrees (such as 35,25), the elevation "
                           "from -90 to 90");
    request.view = *view;
    // Set after the view is copied in. The other way round the assignment above would overwrite it
    // with the parsed view's value.
    request.view.cut = c.cut;
    request.points = c.points;
    request.seed = c.seed;
    if (command.count("--radius")) request.radius = c.radius;
    request.colour = c.colour == "sign" ? render::CloudColour::sign : render::CloudColour::phase;
    request.volume = c.volume;
    render::OutputChoices& output = parsed.output;
    // A point file takes a path of its own: no layout, no size and no legend. The options for
    // those are refused by name, and output's pixel sizes are not filled in.
    const bool ply = render::is_ply_name(output.path);
    if (ply) {
        for (const char* name :
             {"--size", "--background", "--dpi", "--lang", "--layout", "--readouts", "--volume"})
            if (command.count(name))
                return usage_error(std::string(name) +
                                   ": a .ply file holds the points and their colours alone");
    } else {
        // Checked only off the .ply path, because there --volume itself is already refused. The
        // default points and seed stay in the request; it is the typed option that is turned away.
        if (request.volume && command.count("--points"))
            return usage_error("--points: the volume rendering draws |\u03c8|\u00b2 itself");
        if (request.volume && command.count("--seed"))
            return usage_error("--seed: the volume rendering draws no random points");
        if (std::string e = figure_choices(command, figure, output); !e.empty())
            return usage_error(e);
        // Has to follow figure_choices, which sets the layout that the default depends on. A bare
        // square needs no room for a legend beside it.
        if (!command.count("--size"))
            parsed.size =
                output.figure.layout == render::Layout::picture ? "1200x1200" : "1800x1200";
        if (std::string e = render::parse_size(parsed.size, output.width_px, output.height_px);
            !e.empty())
            return usage_error(e);
    }
    // Both live to the end of the function, so the hold covers render_cloud in the last line.
    std::optional<std::uint64_t> allowance;
    std::optional<render::MemoryHold> hold;
    // Wrong requests, status 2, are settled before the checks of disk and memory with status 1.
    if (std::string e = read_max_memory(c.max_memory, allowance); !e.empty()) return usage_error(e);
    if (int refused = output_refused(output.path)) return refused;
    // A .ply name is no picture format, so output_refused leaves it.
    if (std::string problem = ply ? platform::output_problem(output.path) : std::string();
        !problem.empty()) {
        render::complain(problem);
        return 1;
    }
    if (int refused =
            memory_refused(allowance, render::cloud_memory_estimate(request, output), hold))
        return refused;
    return render::render_cloud(request, output);
}

// The animate subcommand's own options as given.
struct AnimateOptions {
    // Only the two times need reading from text, because of their units. The other options are
    // bound straight into choices.
    std::string t0, t1;
    render::AnimationChoices choices;
};

constexpr const char* animate_help =
    R"(The frames cover one period of what the square shows: with every term back in step (the
least common period) when that is at most 100 of the slowest period, else the slowest period (the
slowest beat 2pi/|E_j - E_k| of a density; for re, im and phase also 2pi/|E_k|); --periods K takes
K of the slowest, --t0/--t1 any span (in au, or 2.5fs, 300as, 1.2ps). Frame k is at
t0 + k(t1 - t0)/frames, so that a whole period loops without a frame twice. The legend gives the
time in as, fs or ps as the span needs, with the readouts <z>(t) and <r>(t), and the span taken:
"Periode" the common period, "K x Per." K of the slowest, "Schleife" the span of --t0/--t1.
A state whose terms all have one n is stationary: its density is the same in every frame, and
animate refuses it (exit 2); --show re, im or phase of it turn with its energy and are drawn.
One range over all frames: the automatic range of every frame's time, the largest.
Formats by name: .gif (a global palette of 256 colours: the colour classes exactly), .webp
(lossy, quality 90: for continuous palettes and phase colour), .png (APNG) and a name with %d or
%04d (frames/f%04d.png: one PNG a frame, numbered from 0). Every animation loops forever.
Examples:
  orbita-render animate --terms "1,1,0,0;1,2,1,0" --radius 10 --frames 48 -o slosh.gif
  orbita-render animate --terms "1,2,1,1;1,3,2,2;1,4,3,3;1,3,1,-1" --plane xy --show phase
                        --radius 30 --frames 120 -o phase.webp
  orbita-render animate --terms "1,2,1,1;1,3,2,1" --basis real --plane xz --t1 2.5fs -o t.png
  orbita-render animate --terms "1,1,0,0;1,2,1,0" --periods 2 --frames 40 -o frames/f%04d.png
)";

CLI::App* add_animate_command(CLI::App& app, PictureOptions& o, LookOptions& look,
                              FigureOptions& figure, Parsed& parsed, AnimateOptions& a,
                              const KnownBounds& bounds) {
    CLI::App* animate = app.add_subcommand(
        "animate", "a superposition in time, psi(t) = sum c_k psi_k e^(-i E_k t), as a loop");
    animate->footer(animate_help);
    // There is no add_state: an animation's states come from --terms alone, which is therefore
    // required below.
    add_plane(animate, o, bounds);
    animate
        ->add_option("--terms", o.terms,
                     "superposition \"c,n,l,m;...\" of up to " +
                         std::to_string(numerics::max_complex_terms) +
                         " terms of several n, normalised; c complex: 1, -0.5, 0.3+0.4i, 2i, -i")
        ->required();
    add_palette_options(animate, look);
    add_output(animate, parsed, true, false);
    add_figure_options(animate, figure, true, true, false);
    // Bound without a check; animate_command tests the bounds so that its message can repeat the
    // number given.
    animate->add_option("--frames", a.choices.frames,
                        "frames of the loop, 1 to 10000 (default 60)");
    animate->add_option("--periods", a.choices.periods, "the span: K of the slowest period");
    animate->add_option("--t0", a.t0, "the span's start: au, or with as, fs, ps (default 0)");
    animate->add_option("--t1", a.t1, "the span's end, as --t0 (2.5fs)");
    animate->add_option("--fps", a.choices.frames_per_second, "frames a second, 1 to 100")
        ->check(CLI::Range(1, 100))
        ->capture_default_str();
    animate->add_flag("--surface", a.choices.surface,
                      "the 3-D surface of the density, one shaded view a frame");
    animate->add_option("--P", a.choices.probability,
                        "the probability the surface encloses (default 0.5)");
    return animate;
}

// The animate subcommand from its options: checked (status 2 naming the option), then run.
int animate_command(const CLI::App& command, PictureOptions o, const LookOptions& look,
                    const FigureOptions& figure_options, Parsed& parsed, AnimateOptions& a,
                    const render::MenuBounds& bounds) {
    // The density by default: ψ itself turns complex as soon as time runs.
    if (!command.count("--show")) o.show = "psi2";
    render::OutputChoices& output = parsed.output;
    // Has to come first, since the formats here are others than those of still pictures and
    // format_of need not know them.
    if (!render::animation_format_of(output.path))
        return usage_error("-o " + output.path +
                           ": an animation is .gif, .webp, .png (APNG) or a series name.png with "
                           "%d or %04d in it");
    render::AnimationChoices& choices = a.choices;
    if (choices.frames < 1 || choices.frames > render::most_animation_frames)
        return usage_error("--frames: 1 to " + std::to_string(render::most_animation_frames) +
                           " frames, not " + std::to_string(choices.frames));
    // Each tuple holds the option's name, its text and the place for the result. The place is
    // written only for an option that was given, so an unset end can later be told from a time of
    // 0.
    for (auto [name, text, time] :
         {std::tuple{"--t0", &a.t0, &choices.t0_au}, std::tuple{"--t1", &a.t1, &choices.t1_au}})
        if (command.count(name)) {
            double au = 0;
            if (std::string e = render::parse_time(*text, au); !e.empty())
                return usage_error(std::string(name) + ": " + e);
            *time = au;
        }
    // Reached only by someone who typed psi, because the shared default was replaced above.
    if (o.show == "psi")
        return usage_error(
            "--show psi: psi turns complex in time; show psi2, rpsi2, rpsi_2, re, im or phase");
    // Written as a negation so that a NaN, which fails both comparisons, is refused too. 0 and 1
    // are out as well.
    if (choices.surface && !(choices.probability > 0 && choices.probability < 1))
        return usage_error("--P: the probability lies strictly between 0 and 1");
    if (!choices.surface && command.count("--P")) return usage_error("--P: for --surface");
    if (std::string e = figure_choices(command, figure_options, output); !e.empty())
        return usage_error(e);
    // The shared --layout accepts the word screen, so animate has to turn it away here, once
    // figure_choices has converted it.
    if (output.figure.layout == render::Layout::screen)
        return usage_error("--layout screen: an animation is a figure or a picture");
    if (output.figure.background == render::Background::transparent)
        return usage_error("--background transparent: the animations' frames are opaque");
    if (!command.count("--size"))
        parsed.size = output.figure.layout == render::Layout::figure ? "800x600" : "600x600";
    if (std::string e = render::parse_size(parsed.size, output.width_px, output.height_px);
        !e.empty())
        return usage_error(e);
    if (std::max(output.width_px, output.height_px) > render::largest_animation_side_px)
        return usage_error("--size: an animation's frames have at most " +
                           std::to_string(render::largest_animation_side_px) + " pixels a side");
    render::PictureChoices c = render::menu_start_values(render::PictureKind::density);
    // A default of 20 takes the place of the menu's radius. It is set before plane_view_choices,
    // which builds the plane's frame from it.
    c.radius = command.count("--radius") ? o.radius : 20;
    if (!o.range.empty()) {
        numerics::Wertebereich range;
        if (std::string e = render::parse_range(o.range, range); !e.empty()) return usage_error(e);
        c.range = range;
    }
    // From here the order matters: this call replaces most of c, check_choices then sees the
    // finished values, and look_choices comes last so that palette and z_up are not reset.
    if (std::string e = plane_view_choices(command, o, c); !e.empty()) return usage_error(e);
    if (std::string e = render::check_choices(c, bounds); !e.empty()) return usage_error(e);
    if (std::string e = look_choices(look, output, c); !e.empty()) return usage_error(e);
    // The plane view is present without a test, as plane_view_choices has just succeeded and set
    // it.
    if (c.z_up && !c.plane_view->frame.axis_plane)
        return usage_error("--z-up: for the axis plane; --up X,Y,Z turns any other plane");
    // For a series the path is a pattern and not a file, so the name of frame 0 is tested in its
    // place: frames/f%04d.png is checked as frames/f0000.png.
    const std::string first =
        render::animation_format_of(output.path) == render::AnimationFormat::png_series
            ? render::series_file_name(output.path, 0)
            : output.path;
    if (std::string problem = platform::output_problem(first); !problem.empty()) {
        render::complain(problem);
        return 1;
    }
    return render::render_animation(c, choices, output);
}

// Parses the words after the program's name and runs their subcommand; the exit status. A batch
// runs this for each of its lines, on several threads at once.
int run(std::vector<std::string> words, const Setup& setup) {
    CLI::App app{
        "orbita-render: the program's pictures at any size, as PNG, SVG, PDF or picture file"};
    // Set by hand because the words passed to parse do not include the program's name.
    app.name("orbita-render");
    app.footer(examples);
    // Exactly one, which is what lets the subcommands share the structs below and makes
    // get_subcommands().front() the one that was chosen.
    app.require_subcommand(1);
    // The process's threads, given before or after the subcommand.
    unsigned threads = 0;
    app.add_option("--threads", threads,
                   "the threads the pictures take at most, 1 to " +
                       std::to_string(pictures::most_process_threads) +
                       " (default: ORBITA_THREADS, else every core this process may use)")
        ->check(CLI::Range(1u, pictures::most_process_threads));
    // Lets --threads stand after the subcommand too, by passing an option the subcommand does not
    // know up to the app. CLI11 copies this setting when a subcommand is created, so it must come
    // before the first add_subcommand.
    app.fallthrough();
    Parsed parsed;
    PictureOptions o;
    LookOptions look;
    FigureOptions figure_options;
    const KnownBounds& bounds = setup.bounds;

    CLI::App* density =
        app.add_subcommand("density", "the density picture, or a superposition with --terms");
    add_state(density, o, bounds);
    add_plane(density, o, bounds);
    density->add_option("--terms", o.terms, terms_text(bounds));
    add_palette_options(density, look);
    add_output(density, parsed);
    std::string max_memory;
    add_memory_option(density, max_memory);
    add_figure_options(density, figure_options, true, true, false);

    CLI::App* relief = app.add_subcommand("relief", "the relief of profile lines");
    add_state(relief, o, bounds);
    add_plane(relief, o, bounds);
    relief->add_option("--terms", o.terms,
                       "superposition \"c,n,l,m;...\" of any plane, up to " +
                           std::to_string(numerics::max_complex_terms) +
                           " terms, normalised; c complex as value takes it");
    relief->add_option("--lines", o.lines, "profile lines (menu: 76)")
        ->check(within_whole(bounds, &render::MenuBounds::lines));
    add_output(relief, parsed);
    add_memory_option(relief, max_memory);
    add_figure_options(relief, figure_options, true, true, false);

    CLI::App* curves = app.add_subcommand("curves", "the radial curves r\u00b2R(r)\u00b2");
    curves->add_option("--pairs", o.pairs, pairs_text(bounds) + " (menu: 1,0;2,0;3,0;4,0;5,0)");
    curves->add_option("--radius", o.radius, "the r axis's end in Bohr radii (menu: 50)")
        ->check(within(bounds, &render::MenuBounds::radius));
    curves->add_option("--fmax", o.fmax, "the top of the value axis (menu: 1.8)")
        ->check(within(bounds, &render::MenuBounds::curve_fmax));
    // Taken only to be refused by name: the curves are radial.
    curves->add_option("--plane", o.plane)->group("");
    // An empty group hides an option from the help. The four also have to exist for another
    // reason: plane_options_given counts them on curves, and counting an option that was not added
    // throws.
    curves->add_option("--up", o.up)->group("");
    curves->add_option("--basis", o.basis)->group("");
    curves->add_option("--Z", o.nuclear_charge)->group("");
    add_output(curves, parsed);
    add_memory_option(curves, max_memory);
    add_figure_options(curves, figure_options, true, true, false);

    // Takes the options of all its picture kinds at once, as --picture is not known until the
    // parse is over. option_uses then refuses those the chosen kind leaves idle.
    CLI::App* screen =
        app.add_subcommand("screen", "the program's graphics screen of a picture, pixel for pixel");
    screen->add_option("--picture", o.picture, "density, superposition, relief or curves")
        ->check(CLI::IsMember({"density", "superposition", "relief", "curves"}))
        ->capture_default_str();
    add_state(screen, o, bounds);
    add_plane(screen, o, bounds);
    screen->add_option("--terms", o.terms, terms_text(bounds));
    screen->add_option("--pairs", o.pairs, pairs_text(bounds));
    screen->add_option("--lines", o.lines, "the relief's profile lines")
        ->check(within_whole(bounds, &render::MenuBounds::lines));
    screen->add_option("--fmax", o.fmax, "the top of the curves' value axis")
        ->check(within(bounds, &render::MenuBounds::curve_fmax));
    add_output(screen, parsed);
    add_figure_options(screen, figure_options, false, false, true);

    std::string input;
    CLI::App* convert =
        app.add_subcommand("convert", "a saved picture file (.bld, .qua) as the program shows it");
    convert->add_option("file", input, "the picture file")->required();
    add_output(convert, parsed);
    render::ConvertChoices convert_choices;
    convert->add_flag("--partial", convert_choices.partial,
                      "write a damaged or short file as far as it can be read (exit 0, with a "
                      "warning)");
    add_figure_options(convert, figure_options, false, false, true);

    render::SheetChoices sheet_choices;
    CLI::App* sheet =
        app.add_subcommand("sheet", "every state (n, l, m) up to --n-max on one page, labelled");
    sheet->add_option("--n-max", sheet_choices.n_max, "the largest n")
        ->check(CLI::Range(1, render::largest_sheet_n))
        ->capture_default_str();
    // Kept out of sheet_choices until the option is known to have been given, so that the radius
    // growing with n stays the default.
    double sheet_radius = 0;
    sheet->add_option("--radius", sheet_radius, "one radius for all (default: growing with n)")
        ->check(within(bounds, &render::MenuBounds::radius));
    // Its own --show and not the one of add_plane: a sheet has the four quantities with a
    // Darstellung, and the conversion further down counts on it.
    sheet->add_option("--show", o.show, "psi, psi2, rpsi2 or rpsi_2")
        ->check(CLI::IsMember({"psi", "psi2", "rpsi2", "rpsi_2"}))
        ->capture_default_str();
    add_palette_options(sheet, look);
    add_output(sheet, parsed, true, false);
    add_memory_option(sheet, max_memory);
    add_figure_options(sheet, figure_options, true, false, false);

    std::string batch_file;
    CLI::App* batch =
        app.add_subcommand("batch", "one render a line of a file, side by side on every core");
    batch->add_option("file", batch_file, "the batch file, - for standard input")->required();
    ValueOptions value_options;
    CLI::App* value = add_value_command(app, value_options);
    CloudOptions cloud_options;
    CLI::App* cloud = add_cloud_command(app, cloud_options, parsed, figure_options);
    AnimateOptions animate_options;
    CLI::App* animate =
        add_animate_command(app, o, look, figure_options, parsed, animate_options, bounds);
    render::SurfaceOptions surface_options;
    CLI::App* surface = render::add_surface_command(app, surface_options);
    try {
        // CLI11 takes the words last first.
        std::reverse(words.begin(), words.end());
        app.parse(words);
    } catch (const CLI::CallForHelp& e) {
        // Help is thrown as an exception derived from ParseError. It has to be caught before it,
        // or --help would end as a usage error; app.exit prints the text and returns 0.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // app.exit would return CLI11's own code for the kind of error. This keeps one status, 2,
        // for whatever is wrong with the command line.
        return usage_error(e.what());
    }

    if (app.count("--threads")) {
        // The setting belongs to the process. A line that changed it would change it for the jobs
        // running beside it.
        if (render::batch_job_line() != 0)
            return usage_error(
                "--threads: a batch's lines share its threads; give it to the batch");
        pictures::set_process_threads(threads);
    }
    if (batch->parsed()) {
        if (render::batch_job_line() != 0) return usage_error("batch: a batch cannot run a batch");
        // The lines' jobs share setup by reference and only read it. Each call gets its own copy
        // of the words, which run reverses in place, and its own parser and options.
        return render::run_batch(batch_file, [&setup](const std::vector<std::string>& line) {
            return run(line, setup);
        });
    }
    // value, cloud and surface leave before the bounds are tested, as they check their states
    // without the menu's limits.
    if (value->parsed()) return value_command(*value, value_options);
    if (cloud->parsed()) return cloud_command(*cloud, cloud_options, figure_options, parsed);
    if (animate->parsed()) {
        if (!bounds) {
            render::complain(setup.bounds_problem);
            return 1;
        }
        return animate_command(*animate, o, look, figure_options, parsed, animate_options, *bounds);
    }
    if (surface->parsed()) return render::surface_command(*surface, surface_options);
    // convert is the one subcommand left that can do without the menu's bounds. Past this point
    // *bounds may be used for the pictures.
    if (!convert->parsed() && !bounds) {
        render::complain(setup.bounds_problem);
        return 1;
    }
    render::OutputChoices& output = parsed.output;
    const std::optional<render::OutputFormat> format = render::format_of(output.path);
    const Subcommand subcommand = screen->parsed()    ? Subcommand::screen
                                  : convert->parsed() ? Subcommand::convert
                                  : sheet->parsed()   ? Subcommand::sheet
                                                      : Subcommand::picture;
    if (std::string e = unused_option(*app.get_subcommands().front(),
                                      option_uses(subcommand, o.picture, format));
        !e.empty())
        return usage_error(e);
    // Declared at this level and not in the branches that fill it, so that the hold lasts until
    // run returns, after the render.
    std::optional<std::uint64_t> memory_allowance;
    std::optional<render::MemoryHold> memory_hold;
    if (std::string e = read_max_memory(max_memory, memory_allowance); !e.empty())
        return usage_error(e);
    // The list holds the one subcommand that was parsed. This must run before the plane checks and
    // the default sizes below, which read the layout it sets.
    for (CLI::App* command : app.get_subcommands())
        if (std::string e = figure_choices(*command, figure_options, output); !e.empty())
            return usage_error(e);
    for (CLI::App* command : {density, relief, curves, screen})
        if (command->parsed())
            if (std::string e = plane_refused(*command, o,
                                              output.figure.layout == render::Layout::screen ||
                                                  format == render::OutputFormat::picture_file);
                !e.empty())
                return usage_error(e);
    // A figure is the square with its legend beside, a picture the square alone.
    for (CLI::App* command : {density, relief, curves})
        if (command->parsed() && !command->count("--size"))
            parsed.size = output.figure.layout == render::Layout::figure    ? "1800x1200"
                          : output.figure.layout == render::Layout::picture ? "1200x1200"
                                                                            : parsed.size;
    // A sheet is an A4 page: at 96 pixels an inch for SVG and PDF, at twice that as a PNG.
    if (sheet->parsed() && !sheet->count("--size"))
        parsed.size =
            render::format_of(output.path) == render::OutputFormat::png ? "1588x2246" : "794x1123";
    if (std::string e = render::parse_size(parsed.size, output.width_px, output.height_px);
        !e.empty())
        return usage_error(e);
    // The option's check allows ega and vga alone, so what is not vga is ega.
    output.adapter = parsed.adapter == "vga" ? render::Adapter::vga : render::Adapter::ega;
    // Only the program's screen and its picture files need the stand-in PC; the other outputs are
    // drawn on a recording canvas. The PC is held until the output is written.
    std::unique_lock<std::mutex> pc;
    if (convert->parsed() || screen->parsed() ||
        (!sheet->parsed() &&
         render::format_of(output.path) == render::OutputFormat::picture_file)) {
        // The lock is taken before the start and kept in pc, which outlives this block. Batch jobs
        // that need the PC thus wait for one another, while jobs drawn without it go on beside
        // them.
        pc = render::hold_headless_pc();
        render::start_headless_pc(std::filesystem::current_path().string());
    }

    if (convert->parsed()) {
        if (int refused = output_refused(output.path)) return refused;
        // Passed on separately because the adapter's text has a default, and ega alone does not
        // show whether somebody asked for it.
        convert_choices.adapter_given = convert->count("--adapter") > 0;
        return render::convert_picture_file(input, output, convert_choices);
    }
    if (sheet->parsed()) {
        sheet_choices.darstellung = *render::darstellung_of_word(o.show);
        if (sheet->count("--radius")) sheet_choices.radius = sheet_radius;
        sheet_choices.language = output.figure.language;
        sheet_choices.palette = *render::palette_named(look.palette);
        sheet_choices.z_up = look.z_up;
        if (int refused = output_refused(output.path)) return refused;
        // The estimate needs a known format, which the star takes out. An unknown one goes on to
        // render_sheet without an estimate.
        if (format && format != render::OutputFormat::picture_file)
            if (int refused = memory_refused(
                    memory_allowance,
                    render::sheet_memory_estimate(*format, output.width_px, output.height_px),
                    memory_hold))
                return refused;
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
        // Only the picture named superposition insists on terms. density on the screen may have
        // them or not, and becomes a superposition if it does.
        if (kind == PictureKind::superposition && !screen->count("--terms"))
            return usage_error("--terms: the superposition needs its terms");
    }
    render::PictureChoices choices;
    if (std::string e = picture_choices(kind, *command, o, *bounds, choices); !e.empty())
        return usage_error(e);
    // Runs on the completed choices, after the menu's values and the given ones have been merged,
    // so that a typed number is judged together with those it was not typed with.
    if (std::string e = render::check_choices(choices, *bounds); !e.empty()) return usage_error(e);
    // density alone of these four has --palette and --z-up; the others keep the look their start
    // values have.
    if (command == density)
        if (std::string e = look_choices(look, output, choices); !e.empty()) return usage_error(e);
    // The program's own picture has no plane view and may be turned. With a view the turn is
    // allowed only if its frame is the axis plane, as z need not lie in another one.
    if (choices.plane_view && choices.z_up && !choices.plane_view->frame.axis_plane)
        return usage_error("--z-up: for the axis plane; --up X,Y,Z turns any other plane");
    if (int refused = output_refused(output.path)) return refused;
    // screen has no --max-memory and is left out. The last argument is true where pixels take
    // their colour from the exact value, for a continuous palette or the phase, and not from the
    // 13 classes.
    if (format && command != screen)
        if (int refused = memory_refused(
                memory_allowance,
                render::picture_memory_estimate(
                    choices.kind, *format, output.width_px, output.height_px, choices.lines,
                    choices.palette != render::Palette::classes ||
                        (choices.plane_view &&
                         choices.plane_view->shown == render::PlaneShown::phase)),
                memory_hold))
            return refused;
    return command == screen ? render::render_screen(choices, output)
                             : render::render_picture(choices, output);
}

}  // namespace

int main(int argc, char** argv) {
    // A misspelt ORBITA_LANES is refused, as the program refuses it, rather than ignored.
    if (const char* lanes = std::getenv("ORBITA_LANES");
        lanes && *lanes && !numerics::kernels::lane_width_named(lanes))
        return usage_error(std::string("ORBITA_LANES must be 1, 2 or 4, not \"") + lanes + "\"");
    // An empty variable counts as unset. A wrong one stops the program before the words are looked
    // at, so even --help reports it.
    if (const char* threads = std::getenv("ORBITA_THREADS");
        threads && *threads && !pictures::thread_count_named(threads))
        return usage_error(std::string("ORBITA_THREADS must be a whole number from 1 to ") +
                           std::to_string(pictures::most_process_threads) + ", not \"" + threads +
                           "\"");
    // Past the file size limit a write fails and is reported, rather than ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The choices' bounds come from the mask file the program reads, found as it finds it.
    platform::set_program_directory(program_directory(argv[0]));
    // Filled before run is called and only read afterwards, which is what lets a batch's threads
    // share it without a lock.
    Setup setup;
    render::MenuBounds read_bounds;
    // Needs the program's directory, set just above, to find the file. A failure does not end the
    // program here; it is kept as text for the subcommands that cannot work without the bounds.
    setup.bounds_problem = render::read_menu_bounds(read_bounds);
    if (setup.bounds_problem.empty()) setup.bounds = read_bounds;
    // The first word is the program's name and is skipped. With no words at all the list is empty,
    // and the parse complains about the missing subcommand.
    const int status = run(std::vector<std::string>(argv + 1, argv + argc), setup);
    // Comes after run has returned, since a render that draws texts may use the caches until then.
    // The status is held in a variable for this reason.
    render::release_font_caches();
    return status;
}
