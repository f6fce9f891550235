// 8.3 names, patterns, short aliases and code page 437 of any bytes. The input is a list of host
// names separated by "/", which no host name holds; each is also tried as a DOS name and pattern.
// Covers: platform/detail/dos_names.cpp platform/cp437.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/detail/dos_names.h"
#include "platform/dos_files.h"

namespace dos = platform::dos;
namespace names = platform::dos::detail;

namespace {

void check(bool property) {
    if (!property) std::abort();
}

void check_code_page(std::string_view bytes) {
    // Every character but 00h (shown as a blank) comes back from UTF-8 as itself.
    std::string cp437(bytes);
    for (char& c : cp437) {
        if (c == '\0') c = ' ';
    }
    check(platform::utf8_to_cp437(platform::cp437_to_utf8(cp437)) == cp437);
    // Any bytes as UTF-8: one character out per sequence, never more than bytes in.
    std::size_t position = 0;
    std::size_t characters = 0;
    while (position < bytes.size()) {
        const std::size_t before = position;
        platform::decode_utf8(bytes, position);
        check(position > before && position <= bytes.size());
        ++characters;
    }
    check(platform::utf8_to_cp437(bytes).size() == characters);
}

void check_name(std::string_view name) {
    const std::string upper = names::dos_upper(name);
    check(upper.size() == name.size());
    check(names::dos_upper(upper) == upper);
    check(names::fits_8_3(name) == names::fits_8_3(upper));
    check(dos::is_valid_dos_name(name) == names::fits_8_3(name));
    // A DOS path of one name is valid exactly when the name is.
    if (name.find('\\') == std::string_view::npos && name.find(':') == std::string_view::npos)
        check(dos::is_valid_dos_path(name) == names::fits_8_3(name));
    if (names::fits_8_3(name)) {
        // A name is a pattern that finds itself, as "*.*" and "????????.???" do.
        const auto itself = names::parse_pattern(name);
        check(itself && names::matches(*itself, upper));
        check(names::matches(*names::parse_pattern("*.*"), upper));
        check(names::matches(*names::parse_pattern("????????.???"), upper));
    }
}

void check_aliases(const std::vector<std::string>& host_names) {
    const std::vector<std::string> given = names::assign_dos_names(host_names);
    check(given.size() == host_names.size());
    check(names::assign_dos_names(host_names) == given);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < given.size(); ++i) {
        // Unique upper-case 8.3 names; a host name that fits keeps its own, unless taken before.
        check(names::fits_8_3(given[i]) && names::dos_upper(given[i]) == given[i]);
        check(seen.insert(given[i]).second);
        const std::string own = names::dos_upper(platform::utf8_to_cp437(host_names[i]));
        if (names::fits_8_3(own) && given[i] != own) {
            bool taken_before = false;
            for (std::size_t j = 0; j < i; ++j) taken_before |= given[j] == own;
            check(taken_before);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    check_code_page(input);
    std::vector<std::string> host_names;
    std::size_t start = 0;
    while (start <= input.size()) {
        std::size_t end = input.find('/', start);
        if (end == std::string_view::npos) end = input.size();
        std::string_view name = input.substr(start, end - start);
        check_name(name);
        if (!name.empty() && name.find('\0') == std::string_view::npos)
            host_names.emplace_back(name);
        start = end + 1;
    }
    check_aliases(host_names);
    return 0;
}
