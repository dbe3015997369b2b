#pragma once
// Full Unicode lower-casing (through GLib, so it lives in the `sistema`
// library rather than with the pure UTF-8 primitives).
#include <string>
#include <string_view>

namespace corvalindo_sistema {

// Full Unicode lower-casing of valid UTF-8; other bytes keep their value
// except the ASCII capitals, which are lowered one by one.
std::string minusculas(std::string_view texto);

}  // namespace corvalindo_sistema
