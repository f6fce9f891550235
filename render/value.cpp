// The value subcommand: its coefficients and points parsed, the points read as they come, and
// their lines written on standard output.
#include "render/value.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "render/messages.h"

namespace render {

namespace {

// Outside a batch the lines go out whenever this much has gathered, or before the input is waited
// for, so that a script feeding points through a pipe gets each answer at once.
constexpr std::size_t written_at_bytes = 64 << 10;

// A carriage return counts as blank, so a points file with CRLF line ends parses the same: "1 2
// 3\r" still splits into three words.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A finite number filling the text; from_chars takes no leading +.
bool read_number(std::string_view text, double& value) {
    // from_chars skips no leading blanks and stops at the first character it cannot use, so the
    // end has to be compared as well: "1.5x" stops at the x and is refused. It also accepts "inf"
    // and "nan", which isfinite turns away.
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc{} && at == end && std::isfinite(value);
}

// A number at the start of the text with its sign, and where it ends; a bare sign or nothing
// before an i is 1.
bool read_part(std::string_view text, std::size_t& used, double& value) {
    // The sign is taken off here because from_chars would refuse a +. For "-2e-3i" the sign
    // becomes -1, from_chars reads 2e-3 and stops at the i, and used is 5. The i itself is left
    // for parse_complex to judge.
    double sign = 1;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) sign = text[at++] == '-' ? -1 : 1;
    // The i stands where digits would, so the coefficient is the sign alone: "-i" gives -1 with
    // used 1, and "i" gives 1 with used 0.
    if (at < text.size() && text[at] == 'i') {
        value = sign;
        used = at;
        return true;
    }
    // One sign has been taken already; without this test from_chars would accept a second minus,
    // and "--2" would read as 2.
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) return false;
    const char* begin = text.data() + at;
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc{} || !std::isfinite(value)) return false;
    value *= sign;
    used = at + static_cast<std::size_t>(end - begin);
    return true;
}

// There is one more piece than there are separators, and empty pieces are kept: "" gives one empty
// piece and "a;" gives "a" and "". The callers rely on this to refuse a missing or surplus field
// instead of skipping it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(separator, start);
        // For the last piece at is npos; npos - start is still at least as long as what is left,
        // and substr cuts it to the end of the text.
        pieces.push_back(text.substr(start, at - start));
        if (at == std::string_view::npos) return pieces;
        start = at + 1;
    }
}

// The whole text must be the number. A value that does not fit 16 bits, such as 40000, is an error
// from from_chars and does not wrap. A leading + is refused, a leading - is not.
bool read_integer(std::string_view text, std::int16_t& value) {
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc{} && at == end;
}

