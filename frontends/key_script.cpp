// Parsing key scripts.
#include "frontends/key_script.h"

#include <charconv>
#include <sstream>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace platform {

namespace {

// The bytes a named key delivers, or nothing for a line that names no key.
std::optional<std::vector<std::uint8_t>> named_key_bytes(const std::string& line) {
    for (const NamedKey& key : named_keys) {
        if (key.name != line || !key.in_scripts) continue;
        if (key.form == KeyForm::extended) return std::vector<std::uint8_t>{0, key.code};
        return std::vector<std::uint8_t>{key.code};
    }
    return std::nullopt;
}

// Carriage return counts as blank, so scripts with CRLF line ends parse like those with LF. A
// string of blanks alone gives an empty one.
std::string trim(const std::string& s) {
    std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    std::size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// The whole word must be the number: "12x" stops from_chars before the end and is refused, and so
// are an empty word, a leading plus sign and a value too large for int. A minus sign is accepted,
// as mouse motion needs.
bool to_int(const std::string& word, int& value) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc{} && end == word.data() + word.size();
}

// Parses one event line into events; the text of an error otherwise.
std::optional<std::string> parse_line(const std::string& line, int number,
                                      std::vector<ScriptEvent>& out) {
    ScriptEvent event;
    event.line = number;
    // front() needs a line that is not empty; parse_key_script skips blank lines and the poll
    // branch refuses an empty event before it calls back here.
    if (line.front() == '"') {
        // A lone quote is both first and last character, so the length has to be tested too.
        // Quotes between the outer two are typed as they stand.
        if (line.size() < 2 || line.back() != '"') return "a text must end with a double quote";
        std::string text = line.substr(1, line.size() - 2);
        std::size_t position = 0;
        while (position < text.size()) {
            char32_t code = decode_utf8(text, position);
            std::optional<std::uint8_t> c = unicode_to_cp437(code);
            // Events of the characters before this one are already in out; the caller has to heed
            // the error and not the events.
            if (!c) return "a character without a code page 437 form in the text";
            event.kind = ScriptEvent::Kind::keys;
            event.keys = {*c};
            out.push_back(event);
        }
        return std::nullopt;
    }
    std::istringstream words(line);
    std::string first;
    words >> first;
    std::string rest;
    std::getline(words, rest);
    rest = trim(rest);
    // The key name is compared with the whole trimmed line, not with its first word, and before
    // the command words are tried.
    if (std::optional<std::vector<std::uint8_t>> keys = named_key_bytes(line)) {
        event.keys = *keys;
        out.push_back(event);
        return std::nullopt;
    }
    if (first == "mouse") {
        std::istringstream numbers(rest);
        std::string dx, dy, extra;
        numbers >> dx >> dy >> extra;
        // A missing number leaves its word empty, which to_int refuses; a third word lands in
        // extra.
        if (!to_int(dx, event.dx_mickeys) || !to_int(dy, event.dy_mickeys) || !extra.empty()) {
            return "mouse needs two whole numbers: mouse DX DY";
        }
        event.kind = ScriptEvent::Kind::mouse_motion;
        out.push_back(event);
        return std::nullopt;
    }
    if (first == "click") {
        if (rest != "left" && rest != "right") return "click needs left or right";
        event.kind = ScriptEvent::Kind::click;
        event.button = rest == "left" ? 0 : 1;
        out.push_back(event);
        return std::nullopt;
    }
    if (first == "snap") {
        if (rest.empty() || rest.find_first_of("/\\ ") != std::string::npos)
            return "snap needs a plain name";
        event.kind = ScriptEvent::Kind::snap;
        event.snap_name = rest;
        out.push_back(event);
        return std::nullopt;
    }
    if (first == "poll") {
        std::istringstream parts(rest);
        std::string count;
        parts >> count;
        std::string polled_line;
        std::getline(parts, polled_line);
        polled_line = trim(polled_line);
        if (!to_int(count, event.poll_count) || event.poll_count < 1)
            return "poll needs a count of 1 or more";
        std::vector<ScriptEvent> polled;
        if (polled_line.empty()) return "poll needs an event";
        // A poll inside a poll is refused before it is parsed, so a line of many never nests.
        if (polled_line.starts_with("poll ") || polled_line == "poll")
            return "poll needs one key, mouse or click event";
        // The polled event goes into a list of its own, so it reaches out only inside the poll.
        // The recursion is one level deep, because a nested poll has been turned away above.
        if (auto error = parse_line(polled_line, number, polled)) return error;
        // A text counts one event per character: "a" passes, while "ab" gives two and "" none, and
        // both are refused. The size is tested first, so front() has an element.
        if (polled.size() != 1 || polled.front().kind == ScriptEvent::Kind::snap ||
            polled.front().kind == ScriptEvent::Kind::poll) {
            return "poll needs one key, mouse or click event";
        }
        event.kind = ScriptEvent::Kind::poll;
        event.polled = std::make_shared<ScriptEvent>(polled.front());
        out.push_back(event);
        return std::nullopt;
    }
    return "not an event: \"" + line + "\"";
}

}  // namespace

// Stops at the first bad line; the result then holds the error along with the events parsed before
// it.
KeyScriptParse parse_key_script(const std::string& utf8_text, const std::string& file_name) {
    KeyScriptParse result;
    std::istringstream lines(utf8_text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        // A '#' starts a comment, except inside a typed text (a line of its own or a polled one).
        std::string line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        std::size_t mark = line.find_first_of("#\"");
        if (mark != std::string::npos && line[mark] == '#') {
            line = trim(line.substr(0, mark));
        } else if (mark != std::string::npos) {
            // With poll 2 "#" # x the quote at 7 comes first and closes at 9; what follows starts
            // with '#', so the line is cut to poll 2 "#". When other text follows the second
            // quote, the line stays whole and parse_line judges it.
            if (std::size_t close = line.find('"', mark + 1); close != std::string::npos) {
                std::string after = trim(line.substr(close + 1));
                if (after.empty() || after.front() == '#') line = line.substr(0, close + 1);
            }
        }
        if (auto error = parse_line(line, number, result.events)) {
            result.error = file_name + ", line " + std::to_string(number) + ": " + *error;
            return result;
        }
    }
    return result;
}

}  // namespace platform
