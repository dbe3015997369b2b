/*
 * Converts bytes to hexadecimal text and single digits back to values, without any state.
 */
#include "sistema/hex.hpp"

namespace corvalindo_sistema {

std::string hex_minusculo(std::span<const uint8_t> bytes) {
    static constexpr char DIGITOS[] = "0123456789abcdef";
    std::string saida;
    saida.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High half first: 0xAF gives index 10, 'a', then index 15, 'f'.
        saida += DIGITOS[b >> 4];
        saida += DIGITOS[b & 0x0F];
    }
    return saida;
}

int valor_hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace corvalindo_sistema
