// Memory estimates from measured peaks, and the allowance from /proc and the cgroup.
#include "render/memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

#include "render/figure.h"

namespace render {

namespace {

constexpr std::uint64_t kib = 1024, mib = kib * 1024, gib = mib * 1024;
// What every render takes whatever its size: the program, the libraries, the tables.
constexpr std::uint64_t base_bytes = 32 * mib;

// A "Name: value kB" line of a /proc file, in bytes; none without it.
std::optional<std::uint64_t> proc_kib(const char* file, const std::string& name) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) {
            std::istringstream value(line.substr(name.size() + 1));
            std::uint64_t kilobytes = 0;
            if (value >> kilobytes) return kilobytes * kib;
        }
    return std::nullopt;
}

// A number of bytes alone in a file ("max" and the like give none).
std::optional<std::uint64_t> file_number(const std::string& file) {
    std::ifstream in(file);
    std::uint64_t value = 0;
    if (in >> value) return value;
    return std::nullopt;
}

// The memory the process's cgroup has left under its limit; none without a limit.
std::optional<std::uint64_t> cgroup_left() {
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        // cgroup v2: "0::/path"; v1's memory controller: "N:memory:/path".
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        std::optional<std::uint64_t> limit, used;
        if (controllers.empty()) {
            limit = file_number("/sys/fs/cgroup" + path + "/memory.max");
            used = file_number("/sys/fs/cgroup" + path + "/memory.current");
        } else if (controllers == "memory") {
            limit = file_number("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes");
            used = file_number("/sys/fs/cgroup/memory" + path + "/memory.usage_in_bytes");
        }
        // v1 writes a huge number for no limit.
        if (limit && *limit < (std::uint64_t{1} << 60))
            return *limit > used.value_or(0) ? *limit - used.value_or(0) : 0;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> parse_memory_size(const std::string& text) {
    std::string digits = text;
    if (!digits.empty() && (digits.back() == 'B' || digits.back() == 'b')) digits.pop_back();
    std::uint64_t unit = 1;
    if (!digits.empty()) {
        switch (std::toupper(static_cast<unsigned char>(digits.back()))) {
            case 'K':
                unit = kib;
                break;
            case 'M':
                unit = mib;
                break;
            case 'G':
                unit = gib;
                break;
            case 'T':
                unit = gib * 1024;
                break;
        }
        if (unit != 1) digits.pop_back();
    }
    double value = 0;
    const char* end = digits.data() + digits.size();
    auto [at, error] = std::from_chars(digits.data(), end, value);
    if (digits.empty() || error != std::errc{} || at != end || !(value > 0) || value * unit > 1e19)
        return std::nullopt;
    const auto bytes = static_cast<std::uint64_t>(value * static_cast<double>(unit));
    if (bytes == 0) return std::nullopt;
    return bytes;
}

std::uint64_t default_memory_allowance() {
    std::uint64_t allowance = proc_kib("/proc/meminfo", "MemAvailable").value_or(2 * gib) / 2;
    if (const std::optional<std::uint64_t> left = cgroup_left())
        allowance = std::min(allowance, *left);
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t mapped = proc_kib("/proc/self/status", "VmSize").value_or(0);
        const std::uint64_t cap = limit.rlim_cur;
        allowance = std::min(allowance, cap > mapped ? cap - mapped : 0);
    }
    return allowance;
}

std::string memory_text(std::uint64_t bytes) {
    char text[32];
    if (bytes >= gib)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / gib);
    else
        std::snprintf(text, sizeof text, "%.0f MB",
                      std::max(1.0, static_cast<double>(bytes) / mib));
    return text;
}

// The measured peaks, with room to spare: a PNG keeps its page about twice over (drawn, then
// packed) and the density square twice more as colour numbers; a vector page keeps the square as
// colour numbers, as cairo's image and as the file's image while it is packed, and a relief's
// profiles as points.
std::uint64_t picture_memory_estimate(pictures::PictureKind kind, OutputFormat format, int width,
                                      int height, int lines, bool continuous) {
    const auto w = static_cast<std::uint64_t>(width), h = static_cast<std::uint64_t>(height);
    const std::uint64_t page = w * h, square = std::min(w, h) * std::min(w, h);
    const bool has_square =
        kind == pictures::PictureKind::density || kind == pictures::PictureKind::superposition;
    // A picture file is the program's own small screen.
    if (format == OutputFormat::picture_file) return base_bytes;
    // The relief's profiles are drawn finer than the page, their points as many times more.
    const std::uint64_t profiles =
        kind == pictures::PictureKind::surface
            ? 48 * static_cast<std::uint64_t>(std::max(lines, 1)) * std::max(w, h) *
                  static_cast<std::uint64_t>(line_detail(kind, width, height))
            : 0;
    // A continuous palette's square is four bytes a pixel, with its values beside.
    const std::uint64_t square_bytes = has_square ? (continuous ? 6 : 2) * square : 0;
    if (format == OutputFormat::png) return base_bytes + 8 * page + square_bytes + profiles;
    if (has_square) return base_bytes + 6 * square + square_bytes;
    return base_bytes + profiles;
}

std::uint64_t sheet_memory_estimate(OutputFormat format, int width, int height) {
    const std::uint64_t page =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // The squares cover less than the page.
    return base_bytes + (format == OutputFormat::png ? 10 : 5) * page;
}

std::string memory_problem(std::uint64_t estimate, std::uint64_t allowance, bool allowance_given) {
    if (estimate <= allowance) return {};
    return "this render needs about " + memory_text(estimate) + " of memory, more than the " +
           memory_text(allowance) +
           (allowance_given
                ? " that --max-memory allows"
                : " it may take (half the memory available; --max-memory SIZE sets it)");
}

namespace {

// What the renders running now hold, in bytes.
struct HeldMemory {
    std::mutex mutex;
    std::condition_variable freed;
    std::uint64_t bytes = 0;
};
HeldMemory held_memory;

}  // namespace

MemoryHold::MemoryHold(std::uint64_t estimate, std::uint64_t allowance) : held_(estimate) {
    std::unique_lock lock(held_memory.mutex);
    held_memory.freed.wait(
        lock, [&] { return held_memory.bytes == 0 || held_memory.bytes + estimate <= allowance; });
    held_memory.bytes += estimate;
}

MemoryHold::~MemoryHold() {
    {
        std::lock_guard lock(held_memory.mutex);
        held_memory.bytes -= held_;
    }
    held_memory.freed.notify_all();
}

}  // namespace render
