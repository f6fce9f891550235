// DOS 8.3 names, wildcard patterns and short aliases.
#include "platform/detail/dos_names.h"

#include <set>

#include "platform/cp437.h"

namespace platform::dos::detail {

namespace {

// Turns host file names into DOS 8.3 names and tests such names against wildcard patterns. A
// pattern and a name both become the same blank-padded record, base field first and extension
// field after it, so matching is a comparison position by position. Patterns are upper-cased on
// the way in, names are not, so a name to be matched must already be in upper case, as the
// assigned names are. Text is in code page 437 except for the UTF-8 host names, which are
// converted before they are tested or shortened.
constexpr std::size_t name_length = 8;
constexpr std::size_t extension_length = 3;

// Code page 437's lower-case letters that have an upper-case letter of their own in the code page.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 8> cp437_upper_pairs = {{
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x84, 0x8E},  // ä Ä
    {0x86, 0x8F},  // å Å
    {0x87, 0x80},  // ç Ç
    {0x91, 0x92},  // æ Æ
    {0x94, 0x99},  // ö Ö
    {0xA4, 0xA5},  // ñ Ñ
}};

constexpr std::string_view punctuation_allowed = "!#$%&'()-@^_`{}~";

// An empty part fails, so "NAME." and ".TXT" do not count as 8.3 names.
bool is_part(std::string_view part, std::size_t max_length) {
    if (part.empty() || part.size() > max_length) return false;
    for (char c : part) {
        if (!is_name_character(static_cast<std::uint8_t>(c))) return false;
    }
    return true;
}

// One part of a pattern into its field; "*" fills the rest with "?", and what follows it in the
// part is ignored, as DOS does.
bool fill_field(std::string_view part, char* field, std::size_t length) {
    std::size_t at = 0;
    for (char c : part) {
        // Tested before the length, so a "*" after a full field is still accepted: "ABCDEFGH*"
        // gives ABCDEFGH.
        if (c == '*') {
            while (at < length) field[at++] = '?';
            return true;
        }
        if (at == length) return false;
        auto byte = static_cast<std::uint8_t>(c);
        if (c != '?' && !is_name_character(byte)) return false;
        field[at++] = static_cast<char>(dos_upper(byte));
    }
    return true;
}

FcbName fcb_of_name(std::string_view dos_name) {
    FcbName fcb;
    fcb.fill(' ');
    // Taken apart at the first dot, these two would leave the base field blank; the dots go into
    // the base field instead.
    if (dos_name == "." || dos_name == "..") {
        for (std::size_t i = 0; i < dos_name.size(); ++i) fcb[i] = '.';
        return fcb;
    }
    std::size_t dot = dos_name.find('.');
    std::string_view base = dos_name.substr(0, dot);
    std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : dos_name.substr(dot + 1);
    // Characters beyond a field are dropped silently; nothing here checks that the name is 8.3.
    for (std::size_t i = 0; i < base.size() && i < name_length; ++i) fcb[i] = base[i];
    for (std::size_t i = 0; i < extension.size() && i < extension_length; ++i)
        fcb[name_length + i] = extension[i];
    return fcb;
}

// The characters an alias keeps of a host name's part: blanks and dots vanish, characters DOS does
// not allow become "_".
std::string alias_part(std::string_view cp437_part) {
    std::string out;
    for (char c : cp437_part) {
        if (c == ' ' || c == '.') continue;
        auto byte = dos_upper(static_cast<std::uint8_t>(c));
        out.push_back(is_name_character(byte) ? static_cast<char>(byte) : '_');
    }
    return out;
}

}  // namespace

std::uint8_t dos_upper(std::uint8_t character) {
    if (character >= 'a' && character <= 'z')
        return static_cast<std::uint8_t>(character - 'a' + 'A');
    for (auto [lower, upper] : cp437_upper_pairs) {
        if (character == lower) return upper;
    }
    return character;
}

std::string dos_upper(std::string_view cp437_text) {
    std::string out(cp437_text);
    for (char& c : out) c = static_cast<char>(dos_upper(static_cast<std::uint8_t>(c)));
    return out;
}

