// A temporary directory for a harness, made at the first input and removed when the fuzzer
// exits, so that a harness writes nowhere else.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orbita-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline const std::filesystem::path& temporary_directory() {
    static const TemporaryDirectory directory;
    return directory.path();
}

}  // namespace fuzz_support