// Where the points come from, read with read(2) so that a line is taken as soon as it has come.
class PointSource {
  public:
    explicit PointSource(int fd) : fd_(fd) {}
    // The next line without its end into line; false at the end of the input or on an error
    // (failed() then), or for a line longer than a point's (too_long() then).
    bool next(std::string& line, const std::function<void()>& before_waiting) {
        // Each turn first tries to cut a line out of what is buffered and reads only when no whole
        // line is there. The input can therefore block only after every complete line already
        // received has been handed out.
        for (;;) {
            const std::size_t end = buffer_.find('\n', start_);
            // The second half hands out a last line that has no line end; it applies only once
            // read has reported the end.
            if (end != std::string::npos || (at_end_ && start_ < buffer_.size())) {
                const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
                // The comma operator sets the flag and then returns false, so the caller can tell
                // this end from the plain end of the input.
                if (stop - start_ > longest_point_line) return too_long_ = true, false;
                line.assign(buffer_, start_, stop - start_);
                start_ = end == std::string::npos ? buffer_.size() : end + 1;
                return true;
            }
            if (at_end_) return false;
            // The unfinished line is measured before more is read, so input without line ends
            // cannot fill the memory: at most 1000 bytes are carried over, plus one chunk of 64
            // KiB.
            if (buffer_.size() - start_ > longest_point_line) return too_long_ = true, false;
            // Lines already handed out are dropped once per read, not once per line, which saves
            // moving the rest of the buffer each time.
            buffer_.erase(0, start_);
            start_ = 0;
            // This must come before read, which may block: the caller writes its gathered answers
            // here, and a script waiting for them before it sends the next point would otherwise
            // wait forever.
            before_waiting();
            char chunk[1 << 16];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            // A signal interrupted the read before any data came; that is no failure, so the turn
            // is repeated.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return failed_ = errno, false;
            if (got == 0) at_end_ = true;
            read_bytes_ += got;
            // Counted over the whole input, because a pipe has no size to ask for beforehand and a
            // file may grow while it is read. The chunk that crosses the limit is not used.
            if (read_bytes_ > largest_points_file_bytes) return too_large_ = true, false;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    int failed() const { return failed_; }
    bool too_long() const { return too_long_; }
    bool too_large() const { return too_large_; }

  private:
    int fd_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool at_end_ = false, too_long_ = false, too_large_ = false;
    int failed_ = 0;
    long long read_bytes_ = 0;
};

// The job's lines on standard output: outside a batch written as they gather, in a batch kept
// until the job ends and written at once, so that the lines of jobs side by side do not mix.
class ValueLines {
  public:
    // A failed write is not reported here; it stays in ok_ and comes out of the next write() or
    // write_all().
    void add(const SpacePoint& point, std::complex<double> psi) {
        kept_ += value_line(point, psi);
        if (!in_batch_ && kept_.size() >= written_at_bytes) write();
    }
    // Outside a batch, what has gathered; false once standard output could not be written.
    bool write() {
        if (in_batch_) return ok_;
        return write_all();
    }
    // The text is dropped even when writing failed, and after a failure nothing more is attempted,
    // so ok_ never turns true again.
    bool write_all() {
        if (ok_ && !kept_.empty()) ok_ = write_output(kept_);
        kept_.clear();
        return ok_;
    }

  private:
    std::string kept_;
    // Asked once, when the object is made, so a job keeps to one way of writing until its end.
    bool in_batch_ = batch_job_line() != 0;
    bool ok_ = true;
};

// Returns the exit status, so that callers can report the failure and leave in one statement.
int cannot_write() {
    complain("cannot write the values to standard output");
    return 1;
}

// The points of the file (- for standard input) through the state into lines.
int print_file_values(const numerics::PreparedState& prepared, const std::string& name,
                      ValueLines& lines) {
    const std::string option = "--points " + name;
    int fd = STDIN_FILENO;
    if (name != "-") {
        fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            complain(option + ": cannot read it: " + std::strerror(errno));
            return 1;
        }
    }
    // Closes the file on every way out of the function; standard input is not this function's to
    // close and stays open.
    struct FdCloser {
        int fd;
        ~FdCloser() {
            if (fd != STDIN_FILENO) ::close(fd);
        }
    } closer{fd};
    // Opening a directory for reading succeeds, so it has to be recognised here. Only a regular
    // file has a size worth testing; for pipes and terminals, and when fstat fails, the count in
    // PointSource sets the limit.
    struct stat about {};
    if (::fstat(fd, &about) == 0) {
        if (S_ISDIR(about.st_mode)) {
            complain(option + ": cannot read it: it is a directory");
            return 1;
        }
        if (S_ISREG(about.st_mode) && about.st_size > largest_points_file_bytes) {
            complain(option + ": too large; a points file holds at most " +
                     std::to_string(largest_points_file_bytes >> 20) + " MiB");
            return 1;
        }
    }
    PointSource source(fd);
    std::string text;
    bool written = true;
    long long points = 0;
    // Blank lines and comments are counted too, so the number in a message is the line's place in
    // the file; points counts only the lines that held a point.
    for (long long number = 1;; ++number) {
        const bool more = source.next(text, [&] { written = written && lines.write(); });
        // Tested before the end of the input, so a failed output is reported even if the same call
        // also ended the reading.
        if (!written) return cannot_write();
        if (!more) {
            if (source.too_long()) {
                complain(option + ": line " + std::to_string(number) + " is too long for x y z");
                return 2;
            }
            if (source.too_large()) {
                complain(option + ": too large; a points file holds at most " +
                         std::to_string(largest_points_file_bytes >> 20) + " MiB");
                return 1;
            }
            if (source.failed() != 0) {
                complain(option + ": cannot read it: " + std::strerror(source.failed()));
                return 1;
            }
            break;
        }
        const std::optional<std::optional<SpacePoint>> line = parse_point_line(text);
        // The outer optional is empty for a malformed line, the inner one for a line with nothing
        // on it. The first ends the job, the second is passed over below.
        if (!line) {
            complain(option + ": line " + std::to_string(number) + " is not x y z: \"" + text +
                     "\"");
            return 2;
        }
        if (!*line) continue;
        const SpacePoint& p = **line;
        lines.add(p, numerics::state_value(prepared, p.x, p.y, p.z));
        ++points;
    }
    // A file of nothing but comments and blank lines is an error, not an empty success.
    if (points == 0) {
        complain(option + ": no point in it");
        return 2;
    }
    return 0;
}

}  // namespace

