// The surface subcommand: options checked against the output's kind, the surface built on the
// pictures' threads, then written as a mesh file or drawn as a figure.
#include "render/surface_command.h"

#include <cmath>
#include <optional>
#include <sstream>

#include "numerics/orbital_names.h"
#include "pictures/worker_pool.h"
#include "platform/output_file.h"
#include "render/figure.h"
#include "render/messages.h"
#include "render/progress.h"
#include "render/scene_output.h"
#include "render/value.h"
#include "solids/mesh_files.h"

namespace render {

namespace {

// Reports a request that cannot be met and gives exit status 2; surface_command returns 1 itself
// where the output cannot be written.
int usage(const std::string& message) {
    complain(message);
    return 2;
}

// Tells an option the user typed from one that only holds its default, since count() is 0 for a
// default. A name the command does not have counts as not given.
bool given(const CLI::App& command, const char* name) {
    const CLI::Option* option = command.get_option_no_throw(name);
    return option != nullptr && option->count() > 0;
}

// The options that only a picture uses, and those that only a mesh file uses.
constexpr const char* picture_options[] = {"--view",       "--cut",  "--size",
                                           "--background", "--lang", "--dpi"};
// --P, --colour and the state options serve both kinds of output and so stand in neither list. A
// new option that suits only one kind must be entered here or above, or it is accepted without
// effect for the other kind.
constexpr const char* mesh_options[] = {"--mm", "--max-triangles"};

// Up to six significant digits without trailing zeros: 0.9 gives "0.9", where std::to_string would
// give "0.900000".
std::string probability_words(double p) {
    std::ostringstream out;
    out.precision(6);
    out << p;
    return out.str();
}

}  // namespace

// The options are bound to the fields of o by reference, so o must outlive the parsing and hold
// its defaults before this call, because capture_default_str copies them into the help. Only
// checks of a single value belong here; rules that depend on the kind of output are left to
// surface_command.
CLI::App* add_surface_command(CLI::App& app, SurfaceOptions& o) {
    CLI::App* surface = app.add_subcommand(
        "surface",
        "the surface of constant |psi|\u00b2 enclosing a probability, as a mesh or picture");
    add_state_options(*surface, o.state, "c complex as value takes it");
    surface
        ->add_option("--P", o.probability,
                     "the probability the surface encloses, strictly between 0 and 1")
        ->capture_default_str();
    surface
        ->add_option("--colour", o.colour, "sign (red +, blue -; Re psi) or phase (hue of arg psi)")
        ->check(CLI::IsMember({"sign", "phase"}))
        ->capture_default_str();
    surface
        ->add_option("-o,--output", o.output,
                     "the file to write (.glb .ply .obj .stl .png .svg .pdf)")
        ->required();
    surface->add_option("--mm", o.size_mm, "a mesh file's largest extent in millimetres (else a0)")
        ->check(CLI::PositiveNumber);
    // The lower bound of 1 keeps the later cast to std::size_t from ever seeing a negative number.
    surface
        ->add_option("--max-triangles", o.max_triangles,
                     "a mesh file simplified to at most this many triangles, every shell kept")
        ->check(CLI::Range(1LL, 2000000000LL));
    surface->add_option("--view", o.view,
                        "AZIMUTH,ELEVATION in degrees of a picture (default 35,25)");
    surface->add_flag("--cut", o.cut, "a picture without the octant facing the viewer");
    surface->add_option("--size", o.size, "WIDTHxHEIGHT of a picture in pixels")
        ->capture_default_str();
    surface->add_option("--background", o.background, "black, white or transparent")
        ->check(CLI::IsMember({"black", "white", "transparent"}))
        ->capture_default_str();
    surface->add_option("--lang", o.lang, "the legend's words: de or en")
        ->check(CLI::IsMember({"de", "en"}))
        ->capture_default_str();
    // Any value accepted here is at least 1 and so passes the dpi > 0 tests in surface_command.
    surface->add_option("--dpi", o.dpi, "pixels an inch of a picture file, 1 to 100000")
        ->check(CLI::Range(1, 100000));
    return surface;
}

// Returns an empty string on success and otherwise the message for the user, in which case view is
// unchanged.
std::string parse_view(const std::string& text, MeshView& view) {
    const std::optional<MeshView> read = mesh_view_of_text(text);
    if (!read)
        return "--view " + text +
               ": not AZIMUTH,ELEVATION in degrees, the elevation from -90 to 90 (such as 35,25)";
    // Only the angles are copied, not the whole MeshView, because the caller has already stored
    // its cut flag in view.
    view.azimuth_degrees = read->azimuth_degrees;
    view.elevation_degrees = read->elevation_degrees;
    return {};
}

// Builds the legend from top to bottom: the state, its charge if it is not 1, then the surface's
// figures. The strings are in code page 437, not UTF-8, which is why the umlaut and the
// superscript two are written as byte escapes; new text must keep to that encoding.
std::vector<std::string> surface_legend(const numerics::ComplexState& state, double probability,
                                        const solids::Surface& surface,
                                        platform::Language language) {
    const bool german = language == platform::Language::german;
    std::vector<std::string> lines;
    auto name = [&](const numerics::ComplexTerm& t) {
        if (state.basis == numerics::Basis::real)
            return numerics::real_orbital_name(t.n, t.l, t.m, numerics::TextEncoding::cp437);
        return "(" + std::to_string(t.n) + ", " + std::to_string(t.l) + ", " + std::to_string(t.m) +
               ")";
    };
    // A lone term is shown by its name only; with several, each gets a line with its coefficient
    // in front.
    if (state.terms.size() == 1) {
        lines.push_back(name(state.terms.front()));
    } else {
        lines.push_back(legend_word("Terme", language));
        for (const numerics::ComplexTerm& t : state.terms) {
            const std::complex<double> c = t.coefficient;
            // A real coefficient stays as it is. With an imaginary part, a zero real part is
            // dropped, so 0 and 0.8 give "0.8i", while 0.6 and 0.8 are joined as "0.6+0.8i". For a
            // negative imaginary part no plus is put in, as the number brings its own sign.
            std::string coefficient = legend_number(c.real());
            if (c.imag() != 0)
                coefficient = (c.real() != 0 ? coefficient + (c.imag() >= 0 ? "+" : "") : "") +
                              legend_number(c.imag()) + "i";
            lines.push_back(coefficient + " " + name(t));
        }
    }
    if (state.nuclear_charge != 1)
        lines.push_back("Z = " + std::to_string(state.nuclear_charge) +
                        (german ? ", L\x84ngen / Z" : ", lengths / Z"));
    lines.push_back("P = " + probability_words(probability));
    lines.push_back("|Psi|\xFD = " + legend_number(surface.threshold) + " a0^-3");
    lines.push_back((german ? "umschlossen " : "enclosed ") + legend_number(surface.enclosed));
    lines.push_back(std::to_string(surface.mesh.triangle_count()) +
                    (german ? " Dreiecke, " : " triangles, ") + std::to_string(surface.shells) +
                    (german ? " Schalen" : " shells"));
    return lines;
}

// Settles everything that can be refused cheaply before the surface is built: state, probability,
// file type, options against file type, view, size and output path. Then the mesh branch writes
// and returns, and the rest draws a picture. Returns 0 once the file is written, 1 if the output
// fails and 2 if the request is refused.
int surface_command(const CLI::App& command, const SurfaceOptions& o) {
    numerics::ComplexState state;
    if (std::string e = state_of_options(command, o.state, state); !e.empty()) return usage(e);
    // Done before both the surface and the legend use the terms, so the coefficients shown are the
    // normalised ones.
    numerics::normalise_complex_coefficients(state.terms);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // along with 0 and 1.
    if (!(o.probability > 0 && o.probability < 1))
        return usage("--P " + probability_words(o.probability) +
                     ": the probability enclosed must lie strictly between 0 and 1");
    // The extension alone decides the kind of output. format_of also knows picture files such as
    // .qua, which cannot hold a surface, so they count as neither mesh nor picture and are refused
    // below. For a mesh file the png fallback is never read, since that branch returns first.
    const std::optional<solids::MeshFormat> mesh_format = solids::mesh_format_of(o.output);
    const std::optional<OutputFormat> found = format_of(o.output);
    const bool picture = found.has_value() && found.value() != OutputFormat::picture_file;
    const OutputFormat picture_format = found.value_or(OutputFormat::png);
    if (!mesh_format && !picture)
        return usage("-o " + o.output +
                     ": the name must end in .glb, .ply, .obj, .stl, .png, .svg or .pdf");
    // Tests whether the option was typed, not its value, so the default of --size does not block a
    // mesh file.
    for (const char* option : picture_options)
        if (mesh_format && given(command, option))
            return usage(std::string(option) +
                         ": for a picture (.png, .svg, .pdf), not a mesh file");
    for (const char* option : mesh_options)
        if (picture && given(command, option))
            return usage(std::string(option) + ": for a mesh file (.glb, .ply, .obj, .stl)");
    MeshView view;
    view.cut = o.cut;
    if (given(command, "--view"))
        if (std::string e = parse_view(o.view, view); !e.empty()) return usage(e);
    int width = 0, height = 0;
    if (picture)
        if (std::string e = parse_size(o.size, width, height); !e.empty()) return usage(e);
    // Checked ahead of the build, so that an unusable output path is reported without waiting for
    // the surface.
    if (const std::string problem = platform::output_problem(o.output); !problem.empty()) {
        complain(problem);
        return 1;
    }

    solids::SurfaceChoices choices;
    choices.probability = o.probability;
    choices.colour =
        o.colour == "phase" ? solids::SurfaceColour::phase : solids::SurfaceColour::sign;
    choices.parallel_for = pictures::picture_threads();
    std::string error;
    solids::Surface surface;
    {
        // The inner block ends the bar's life before an error message can be printed.
        ProgressBar bar("surface");
        surface = solids::isosurface(state, choices, error);
    }
    if (!error.empty()) return usage(error);

    if (mesh_format) {
        // Points at the full mesh unless a simplified one is made, which avoids a copy. The
        // simplified mesh is declared outside the if so that it still exists when the file is
        // written.
        const solids::Mesh* mesh = &surface.mesh;
        solids::Mesh simplified;
        if (given(command, "--max-triangles")) {
            simplified =
                solids::simplified_mesh(surface.mesh, static_cast<std::size_t>(o.max_triangles),
                                        error, pictures::picture_threads());
            if (!error.empty())
                return usage("--max-triangles " + std::to_string(o.max_triangles) + ": " + error);
            mesh = &simplified;
        }
        solids::MeshFileChoices file_choices;
        // Set only when asked for; otherwise the file keeps lengths in a0, as the option's help
        // says.
        if (given(command, "--mm")) file_choices.size_mm = o.size_mm;
        if (std::string e = solids::write_mesh_file(*mesh, o.output, *mesh_format, file_choices);
            !e.empty()) {
            complain(e);
            return 1;
        }
        return 0;
    }
    FigureChoices figure;
    figure.layout = Layout::figure;
    // Both dereferences rely on the IsMember checks of --background and --lang; a word added there
    // must also be known to background_of_word or parse_language.
    figure.background = *background_of_word(o.background);
    figure.language = *platform::parse_language(o.lang);
    // Pages are 96 pixels an inch unless --dpi says; a PNG has a size only with --dpi.
    constexpr double points_per_inch = 72, page_dpi = 96, metres_per_inch = 0.0254;
    // At --dpi 300 a point is 300 / 72, about 4.17 pixels; an SVG or PDF without --dpi gets 96 /
    // 72, about 1.33. A PNG without --dpi keeps the default of FigureChoices.
    if (o.dpi > 0)
        figure.px_per_point = o.dpi / points_per_inch;
    else if (picture_format != OutputFormat::png)
        figure.px_per_point = page_dpi / points_per_inch;
    const Scene scene =
        mesh_figure(surface.mesh, view, figure,
                    surface_legend(state, o.probability, surface, figure.language), width, height);
    platform::PngPixelSize pixel_size = picture_format == OutputFormat::png
                                            ? platform::PngPixelSize{1, 1, false}
                                            : platform::PngPixelSize{};
    if (o.dpi > 0) {
        // Dots per inch become whole pixels per metre: 300 / 0.0254 is 11811.02, stored as 11811.
        // The largest --dpi, 100000, gives about 3.9 million, well within 32 bits.
        const auto per_metre = static_cast<std::uint32_t>(std::lround(o.dpi / metres_per_inch));
        pixel_size = {per_metre, per_metre, true};
    }
    if (!write_scene(scene, o.output, picture_format, width, height, pixel_size, error)) {
        complain(error);
        return 1;
    }
    return 0;
}

}  // namespace render
