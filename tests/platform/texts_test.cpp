// The language setting, the lookup with its placeholders, and the catalogue against the code that
// looks texts up: every German text has an English one that fits the German one's place.
#include "platform/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using platform::Language;

// The language is one setting for the whole process. Putting German back after each test lets the
// next one start in German without setting it.
class Texts : public ::testing::Test {
  protected:
    void TearDown() override { platform::set_language(Language::german); }
};

// The characters a text takes without its placeholders, and the placeholders in order.
struct Shape {
    int length = 0;
    // Holds the digits alone: "%1 ... %2" gives "12" and "%2 ... %1" gives "21", so comparing two
    // strings compares both number and order.
    std::string placeholders;
};

// Counts bytes, leaving out placeholders and bells. "Datei %1 nicht gefunden !\x07" has length 6 +
// 17 = 23 and the placeholders "1". A percent sign without a digit from 1 to 9 after it, as in
// "100%", is ordinary text and counts.
Shape shape_of(std::string_view text) {
    Shape shape;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            shape.placeholders += text[++i];
        } else if (text[i] != '\x07') {
            ++shape.length;
        }
    }
    return shape;
}

// The value of a C++ string literal's body, with the escapes the sources use.
std::string literal_value(const std::string& body) {
    std::string value;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            value += body[i];
            continue;
        }
        // Reading one further is within bounds, because the pattern that finds the literals
        // accepts a backslash only together with the character after it.
        const char e = body[++i];
        if (e == 'x') {
            // As in C++, a hex escape takes every hex digit that follows, not just two.
            std::size_t end = i + 1;
            while (end < body.size() && std::isxdigit(static_cast<unsigned char>(body[end]))) ++end;
            value += static_cast<char>(std::stoi(body.substr(i + 1, end - i - 1), nullptr, 16));
            // Stops on the last digit, as the loop's own step moves on to the character after it.
            i = end - 1;
        } else {
            // Other escaped characters stand for themselves, which suits quotes and backslashes.
            // Sources that begin to use another escape, such as \t, need a branch here.
            value += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        }
    }
    return value;
}

// Every platform::tr call in the program's sources, as file and German text; a call with anything
// but string literals as its text is listed with the text "?", since it cannot be checked.
std::multimap<std::string, std::string> looked_up_texts() {
    const std::filesystem::path root = std::filesystem::path(ORBITA_TEST_DATA) / "..";
    // The word boundary keeps longer names that end in tr, such as str(, from counting as lookups.
    const std::regex call(R"(\btr\(\s*)");
    // Anchored at the start, so only a literal standing directly at the front of the remaining
    // source matches. The trailing white space is taken along to reach an adjacent literal, even
    // on the next line.
    const std::regex literal(R"re(^"((?:[^"\\]|\\.)*)"\s*)re");
    std::multimap<std::string, std::string> texts;
    // A source folder missing from this list is not checked at all, so a new one must be added. A
    // listed folder that does not exist makes the iterator throw, which fails the test.
    for (const char* folder : {"platform", "frontends", "input", "masks", "picker", "viewer",
                               "graphics", "pictures", "shell", "render"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".cpp" || entry.path().filename() == "texts.cpp")
                continue;
            std::ifstream in(entry.path());
            const std::string source{std::istreambuf_iterator<char>(in), {}};
            for (auto it = std::sregex_iterator(source.begin(), source.end(), call);
                 it != std::sregex_iterator(); ++it) {
                std::string rest =
                    source.substr(static_cast<std::size_t>(it->position() + it->length()));
                std::string german;
                std::smatch piece;
                bool any = false;
                // Adjacent literals are joined as the compiler joins them: "ab" "cd" becomes abcd,
                // and the comma or bracket after them ends the loop. Each piece is decoded before
                // joining, so a hex escape at the end of one cannot swallow letters of the next.
                // The match points into rest, so its text must be taken before rest is replaced.
                while (std::regex_search(rest, piece, literal)) {
                    german += literal_value(piece[1]);
                    rest = piece.suffix();
                    any = true;
                }
                // The flag tells an empty literal, which is a text to check, from an argument that
                // is no literal.
                texts.emplace(entry.path().filename().string(), any ? german : "?");
            }
        }
    }
    return texts;
}

TEST_F(Texts, EveryTextTheCodeLooksUpHasAnEnglishEntry) {
    const auto texts = looked_up_texts();
    // The scan must see the lookups at all: the quit question is one of them.
    ASSERT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const auto& t) { return t.second == "Programm wirklich beenden"; }));
    const auto catalogue = platform::text_catalogue();
    for (const auto& [file, german] : texts) {
        EXPECT_NE(german, "?") << file << " looks up a text that is not a string literal";
        EXPECT_TRUE(std::any_of(catalogue.begin(), catalogue.end(),
                                [&](const auto& e) { return e.german == german; }))
            << file << " looks up \"" << german << "\", which the catalogue lacks";
    }
}

