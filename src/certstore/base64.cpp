/*
 * Converts octets to padded Base64 and back by moving six bits per character through an integer.
 * Decoding accepts only text that encoding would produce, and zeroes what it has decoded before it
 * refuses a text part-way.
 */
#include "certstore/base64.hpp"

#include <string.h>

namespace certstore {

namespace {

constexpr char ALFABETO[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for "=" too, so padding anywhere but at the end is refused: in "ab=c" the third
// character fails.
int valor_do_caractere(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::string codificar_base64(std::span<const uint8_t> o) {
    std::string saida;
    saida.reserve((o.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < o.size(); i += 3) {
        // "Man" is 0x4D616E, split into 19, 22, 5 and 46: "TWFu".
        const uint32_t v = (o[i] << 16) | (o[i + 1] << 8) | o[i + 2];
        saida += ALFABETO[v >> 18];
        saida += ALFABETO[(v >> 12) & 0x3F];
        saida += ALFABETO[(v >> 6) & 0x3F];
        saida += ALFABETO[v & 0x3F];
    }
    if (i + 1 == o.size()) {
        // One octet left: 0x4D gives 19 and 16, so "TQ=="; the low four bits of the second value
        // are zero.
        const uint32_t v = o[i] << 16;
        saida += ALFABETO[v >> 18];
        saida += ALFABETO[(v >> 12) & 0x3F];
        saida += "==";
    } else if (i + 2 == o.size()) {
        const uint32_t v = (o[i] << 16) | (o[i + 1] << 8);
        saida += ALFABETO[v >> 18];
        saida += ALFABETO[(v >> 12) & 0x3F];
        saida += ALFABETO[(v >> 6) & 0x3F];
        saida += '=';
    }
    return saida;
}

// The decoded octets may be a secret digest: a refused text leaves nothing behind.
std::optional<std::vector<uint8_t>> decodificar_base64(std::string_view texto) {
    if (texto.size() % 4 != 0) return std::nullopt;
    size_t preenchimento = 0;
    if (!texto.empty() && texto.back() == '=') ++preenchimento;
    if (texto.size() >= 2 && texto[texto.size() - 2] == '=') ++preenchimento;
    const size_t uteis = texto.size() - preenchimento;

    std::vector<uint8_t> saida;
    // Enough for the longest result, so push_back does not reallocate and leave decoded octets
    // behind in released memory.
    saida.reserve(texto.size() / 4 * 3);
    uint32_t acumulado = 0;
    int bits = 0;
    for (size_t i = 0; i < uteis; ++i) {
        const int v = valor_do_caractere(texto[i]);
        if (v < 0) {
            explicit_bzero(saida.data(), saida.size());
            return std::nullopt;
        }
        acumulado = (acumulado << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            // In "TQ==", 19 and 16 make 12 bits, 0x4D0: 0x4D goes out and four zero bits remain.
            // "TR==" would leave 1 and be refused.
            bits -= 8;
            saida.push_back(static_cast<uint8_t>(acumulado >> bits));
            acumulado &= (1u << bits) - 1;
        }
    }
    // What is left over must be zero bits (canonical form): 2 bits after
    // one "=", 4 bits after two.
    if (acumulado != 0) {
        explicit_bzero(saida.data(), saida.size());
        return std::nullopt;
    }
    return saida;
}

}  // namespace certstore
