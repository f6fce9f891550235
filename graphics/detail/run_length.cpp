// The run-length code of the picture files.
#include "graphics/detail/run_length.h"

#include <algorithm>

namespace graphics::detail {

namespace {

// Packs bytes into runs and unpacks them again. RunEncoder sorts each byte into a class, collects
// equal classes in add, and writes a run through emit when the class changes, the run is full or
// finish is called. RunDecoder reads the control bytes back and keeps its place in the code
// between calls of fill.
ByteClass class_of(std::uint8_t byte) {
    if (byte == 0x00) return ByteClass::zeros;
    if (byte == 0xFF) return ByteClass::ones;
    return ByteClass::literal;
}

}  // namespace

void RunEncoder::add(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) {
        const ByteClass byte_class = class_of(byte);
        // Emitting before the byte is stored keeps the index into literal_ at 63 or less. 70 zero
        // bytes become BFh (64 of them) and 85h (6).
        if (run_length_ > 0 && (byte_class != run_class_ || run_length_ == longest_run)) emit();
        if (run_length_ == 0) run_class_ = byte_class;
        if (run_class_ == ByteClass::literal) literal_[run_length_] = byte;
        ++run_length_;
    }
}

void RunEncoder::emit() {
    // Lengths 1 to 64 are stored as 0 to 63, which leaves the two class bits free.
    code_.push_back(static_cast<std::uint8_t>(run_length_ - 1) |
                    static_cast<std::uint8_t>(run_class_));
    if (run_class_ == ByteClass::literal) {
        code_.insert(code_.end(), literal_.begin(),
                     literal_.begin() + static_cast<std::ptrdiff_t>(run_length_));
    }
    run_length_ = 0;
}

std::vector<std::uint8_t> RunEncoder::finish() {
    if (run_length_ > 0) emit();
    // The last record goes out whole, and there is always at least one.
    const std::size_t records =
        std::max<std::size_t>(1, (code_.size() + record_bytes - 1) / record_bytes);
    // The padding is itself valid code: each pair 00h 00h decodes as a literal run of one zero
    // byte.
    code_.resize(records * record_bytes, 0x00);
    std::vector<std::uint8_t> code = std::move(code_);
    *this = RunEncoder{};
    return code;
}

bool RunDecoder::fill(std::vector<std::uint8_t>& buffer, std::size_t wanted) {
    while (buffer.size() < wanted) {
        if (next_ >= code_.size()) return false;
        const std::uint8_t control = code_[next_++];
        const std::size_t length = (control & 0x3Fu) + 1;
        switch (control & 0xC0u) {
            case 0x00: {
                const std::size_t available = std::min(length, code_.size() - next_);
                const auto from = code_.begin() + static_cast<std::ptrdiff_t>(next_);
                buffer.insert(buffer.end(), from, from + static_cast<std::ptrdiff_t>(available));
                next_ += available;
                // A cut run can still suffice: with 05h and four bytes left, four of six are
                // appended, and only the buffer's size decides.
                if (available < length) return buffer.size() >= wanted;
                break;
            }
            case 0x40:
                buffer.insert(buffer.end(), length, std::uint8_t{0xFF});
                break;
            default:
                buffer.insert(buffer.end(), length, std::uint8_t{0x00});
                break;
        }
    }
    return true;
}

}  // namespace graphics::detail
