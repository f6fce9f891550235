// The printed sheets as files: a PDF of all pages, or one PNG a page, never over an existing file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printer_emulator/page.h"

namespace printer_emulator {

enum class OutputKind { pdf, png };

// From the name's extension (.pdf or .png, in any case); nullopt for any other.
std::optional<OutputKind> output_kind_of(const std::string& path);

// The names tried for an output, the first free one taken: NAME.pdf, NAME-2.pdf, NAME-3.pdf ...
// for a PDF; NAME-1.png, NAME-2.png ... for PNG pages, each page after the previous one's number.
std::string numbered_name(const std::string& path, int number, OutputKind kind);

// Collects the sheets and writes them, each file whole or not at all (platform/output_file.h).
// A PDF is written unnamed and linked under the first free name when complete, so that two
// printers finishing at once never take the same name; a PNG page is written whole under the
// first free name. A failed write leaves nothing behind.
class OutputWriter {
  public:
    OutputWriter(std::string path, OutputKind kind);
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    bool add(const Page& page, std::string& error);
    // Ends the PDF; nothing for PNG pages, which are written as they come.
    bool finish(std::string& error);
    const std::vector<std::string>& written() const { return written_; }

  private:
    struct Pdf;
    std::string path_;
    OutputKind kind_;
    int next_number_ = 1;
    std::vector<std::string> written_;
    std::unique_ptr<Pdf> pdf_;
};

}  // namespace printer_emulator
