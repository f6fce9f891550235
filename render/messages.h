// The renderer's lines on standard error: each written whole, clear of a progress bar drawn there,
// and naming its batch line when a batch's job says it; and its lines on standard output.
#pragma once

#include <string>
#include <string_view>

namespace render {

// While one lives, the constructing thread runs the job of that line of a batch: what the job
// says names the line, and its own progress bars stay hidden behind the batch's.
class BatchJobLine {
  public:
    explicit BatchJobLine(int line);
    ~BatchJobLine();
    BatchJobLine(const BatchJobLine&) = delete;
    BatchJobLine& operator=(const BatchJobLine&) = delete;

  private:
    int before_;
};

// The batch line of the job the calling thread runs, 0 outside a batch.
int batch_job_line();

// "orbita-render: ", the job's "line N: " in a batch, and the message, as one line.
void complain(const std::string& message);

// Writes text of whole lines to standard output at once, clear of a progress bar and of other
// threads' lines; false when it could not be written.
bool write_output(std::string_view text);

// The progress bar's text at the start of the last line (without a line end), and its removal.
void draw_bar(const std::string& text);
void clear_bar();

}  // namespace render