// Tells the forms apart by what follows the first number: nothing makes it real, a lone i makes it
// imaginary, a sign starts the second part. "0.3+0.4i" reads 0.3, then +0.4 with "i" left over.
// "1+2" fails because the second part lacks its i, and "2i+1" because the real part must come
// first.
std::optional<std::complex<double>> parse_complex(std::string_view text) {
    double first = 0;
    std::size_t used = 0;
    if (!read_part(text, used, first)) return std::nullopt;
    if (used == text.size()) return std::complex<double>(first, 0);
    if (text.substr(used) == "i") return std::complex<double>(0, first);
    const std::string_view rest = text.substr(used);
    if (rest.front() != '+' && rest.front() != '-') return std::nullopt;
    double second = 0;
    std::size_t second_used = 0;
    if (!read_part(rest, second_used, second) || rest.substr(second_used) != "i")
        return std::nullopt;
    return std::complex<double>(first, second);
}

// On an error terms keeps the pieces read before the bad one, so it is of use only after an empty
// result. An empty text fails as a piece without four parts, hence success means at least one
// term. The ranges of n, l and m are left to state_problem.
std::string parse_complex_terms(const std::string& text,
                                std::vector<numerics::ComplexTerm>& terms) {
    terms.clear();
    for (const std::string_view piece : split(text, ';')) {
        const std::vector<std::string_view> parts = split(piece, ',');
        numerics::ComplexTerm term;
        std::optional<std::complex<double>> c;
        // The count is tested first, since the tests after it index parts 0 to 3.
        if (parts.size() != 4 || !(c = parse_complex(parts[0])) ||
            !read_integer(parts[1], term.n) || !read_integer(parts[2], term.l) ||
            !read_integer(parts[3], term.m))
            return "--terms: \"" + std::string(piece) +
                   "\" is not c,n,l,m (such as 1,3,2,1 or 0.3+0.4i,3,2,-1)";
        term.coefficient = *c;
        terms.push_back(term);
    }
    if (terms.size() > std::size_t{numerics::max_complex_terms})
        return "--terms: 1 to " + std::to_string(numerics::max_complex_terms) + " terms";
    return {};
}

// Blanks are not trimmed: "1, 2,3" is refused, since from_chars does not skip the one before the
// 2.
std::optional<SpacePoint> parse_at(std::string_view text) {
    const std::vector<std::string_view> parts = split(text, ',');
    SpacePoint p;
    if (parts.size() != 3 || !read_number(parts[0], p.x) || !read_number(parts[1], p.y) ||
        !read_number(parts[2], p.z))
        return std::nullopt;
    return p;
}

std::optional<std::optional<SpacePoint>> parse_point_line(std::string_view line) {
    line = line.substr(0, line.find('#'));
    std::vector<std::string_view> words;
    for (std::size_t i = 0; i < line.size();) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !blank(line[end])) ++end;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    // The inner optional is spelt out because a bare nullopt would build an empty outer one, which
    // means a malformed line.
    if (words.empty()) return std::optional<SpacePoint>{};
    SpacePoint p;
    if (words.size() != 3 || !read_number(words[0], p.x) || !read_number(words[1], p.y) ||
        !read_number(words[2], p.z))
        return std::nullopt;
    return std::optional<SpacePoint>{p};
}

// Words the first fault that state_fault names. With n = 4 and l = 4 a single state gives "--l 4
// is outside 0 to n - 1 = 3"; as the second of several terms it gives "--terms term 2: l 4 is
// outside 0 to n - 1 = 3".
std::string state_problem(const numerics::ComplexState& state, bool single) {
    using Kind = numerics::StateFault::Kind;
    const numerics::StateFault fault = numerics::state_fault(state);
    const std::string terms_range = "1 to " + std::to_string(numerics::max_complex_terms);
    switch (fault.kind) {
        case Kind::none:
            return {};
        case Kind::no_terms:
        case Kind::too_many_terms:
            return "--terms: " + terms_range + " terms";
        case Kind::nuclear_charge:
            return "--Z " + std::to_string(state.nuclear_charge) + " is outside 1 to " +
                   std::to_string(numerics::max_nuclear_charge);
        case Kind::coefficient:
            return "--terms term " + std::to_string(fault.term) + ": the coefficient is not finite";
        case Kind::all_coefficients_zero:
            return "--terms: the coefficients are all 0";
        case Kind::quantum_numbers:
            break;
    }
    // Only a quantum number fault gets this far. Terms are counted from 1 in the fault, as in the
    // messages, so the index is one less.
    const numerics::ComplexTerm& t = state.terms[static_cast<std::size_t>(fault.term - 1)];
    const std::string term = single ? "" : "--terms term " + std::to_string(fault.term) + ": ";
    switch (fault.quantum_number) {
        case numerics::TermFault::n:
            return term + (single ? "--n " : "n ") + std::to_string(t.n) + " is outside 1 to " +
                   std::to_string(numerics::max_n);
        case numerics::TermFault::l:
            return term + (single ? "--l " : "l ") + std::to_string(t.l) +
                   " is outside 0 to n - 1 = " + std::to_string(t.n - 1);
        case numerics::TermFault::m:
            return term + (single ? "--m " : "m ") + std::to_string(t.m) +
                   " is outside -l to l = -" + std::to_string(t.l) + " to " + std::to_string(t.l);
        case numerics::TermFault::none:
            break;
    }
    return {};
}

