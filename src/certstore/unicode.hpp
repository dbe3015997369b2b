#pragma once
// Text conversions the certificate code needs: lenient decoding of the string
// types found in certificates and Unicode white-space trimming (on the shared
// primitives of sistema/utf8.hpp).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace certstore {

// UTF-8 octets as text, each maximal invalid subsequence replaced by U+FFFD
// (the WHATWG decoder's rule).
std::string utf8_tolerante(std::span<const uint8_t> octetos);

// UTF-8 octets as code points, or nothing when any sequence is invalid.
std::optional<std::u32string> utf8_estrito(std::span<const uint8_t> octetos);

// UTF-16 units as UTF-8, every unpaired surrogate replaced by U+FFFD.
std::string utf16_para_utf8(std::u16string_view unidades);

// UTF-8 text as UTF-16 units (invalid sequences become U+FFFD).
std::u16string utf8_para_utf16(std::string_view texto);

// One octet per character: octet n becomes U+00nn.
std::string latin1_para_utf8(std::span<const uint8_t> octetos);

// The text without Unicode white space (White_Space property) at both ends.
std::string_view aparar_espacos(std::string_view texto);

}  // namespace certstore
