// Files written whole or not at all. The bytes go to an unnamed file in the target's directory
// (O_TMPFILE) that gets its name only when complete, so that no end of the process can leave a
// piece behind; where the file system has no unnamed files, to a hidden temporary name that a
// signal ending the process removes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();  // discards what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the file that commit makes `path`, with the permissions a new file gets (or `mode`);
    // false with the reason ("cannot write PATH: ...") when it cannot be created.
    bool open(const std::string& path, std::string& error,
              std::optional<mode_t> mode = std::nullopt);
    bool is_open() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

    // Appends the bytes; false once any write has failed (a full disk, the file size limit).
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }

    // Syncs the bytes and gives the file its name, replacing an old file of that name whole; false
    // with the reason, and then nothing of the new file is left. The file is closed either way.
    bool commit(std::string& error);
    // Drops the file; nothing of it is left.
    void discard();

    // A path the bytes written so far can be read back through before commit.
    std::string content_path() const;
    const std::string& path() const { return path_; }

  private:
    int descriptor_ = -1;
    std::string path_;
    std::string temporary_;  // empty for an unnamed file
    int write_errno_ = 0;
};

// Why no file can be written at path (its directory missing or not writable, path a directory);
// empty when one can. For a check before a long computation.
std::string output_problem(const std::string& path);

// A temporary file or folder that SIGTERM, SIGINT, SIGHUP or SIGXFSZ ending the process removes,
// until it is forgotten. At most a few at once; paths are copied.
void remove_on_signal(const std::string& path);
void forget_on_signal(const std::string& path);

}  // namespace platform
