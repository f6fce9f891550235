// The names of the real orbitals, as textbooks give them up to l = 3.
#pragma once

#include <cstdint>
#include <string>

namespace numerics {

enum class TextEncoding : std::int8_t { utf8, cp437 };

// The name of the real orbital (n, l, m) of the real basis (complex_psi.h: m > 0 the cos |m|φ
// combination, m < 0 the sin |m|φ one): "1s", "2p_x", "3d_z²", "3d_x²−y²", "4f_y(3x²−y²)" and so
// on up to l = 3, by the Cartesian factor that is the orbital's sign pattern (p_x is x·f(r), d_xy
// is xy·f(r)); above l = 3 "(n, l, m, cos)" or "(n, l, m, sin)", "(n, l, 0)" for m = 0. UTF-8
// writes ², ³ and the minus sign U+2212; code page 437 writes ² as FDh, ³ as a plain 3 (it has no
// superscript three) and the minus as '-'. An (n, l, m) that
// term_fault does not accept has the empty name.
std::string real_orbital_name(std::int16_t n, std::int16_t l, std::int16_t m,
                              TextEncoding encoding = TextEncoding::utf8);

}  // namespace numerics
