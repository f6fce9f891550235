// The run-length code of the picture files: runs of 00h, of FFh and of other bytes, each at
// most 64 bytes under one control byte, filling 512-byte records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace graphics::detail {

constexpr std::size_t record_bytes = 512;
constexpr std::size_t longest_run = 64;  // the six length bits of a control byte

// The class bits of a control byte.
enum class ByteClass : std::uint8_t { literal = 0x00, ones = 0x40, zeros = 0x80 };

// Codes a byte stream handed over in pieces (one row image at a time); a run goes on across
// the pieces.
class RunEncoder {
  public:
    void add(std::span<const std::uint8_t> bytes);
    // Emits the last run and returns the code in whole records, the last one padded with 00h.
    std::vector<std::uint8_t> finish();

  private:
    void emit();

    std::vector<std::uint8_t> code_;
    std::array<std::uint8_t, longest_run> literal_{};  // the bytes of the literal run so far
    std::size_t run_length_ = 0;
    ByteClass run_class_ = ByteClass::literal;
};

// Decodes a code run by run. Control bytes 11xxxxxx, which no writer emits, are runs of 00h.
class RunDecoder {
  public:
    explicit RunDecoder(std::span<const std::uint8_t> code) : code_(code) {}
    // Appends whole runs until the buffer holds at least `wanted` bytes. False when the code
    // ends first; a literal run cut by the end of the code is appended as far as it goes.
    bool fill(std::vector<std::uint8_t>& buffer, std::size_t wanted);
    // Code bytes used so far.
    std::size_t consumed() const { return next_; }

  private:
    std::span<const std::uint8_t> code_;
    std::size_t next_ = 0;
};

}  // namespace graphics::detail
