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
    // false with the reason ("cannot write PATH: ...") when it cannot be created. From here on
    // SIGXFSZ is ignored, so that the file size limit fails a write instead of ending the process.
    bool open(const std::string& path, std::string& error,
              std::optional<mode_t> mode = std::nullopt);
    bool is_open() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

    // Appends the bytes; false once any write has failed (a full disk, the file size limit).
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // The reason of the first failed write; 0 while every write succeeded.
    int write_error() const { return write_errno_; }

    // Syncs the bytes and gives the file its name, replacing an old file of that name whole; false
    // with the reason, and then nothing of the new file is left. The file is closed either way.
    bool commit(std::string& error);
    // Commit then names the file without waiting for the disk: for pictures written by the
    // thousand, which can be made again, where a sync each would cost more than the picture.
    void skip_sync() { synced_ = false; }
    // Drops the file; nothing of it is left.
    void discard();

    // A path the bytes written so far can be read back through before commit (for an unnamed
    // file one under /proc/self/fd, valid while the file is open).
    std::string content_path() const;
    const std::string& path() const { return path_; }

  private:
    int descriptor_ = -1;
    std::string path_;
    std::string temporary_;  // empty for an unnamed file
    int write_errno_ = 0;
    bool synced_ = true;
};

// The bytes as the whole file at path (through OutputFile); false with the reason.
bool write_whole_file(const std::string& path, std::string_view bytes, std::string& error);

// Why no file can be written at path (its directory missing or not writable, path a directory);
// empty when one can. For a check before a long computation.
std::string output_problem(const std::string& path);

// A temporary file or empty folder that SIGTERM, SIGINT, SIGHUP or SIGXFSZ ending the process
// removes, until it is forgotten. Where the program has a handler of its own for a signal (or
// ignores it), that stays. Up to 64 at once, from any thread; paths are copied.
void remove_on_signal(const std::string& path);
void forget_on_signal(const std::string& path);

// Removes the hidden temporaries (".orbita-PID-N.tmp") that processes which no longer run left
// in this directory, ended by kill -9 or a power cut; those of running processes, other users'
// and every other file stay. Returns how many were removed.
int remove_stale_temporaries(const std::string& directory);

// Tests: whether files are written unnamed where the file system allows (the default), or always
// under a hidden temporary name.
void set_unnamed_output_files(bool allowed);

}  // namespace platform