TEST_F(Texts, EachEnglishTextFitsTheGermanOnesPlaceAndTakesTheSameParts) {
    std::map<std::string_view, int> seen;
    for (const platform::CatalogueEntry& entry : platform::text_catalogue()) {
        const Shape german = shape_of(entry.german), english = shape_of(entry.english);
        EXPECT_GT(entry.room, 0) << "\"" << entry.german << "\" is translated but not looked up";
        EXPECT_LE(german.length, entry.room) << "German \"" << entry.german << "\"";
        EXPECT_LE(english.length, entry.room) << "English \"" << entry.english << "\"";
        EXPECT_EQ(english.placeholders, german.placeholders) << entry.english;
        // A bell at the end rings in both languages.
        EXPECT_EQ(entry.english.ends_with('\x07'), entry.german.ends_with('\x07')) << entry.english;
        // Bytes above 0x7F fail whether char is signed or not, so for English texts the counted
        // bytes are also the characters on the screen.
        EXPECT_TRUE(std::all_of(entry.english.begin(), entry.english.end(),
                                [](char c) { return c == '\x07' || (c >= ' ' && c <= '~'); }))
            << "\"" << entry.english << "\" holds more than printable ASCII";
        // A new key starts at 0, so its first entry gives 1 and a repeated one 2, which fails.
        EXPECT_EQ(++seen[entry.german], 1) << "\"" << entry.german << "\" stands twice";
    }
}

TEST_F(Texts, QuestionsNameTheLettersTheirLanguageTakes) {
    for (const platform::CatalogueEntry& entry : platform::text_catalogue()) {
        const std::string german(entry.german), english(entry.english);
        for (const char* letters : {"J/N", "j/n"}) {
            if (german.find(letters) == std::string::npos) continue;
            // The case of the letters carries over: J/N asks for Y/N, and j/n for y/n.
            const std::string yes_no = letters[0] == 'J' ? "Y/N" : "y/n";
            EXPECT_NE(english.find(yes_no), std::string::npos) << english;
        }
    }
    EXPECT_EQ(platform::yes_letter(), 'J');
    EXPECT_EQ(platform::no_letter(), 'N');
    platform::set_language(Language::english);
    EXPECT_EQ(platform::yes_letter(), 'Y');
    EXPECT_EQ(platform::no_letter(), 'N');
    EXPECT_EQ(platform::tr(" ? j/n :"), " ? y/n :");
}

TEST_F(Texts, GermanIsTheKeyItselfAndEnglishItsEntryOrTheKeyWhereNoneIs) {
    EXPECT_EQ(platform::tr("drucken J/N"), "drucken J/N");
    // This text must stay out of the catalogue: it shows that an unknown text comes back unchanged
    // in either language.
    EXPECT_EQ(platform::tr("kein Eintrag"), "kein Eintrag");
    EXPECT_EQ(platform::language_file("orbita.poy"), "orbita.poy");
    platform::set_language(Language::english);
    EXPECT_EQ(platform::tr("drucken J/N"), "print Y/N");
    EXPECT_EQ(platform::tr("kein Eintrag"), "kein Eintrag");
    EXPECT_EQ(platform::language_file("orbita.poy"), "en/orbita.poy");
}

TEST_F(Texts, PlaceholdersTakeThePartsInOrder) {
    const struct {
        Language language;
        const char* german;
        std::vector<std::string_view> parts;
        const char* expected;
    } cases[] = {
        {Language::german,
         "Datei %1: gespeichert mit 640 x %2 Punkten",
         {"A.BLD", "480"},
         "Datei A.BLD: gespeichert mit 640 x 480 Punkten"},
        {Language::english,
         "Datei %1: gespeichert mit 640 x %2 Punkten",
         {"A.BLD", "480"},
         "File A.BLD: saved with 640 x 480 dots"},
        // A part is inserted as it is, even when it holds a placeholder's mark itself.
        {Language::german,
         "Datei %1 nicht gefunden !\x07",
         {"%2.BLD"},
         "Datei %2.BLD nicht gefunden !\x07"},
        // A mark without its part, or without a digit, stays.
        {Language::german, "%1 und %2 zu 100%", {"eins"}, "eins und %2 zu 100%"},
    };
    for (const auto& c : cases) {
        platform::set_language(c.language);
        std::string got;
        // Each number of parts needs a call of its own. A row with three parts would leave the
        // result empty and fail until a line for it is added.
        if (c.parts.size() == 1) got = platform::tr(c.german, {c.parts[0]});
        if (c.parts.size() == 2) got = platform::tr(c.german, {c.parts[0], c.parts[1]});
        EXPECT_EQ(got, c.expected) << c.german;
    }
}

TEST(Language, SettingsAreDeEnOrEmpty) {
    EXPECT_EQ(platform::parse_language(""), Language::german);
    EXPECT_EQ(platform::parse_language("de"), Language::german);
    EXPECT_EQ(platform::parse_language("en"), Language::english);
    // The setting is compared exactly, without folding case or trimming blanks. A wrong value
    // gives no language at all instead of falling back to German, so the caller can tell it from
    // an empty one.
    for (const char* wrong : {"EN", "fr", "english", "en "})
        EXPECT_EQ(platform::parse_language(wrong), std::nullopt) << wrong;
}

}  // namespace
