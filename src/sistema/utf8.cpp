/*
 * Encodes and decodes UTF-8 one character at a time. Validation and lenient decoding both loop
 * over the same decoding step, which moves a shared index forward; the first stops at a failure,
 * the second writes U+FFFD and carries on from where the index was left.
 */
#include "sistema/utf8.hpp"

namespace corvalindo_sistema {

void acrescentar_utf8(std::string& saida, char32_t c) {
    if (c < 0x80) {
        saida += static_cast<char>(c);
    } else if (c < 0x800) {
        // For ç, U+00E7: E7 >> 6 is 3, giving C3, and E7 & 3F is 27, giving A7.
        saida += static_cast<char>(0xC0 | (c >> 6));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        saida += static_cast<char>(0xE0 | (c >> 12));
        saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (c >> 18));
        saida += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<char32_t> proximo_utf8(std::string_view bytes, std::size_t& i) {
    // The caller must ensure i < bytes.size(). Advancing before any check means even a bad first
    // byte is consumed, so the calling loops end.
    const auto b0 = static_cast<unsigned char>(bytes[i++]);
    if (b0 < 0x80) return b0;
    int faltam;
    char32_t c;
    // Allowed range of the second byte: the first byte's rule against
    // overlong forms, surrogates and code points above U+10FFFF.
    unsigned char menor = 0x80, maior = 0xBF;
    // C0 and C1 are left out because they could only encode values below 0x80, which fit in one
    // byte.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        faltam = 1;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (b0 == 0xE0) menor = 0xA0;
        if (b0 == 0xED) maior = 0x9F;
        faltam = 2;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (b0 == 0xF0) menor = 0x90;
        if (b0 == 0xF4) maior = 0x8F;
        faltam = 3;
        c = b0 & 0x07;
    } else {
        return std::nullopt;
    }
    while (faltam-- > 0) {
        if (i >= bytes.size()) return std::nullopt;
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The offending byte is not consumed, so the next call starts on it: E2 82 61 gives one
        // failure, then "a".
        if (b < menor || b > maior) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
        ++i;
        // The narrowed range holds for the second byte only.
        menor = 0x80;
        maior = 0xBF;
    }
    return c;
}

bool utf8_valido(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size())
        if (!proximo_utf8(bytes, i)) return false;
    return true;
}

std::string utf8_tolerante(std::string_view bytes) {
    std::string saida;
    // Only a starting size: one invalid byte grows into the three bytes of U+FFFD.
    saida.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) acrescentar_utf8(saida, proximo_utf8(bytes, i).value_or(SUBSTITUTO));
    return saida;
}

bool espaco_unicode(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace corvalindo_sistema
