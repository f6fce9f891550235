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

// Collects the sheets and writes them. Each file is written under a temporary name beside it
// and linked to its final name only where no file is, so that two printers started at once
// never take the same name and a failed write leaves nothing behind.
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
