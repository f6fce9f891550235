// The program's language (ORBITA_LANG) and the catalogue of the texts the code shows, keyed by
// their German wording in code page 437, so that German stays exactly as written.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class Language { german, english };

// "" and "de" are German, "en" English; anything else is no language.
std::optional<Language> parse_language(std::string_view setting);
void set_language(Language language);
Language language();

// The text in the program's language: the German text itself, or its English entry (the German
// one where the catalogue has none). "%1" to "%9" stand for the inserted parts, in order.
std::string tr(std::string_view german);
std::string tr(std::string_view german, std::initializer_list<std::string_view> parts);

// The letters of a yes/no answer: J and N in German, Y and N in English.
char yes_letter();
char no_letter();

// A data file of the language: "en/NAME" in English, NAME itself in German; looked up as any
// program file, so in en/ of the current directory first, then in en/ beside the executable.
std::string language_file(const std::string& name);

// One text and the characters its place holds (placeholders not counted), so that a translation
// can be checked against the frame, box or legend it stands in; 0 for a text no code looks up.
struct CatalogueEntry {
    std::string_view german;
    std::string_view english;
    int room;
};
std::span<const CatalogueEntry> text_catalogue();

}  // namespace platform
