#pragma once
// UTF-8 primitives shared by every native area: encoding and decoding one
// character, validity, lenient decoding and Unicode white space. Pure code
// with no library behind it (the `sistema_texto` target), so the platform-free
// shell can link it too.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace corvalindo_sistema {

inline constexpr char32_t SUBSTITUTO = 0xFFFD;

// Appends code point `c` (at most U+10FFFF) to `saida` as UTF-8.
void acrescentar_utf8(std::string& saida, char32_t c);

// One step of the WHATWG UTF-8 decoder from byte `i`: the code point, or
// nothing for an invalid sequence. `i` always advances past what was
// consumed: a whole character, or the maximal subpart of an invalid sequence
// (at least one byte), which then stands for one U+FFFD.
std::optional<char32_t> proximo_utf8(std::string_view bytes, std::size_t& i);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). NUL characters are allowed.
bool utf8_valido(std::string_view bytes);

// The bytes as UTF-8 text, each maximal invalid subsequence replaced by U+FFFD.
std::string utf8_tolerante(std::string_view bytes);

// Unicode white space (the White_Space property).
bool espaco_unicode(char32_t c);

}  // namespace corvalindo_sistema
