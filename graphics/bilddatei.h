// Picture files (Bilddateien): the pixels of a screen rectangle, row image by row image,
// run-length coded in 512-byte records, with no header.
#pragma once

#include <string>
#include <string_view>

namespace graphics {

enum class BilddateiResult {
    ok,
    not_created,   // writing: no such directory or drive, an invalid name, a read-only file
    not_written,   // writing: the disk refused the bytes; an old file of that name is unchanged
    not_readable,  // reading: no such file, or it cannot be opened; the screen is unchanged
    incomplete,    // reading: the file ended early; the rows before that are drawn, the rest not
    damaged,       // reading: a row did not begin with this rectangle's row header, or the file
                   // is longer than any picture of the rectangle; all drawn
};

// The rectangle is two world corners; the name is a DOS name in code page 437, cut to 79
// characters. The file appears, or replaces the old one, only once all of it is written.
BilddateiResult write_bilddatei(double x1, double y1, double x2, double y2, std::string_view name);
// Draws the rows of the file into the rectangle, which must have the width it was written with.
// Each row is drawn with this rectangle's own header, so that a garbled file never draws
// outside its row.
BilddateiResult read_bilddatei(double x1, double y1, double x2, double y2, std::string_view name);

// The number of rows the file holds for a rectangle of this width, each a whole row image with
// its header: the height of the screen it was saved from (files carry no mode). 0 when the file
// cannot be read.
int bilddatei_rows(double x1, double x2, std::string_view name);

// The German message (code page 437) for a failed result, naming the file; empty for ok.
std::string bilddatei_message(BilddateiResult result, std::string_view name);

}  // namespace graphics
