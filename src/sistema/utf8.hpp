#pragma once
// Small UTF-8 helpers for texts that come from outside (command lines, file
// names, settings files) and may hold any bytes.
#include <string>
#include <string_view>

namespace corvalindo_sistema {

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). NUL characters are allowed.
bool utf8_valido(std::string_view texto);

// Full Unicode lower-casing of valid UTF-8; other bytes keep their value
// except the ASCII capitals, which are lowered one by one.
std::string minusculas(std::string_view texto);

}  // namespace corvalindo_sistema
