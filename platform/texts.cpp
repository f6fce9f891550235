// The English catalogue of the program's texts. It is a table in the code rather than a data
// file, so that a message can be shown before (and about) any file the program fails to find.
#include "platform/texts.h"

#include <algorithm>
#include <array>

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

// German keys in code page 437 (81h ü, 84h ä, E1h ß, 07h the bell); the English texts in ASCII.
constexpr std::array catalogue = {
    // Progress texts and messages of the computations.
    CatalogueEntry{"Berechnung der Radial- und Winkelfunktionen...",
                   "Computing the radial and angular functions...", message_room},
    CatalogueEntry{"Berechnung von fmin,fmax...", "Computing fmin,fmax...", message_room},
    CatalogueEntry{"Alle Funktionswerte identisch!       Taste dr\x81"
                   "cken\x07",
                   "All function values identical!       Press a key\x07", message_room},
    CatalogueEntry{"Fehlerhafte Quantenzahlenkombination.",
                   "Invalid combination of quantum numbers.", message_room},
    // Questions; the answer letters follow the language.
    CatalogueEntry{" ? j/n :", " ? y/n :", 8},
    CatalogueEntry{"Programm wirklich beenden", "Really quit the program", message_room},
    CatalogueEntry{"Sollen Bilder \x81"
                   "ber den Drucker ausgegeben werden",
                   "Shall the pictures go to the printer", message_room},
    CatalogueEntry{"Durchbl\x84ttern abbrechen", "Stop browsing", message_room},
    // The question box over a picture.
    CatalogueEntry{"drucken J/N", "print Y/N", picture_box_room},
    CatalogueEntry{"Laserdrucker J/N", "Laser printer Y/N", laser_box_room},
    CatalogueEntry{"speichern J/N", "save Y/N", picture_box_room},
    // Picker titles.
    CatalogueEntry{"Abspeichern mit <N> ", "Save with <N> ", picker_title_room},
    CatalogueEntry{
        "Einladen eines Bildes von Datei : ", "Load a picture from file : ", picker_title_room},
    CatalogueEntry{"   Verzeichnis der 2-dim Bilder", "   Directory of the 2-dim pictures",
                   picker_title_room},
    CatalogueEntry{"   Verzeichnis der 3-dim Bilder", "   Directory of the 3-dim pictures",
                   picker_title_room},
    // Picture files; the notes on a file from the other mode insert a name cut to 24 characters.
    CatalogueEntry{"Dateiname %1 ist unzul\x84ssig !\x07", "File name %1 is not allowed !\x07",
                   message_room_with_name},
    CatalogueEntry{"Datei %1 nicht gefunden !\x07", "File %1 not found !\x07",
                   message_room_with_name},
    CatalogueEntry{"Datei %1: 640 x %2, hier nicht darstellbar !",
                   "File %1: 640 x %2, cannot be shown here !", frame_room - 24 - 3},
    CatalogueEntry{"Datei %1: gespeichert mit 640 x %2 Punkten",
                   "File %1: saved with 640 x %2 dots", frame_room - 24 - 3 - 2},
    CatalogueEntry{"Datei %1 kann nicht angelegt werden !", "File %1 cannot be created !",
                   message_room_with_name},
    CatalogueEntry{"Datei %1 kann nicht geschrieben werden !", "File %1 cannot be written !",
                   message_room_with_name},
    CatalogueEntry{"Datei %1 kann nicht gelesen werden !", "File %1 cannot be read !",
                   message_room_with_name},
    CatalogueEntry{"Datei %1 ist unvollst\x84ndig !", "File %1 is incomplete !",
                   message_room_with_name},
    CatalogueEntry{"Datei %1 ist besch\x84"
                   "digt !",
                   "File %1 is damaged !", message_room_with_name},
    // Hardcopies.
    CatalogueEntry{"Drucker nicht bereit, Druck abgebrochen !",
                   "Printer not ready, printing cancelled !", message_room},
    CatalogueEntry{"Druckfehler: %1 Bytes nicht gedruckt !",
                   "Printing error: %1 bytes not printed !", message_room - 10},
    CatalogueEntry{"Kein Drucker eingerichtet, nichts gedruckt !",
                   "No printer set up, nothing printed !", message_room},
    // Errors in the Maskendatei's use, with a field number and a mask name of up to 20.
    CatalogueEntry{"Feld Nr. %1 in Maske \"%2\" nicht enthalten", "Field no. %1 not in mask \"%2\"",
                   message_room - 3 - 20},
    CatalogueEntry{"Programmfehler, Maske \"%1\" nicht vorhanden",
                   "Program error, mask \"%1\" not present", message_room - 20},
    // The text viewer.
    CatalogueEntry{"Datei nicht gefunden", "File not found", viewer_room},
    CatalogueEntry{"Datei zu gro\xE1", "File too large", viewer_room},
    CatalogueEntry{"Informationen werden geladen...", "Loading the information...", viewer_room},
    // Legends on the pictures: the density picture's label stands left of the colour boxes
    // (x = 450 to 600), the relief's title left of its range line at x = 360, whose label has
    // the room its three numbers leave to the screen's edge.
    CatalogueEntry{"Darstellung:", "Showing:", (600 - 450) / 8},
    CatalogueEntry{"Wasserstoffwellenfunktion", "Hydrogen wave function", (360 - 16) / 8},
    CatalogueEntry{"Werteber.: ", "Range: ", (640 - 360) / 8 - 19},
    // The window's title notices.
    CatalogueEntry{"volle Geschwindigkeit", "full speed", 40},
    CatalogueEntry{"%1 gespeichert", "%1 saved", 40},
};

const CatalogueEntry* find_entry(std::string_view german) {
    const auto found =
        std::find_if(catalogue.begin(), catalogue.end(),
                     [german](const CatalogueEntry& e) { return e.german == german; });
    return found == catalogue.end() ? nullptr : &*found;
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
    return catalogue;
}

}  // namespace platform
