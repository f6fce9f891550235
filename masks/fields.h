// Binding program variables to mask fields, showing them, and the field editors.
#pragma once

#include <cstdint>
#include <string>

#include "masks/registry.h"

namespace masks {

// Each binds the field with this number in the current mask; a missing field is reported.
void bind_text_field(int number, std::string& variable);
void bind_integer_field(int number, std::int16_t& variable);
void bind_real_field(int number, double& variable);
void bind_boolean_field(int number, bool& variable);
void bind_date_field(int number, DateValue& variable);
void bind_keyed_text_field(int number, KeyedText& variable);

// Makes the field with this number current; false (after the message) when the mask lacks it.
bool find_field(int number);

void display_field();
void edit_field();

// The characters an editor accepts.
struct CharacterSet {
    bool (*accepts)(std::uint8_t character) = nullptr;
};
extern const CharacterSet text_characters;
extern const CharacterSet integer_characters;
extern const CharacterSet real_characters;
extern const CharacterSet date_characters;

// One-line editor of width cells at a screen position, starting with the last Taste as its input.
void edit_line(char fill, int column, int row, int width, std::string& text,
               const CharacterSet& accepted, std::int16_t& position);

std::string format_real(double value, int width, int decimals);
std::string format_date(const DateValue& date);
// The next group of at most four digits from position (from 1), moving position behind it.
int next_number(const std::string& text, std::int16_t& position);

// The conversions the numeric editors apply to an entry.
bool parse_integer_entry(const std::string& text, long& value);
bool parse_real_entry(const std::string& text, double& value);

}  // namespace masks