bool is_name_character(std::uint8_t character) {
    // The whole upper half of the code page is allowed, so the argument must be the unsigned byte.
    if (character >= 128) return true;
    if ((character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z'))
        return true;
    if (character >= '0' && character <= '9') return true;
    return punctuation_allowed.find(static_cast<char>(character)) != std::string_view::npos;
}

bool fits_8_3(std::string_view cp437_name) {
    std::size_t dot = cp437_name.find('.');
    if (dot == std::string_view::npos) return is_part(cp437_name, name_length);
    // A second dot lands in the extension part and is refused there, as a dot is no name
    // character.
    return is_part(cp437_name.substr(0, dot), name_length) &&
           is_part(cp437_name.substr(dot + 1), extension_length);
}

std::optional<FcbName> parse_pattern(std::string_view cp437_pattern) {
    if (cp437_pattern == "." || cp437_pattern == "..") return fcb_of_name(cp437_pattern);
    if (cp437_pattern.empty()) return std::nullopt;
    std::size_t dot = cp437_pattern.find('.');
    std::string_view base = cp437_pattern.substr(0, dot);
    std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : cp437_pattern.substr(dot + 1);
    // Needed because the fill skips whatever follows "*": without it "A.*.B" would pass as "A.*".
    if (extension.find('.') != std::string_view::npos) return std::nullopt;
    FcbName fcb;
    fcb.fill(' ');
    if (!fill_field(base, fcb.data(), name_length)) return std::nullopt;
    if (!fill_field(extension, fcb.data() + name_length, extension_length)) return std::nullopt;
    return fcb;
}

bool matches(const FcbName& pattern, std::string_view dos_name) {
    FcbName name = fcb_of_name(dos_name);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A "?" also matches the blank padding, so "A?" finds "A". A pattern without an extension
        // keeps blanks there: "*" finds just names without one, "*.*" those with one too.
        if (pattern[i] != '?' && pattern[i] != name[i]) return false;
    }
    return true;
}

std::vector<std::string> assign_dos_names(const std::vector<std::string>& utf8_host_names) {
    std::vector<std::string> dos_names(utf8_host_names.size());
    std::set<std::string> taken;
    // Names that already fit are reserved first, so that no alias can take one from a later entry.
    // Of "a.txt" and "A.TXT" the earlier keeps A.TXT, the other gets A~1.TXT.
    for (std::size_t i = 0; i < utf8_host_names.size(); ++i) {
        std::string name = dos_upper(utf8_to_cp437(utf8_host_names[i]));
        if (fits_8_3(name) && taken.insert(name).second) dos_names[i] = name;
    }
    for (std::size_t i = 0; i < utf8_host_names.size(); ++i) {
        if (!dos_names[i].empty()) continue;
        std::string_view host = utf8_host_names[i];
        std::string cp437 = utf8_to_cp437(host);
        // A leading dot marks a hidden host file; it is not where the extension starts.
        std::string_view rest = cp437;
        while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
        // The last dot counts here; earlier ones vanish in the base, so "a.b.text" becomes
        // AB~1.TEX.
        std::size_t dot = rest.rfind('.');
        std::string base = alias_part(rest.substr(0, dot));
        std::string extension =
            dot == std::string_view::npos ? std::string{} : alias_part(rest.substr(dot + 1));
        if (base.empty()) base = "_";
        if (extension.size() > extension_length) extension.resize(extension_length);
        for (unsigned n = 1;; ++n) {
            std::string tail = "~" + std::to_string(n);
            // The base gives way as the number grows, keeping the sum within eight: "My long file"
            // becomes MYLONG~1, and with number 10 MYLON~10.
            std::string candidate = base.substr(0, name_length - tail.size()) + tail;
            if (!extension.empty()) candidate += "." + extension;
            if (taken.insert(candidate).second) {
                dos_names[i] = candidate;
                break;
            }
        }
    }
    return dos_names;
}

}  // namespace platform::dos::detail
