#pragma once
// Hexadecimal digits of bytes (part of the `sistema_texto` target).
#include <cstdint>
#include <span>
#include <string>

namespace corvalindo_sistema {

// The bytes as lower-case hexadecimal, two digits each.
std::string hex_minusculo(std::span<const uint8_t> bytes);

// The value of one hexadecimal digit of either case, or -1.
int valor_hex(char c);

}  // namespace corvalindo_sistema
