// Naming the keys in keyboard bytes through the table of named keys.
#include "platform/keyboard.h"

#include "platform/cp437.h"

namespace platform {

// The form has to match as well as the code, since the numbers overlap: extended 65 is F7, but
// character 65 is the letter A.
const NamedKey* find_named_key(KeyForm form, std::uint8_t code) {
    for (const NamedKey& key : named_keys)
        if (key.form == form && key.code == code) return &key;
    return nullptr;
}

std::string key_names(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!out.empty()) out += ' ';
        // A 0 as the last byte has no scan code after it and is shown as "character 0". Otherwise
        // the next line steps i past the scan code, so 0, 200 becomes "scan 200" and not two keys.
        const bool extended = bytes[i] == 0 && i + 1 < bytes.size();
        const std::uint8_t code = extended ? bytes[++i] : bytes[i];
        const KeyForm form = extended ? KeyForm::extended : KeyForm::character;
        if (const NamedKey* key = find_named_key(form, code)) {
            out += key->name;
        } else if (extended) {
            out += "scan " + std::to_string(code);
        } else if (code < 32 || code == 127) {
            out += "character " + std::to_string(code);
        } else {
            out += '"';
            append_utf8(out, cp437_to_unicode(code));
            out += '"';
        }
    }
    return out;
}

}  // namespace platform