// 17 significant digits let a reader recover each double exactly. std::norm is the squared
// magnitude, not its root: 3+4i gives 25.
std::string value_line(const SpacePoint& point, std::complex<double> psi) {
    char line[256];
    const int length =
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g %.17g %.17g\n", point.x, point.y,
                      point.z, psi.real(), psi.imag(), std::norm(psi));
    // snprintf returns a negative number on an error and the untruncated length when the text does
    // not fit; the clamp keeps the length within the array in both cases. Six numbers of at most
    // 24 characters with their separators take 150, well inside 256.
    return std::string(line, static_cast<std::size_t>(std::clamp(length, 0, int(sizeof line) - 1)));
}

int print_values(const ValueChoices& choices) {
    // A copy, because the choices are const and the coefficients change; they must be normalised
    // before prepare_state takes them in.
    numerics::ComplexState state = choices.state;
    numerics::normalise_complex_coefficients(state.terms);
    const numerics::PreparedState prepared = numerics::prepare_state(state);
    ValueLines lines;
    int status = 0;
    if (choices.points_file) {
        status = print_file_values(prepared, *choices.points_file, lines);
    } else {
        for (const SpacePoint& p : choices.at)
            lines.add(p, numerics::state_value(prepared, p.x, p.y, p.z));
    }
    // In a batch the lines of a job that failed part way still go out, as they would alone.
    if (!lines.write_all() && status == 0) return cannot_write();
    return status;
}

// CLI11 writes the parsed values through references, so options must outlive the parsing. Only
// --basis and --Z are checked by the parser: the limits of l and m depend on other options and are
// tested in state_problem.
void add_state_options(CLI::App& command, StateOptions& options, const std::string& terms_help) {
    command.add_option("--n", options.n, "principal quantum number, 1 to 50 (menu: 4)");
    command.add_option("--l", options.l, "angular quantum number, 0 to n - 1 (menu: 2)");
    command.add_option("--m", options.m, "magnetic quantum number, -l to l (menu: 0)");
    command.add_option("--terms", options.terms,
                       "superposition \"c,n,l,m;...\", up to " +
                           std::to_string(numerics::max_complex_terms) + " terms, normalised; " +
                           terms_help);
    command
        .add_option("--basis", options.basis, "complex (e^(im\u03c6)) or real (cos, sin |m|\u03c6)")
        ->check(CLI::IsMember({"complex", "real"}))
        ->capture_default_str();
    command
        .add_option("--Z", options.nuclear_charge, "nuclear charge of a hydrogen-like ion, 1 to 92")
        ->check(CLI::Range(1, numerics::max_nuclear_charge))
        ->capture_default_str();
}

std::string state_of_options(const CLI::App& command, const StateOptions& options,
                             numerics::ComplexState& state) {
    const bool single = command.count("--terms") == 0;
    if (single) {
        state.terms = {numerics::ComplexTerm{1.0, options.n, options.l, options.m}};
    } else {
        // count tells whether an option was given, whatever its value, so "--n 4" clashes with
        // --terms although 4 is the default.
        if (command.count("--n") || command.count("--l") || command.count("--m"))
            return "--terms: give either --terms or --n, --l, --m";
        if (std::string e = parse_complex_terms(options.terms, state.terms); !e.empty()) return e;
    }
    // Basis and charge have to be filled in before the check below, which judges the charge too.
    state.basis = options.basis == "real" ? numerics::Basis::real : numerics::Basis::complex;
    state.nuclear_charge = options.nuclear_charge;
    return state_problem(state, single);
}

}  // namespace render
