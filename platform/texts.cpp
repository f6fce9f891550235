// The catalogue of the program's texts: the German ones the code looks up with the room their
// places hold, and their English ones, built in from data/en/messages.txt so that a message can be
// shown before (and about) any file the program fails to find.
#include "platform/texts.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "platform/cp437.h"

namespace platform {

namespace {

Language current_language = Language::german;

// Where the texts stand, in characters. A message box holds its text from column 5 up to the
// waiting cursor in column 68, a question with " ? j/n :" behind it just as much.
constexpr int message_room = 63;
// A name the message inserts uncut counts as an 8.3 name.
constexpr int message_room_with_name = message_room - 12;
// A note with a longer name may run on to the box's frame, column 78.
constexpr int frame_room = 73;
// The question box over a picture ends at x = 560; its texts start at x = 425 or 410.
constexpr int picture_box_room = (560 - 425) / 8;
constexpr int laser_box_room = (560 - 410) / 8;
// The picker's title row, between the frame columns, from column 3.
constexpr int picker_title_room = 62;
// The viewer's text window, 78 columns wide.
constexpr int viewer_room = 78;

// Each German text the code looks up, in code page 437 (81h ü, 84h ä, E1h ß, 07h the bell), and
// the characters its place holds.
struct TextRoom {
    std::string_view german;
    int room;
};
constexpr std::array rooms = {
    // Progress texts and messages of the computations.
    TextRoom{"Berechnung der Radial- und Winkelfunktionen...", message_room},
    TextRoom{"Berechnung von fmin,fmax...", message_room},
    TextRoom{"Alle Funktionswerte identisch!       Taste dr\x81"
             "cken\x07",
             message_room},
    TextRoom{"Fehlerhafte Quantenzahlenkombination.", message_room},
    // Questions; the answer letters follow the language.
    TextRoom{" ? j/n :", 8},
    TextRoom{"Programm wirklich beenden", message_room},
    TextRoom{"Sollen Bilder \x81"
             "ber den Drucker ausgegeben werden",
             message_room},
    TextRoom{"Durchbl\x84ttern abbrechen", message_room},
    // The question box over a picture.
    TextRoom{"drucken J/N", picture_box_room},
    TextRoom{"Laserdrucker J/N", laser_box_room},
    TextRoom{"speichern J/N", picture_box_room},
    // Picker titles.
    TextRoom{"Abspeichern mit <N> ", picker_title_room},
    TextRoom{"Einladen eines Bildes von Datei : ", picker_title_room},
    TextRoom{"   Verzeichnis der 2-dim Bilder", picker_title_room},
    TextRoom{"   Verzeichnis der 3-dim Bilder", picker_title_room},
    // Picture files; the notes on a file from the other mode insert a name cut to 24 characters.
    TextRoom{"Dateiname %1 ist unzul\x84ssig !\x07", message_room_with_name},
    TextRoom{"Datei %1 nicht gefunden !\x07", message_room_with_name},
    TextRoom{"Datei %1: 640 x %2, hier nicht darstellbar !", frame_room - 24 - 3},
    TextRoom{"Datei %1: gespeichert mit 640 x %2 Punkten", frame_room - 24 - 3 - 2},
    TextRoom{"Datei %1 kann nicht angelegt werden !", message_room_with_name},
    TextRoom{"Datei %1 kann nicht geschrieben werden !", message_room_with_name},
    TextRoom{"Datei %1 kann nicht gelesen werden !", message_room_with_name},
    TextRoom{"Datei %1 ist unvollst\x84ndig !", message_room_with_name},
    TextRoom{"Datei %1 ist besch\x84"
             "digt !",
             message_room_with_name},
    // Hardcopies.
    TextRoom{"Drucker nicht bereit, Druck abgebrochen !", message_room},
    TextRoom{"Druckfehler: %1 Bytes nicht gedruckt !", message_room - 10},
    TextRoom{"Kein Drucker eingerichtet, nichts gedruckt !", message_room},
    // Errors in the Maskendatei's use, with a field number and a mask name of up to 20.
    TextRoom{"Feld Nr. %1 in Maske \"%2\" nicht enthalten", message_room - 3 - 20},
    TextRoom{"Programmfehler, Maske \"%1\" nicht vorhanden", message_room - 20},
    // The text viewer.
    TextRoom{"Datei nicht gefunden", viewer_room},
    TextRoom{"Datei zu gro\xE1", viewer_room},
    TextRoom{"Informationen werden geladen...", viewer_room},
    // Legends on the pictures: the density picture's label stands left of the colour boxes
    // (x = 450 to 600), the relief's title left of its range line at x = 360, whose label has
    // the room its three numbers leave to the screen's edge.
    TextRoom{"Darstellung:", (600 - 450) / 8},
    TextRoom{"Wasserstoffwellenfunktion", (360 - 16) / 8},
    TextRoom{"Werteber.: ", (640 - 360) / 8 - 19},
    // The window's title notices.
    TextRoom{"volle Geschwindigkeit", 40},
    TextRoom{"%1 gespeichert", 40},
    TextRoom{"%1 Werte/s", 40},
    TextRoom{"Bildschirmfoto nicht gespeichert", 40},
};

// The English texts as data/en/messages.txt has them, in UTF-8, German first.
struct Translation {
    std::string_view german;
    std::string_view english;
};
constexpr Translation translations[] = {
#include "platform/english_texts.inc"
};

// UTF-8 into code page 437; the control characters (the bell) stay as they are.
std::string to_cp437(std::string_view text) {
    std::string out;
    for (std::size_t position = 0; position < text.size();) {
        const char32_t code_point = decode_utf8(text, position);
        if (code_point < 0x80)
            out += static_cast<char>(code_point);
        else
            out += static_cast<char>(unicode_to_cp437(code_point).value_or('?'));
    }
    return out;
}

// The catalogue in code page 437: every translation with the room its German text's place
// holds (0 for a text the code does not look up), made once.
struct Catalogue {
    std::vector<std::string> texts;
    std::vector<CatalogueEntry> entries;
};

const Catalogue& catalogue() {
    static const Catalogue made = [] {
        Catalogue c;
        c.texts.reserve(2 * std::size(translations));
        for (const Translation& t : translations) {
            c.texts.push_back(to_cp437(t.german));
            c.texts.push_back(to_cp437(t.english));
        }
        for (std::size_t i = 0; i < std::size(translations); ++i) {
            const std::string_view german = c.texts[2 * i];
            const auto room = std::find_if(rooms.begin(), rooms.end(), [german](const TextRoom& r) {
                return r.german == german;
            });
            c.entries.push_back({german, c.texts[2 * i + 1], room == rooms.end() ? 0 : room->room});
        }
        return c;
    }();
    return made;
}

const CatalogueEntry* find_entry(std::string_view german) {
    const std::vector<CatalogueEntry>& entries = catalogue().entries;
    const auto found =
        std::find_if(entries.begin(), entries.end(),
                     [german](const CatalogueEntry& e) { return e.german == german; });
    return found == entries.end() ? nullptr : &*found;
}

}  // namespace

std::optional<Language> parse_language(std::string_view setting) {
    if (setting.empty() || setting == "de") return Language::german;
    if (setting == "en") return Language::english;
    return std::nullopt;
}

void set_language(Language language) {
    current_language = language;
}

Language language() {
    return current_language;
}

std::string tr(std::string_view german) {
    if (current_language == Language::english) {
        if (const CatalogueEntry* entry = find_entry(german)) return std::string(entry->english);
    }
    return std::string(german);
}

std::string tr(std::string_view german, std::initializer_list<std::string_view> parts) {
    const std::string text = tr(german);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const std::size_t part = static_cast<std::size_t>(next - '1');
        if (text[i] == '%' && next >= '1' && next <= '9' && part < parts.size()) {
            out += parts.begin()[part];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

char yes_letter() {
    return current_language == Language::english ? 'Y' : 'J';
}

char no_letter() {
    return 'N';
}

std::string language_file(const std::string& name) {
    return current_language == Language::english ? "en/" + name : name;
}

std::span<const CatalogueEntry> text_catalogue() {
    return catalogue().entries;
}

}  // namespace platform
