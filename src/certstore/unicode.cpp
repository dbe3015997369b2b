/*
 * Converts text between UTF-8, UTF-16, Latin-1 and code points one character at a time, and trims
 * white space at both ends. The UTF-8 loops have no increment of their own: proximo_utf8 moves the
 * index past what it read, and utf8_para_utf16 needs that to hold for invalid input too, or it
 * would not end. No state is shared; aparar_espacos returns a view into the caller's text, which
 * must outlive it.
 */
#include "certstore/unicode.hpp"

#include "sistema/utf8.hpp"

namespace certstore {

namespace {

using corvalindo_sistema::acrescentar_utf8;
using corvalindo_sistema::espaco_unicode;
using corvalindo_sistema::proximo_utf8;
using corvalindo_sistema::SUBSTITUTO;

std::string_view texto_de(std::span<const uint8_t> octetos) {
    return {reinterpret_cast<const char*>(octetos.data()), octetos.size()};
}

}  // namespace

std::string utf8_tolerante(std::span<const uint8_t> octetos) {
    return corvalindo_sistema::utf8_tolerante(texto_de(octetos));
}

std::optional<std::u32string> utf8_estrito(std::span<const uint8_t> octetos) {
    const auto texto = texto_de(octetos);
    std::u32string saida;
    size_t i = 0;
    while (i < texto.size()) {
        auto c = proximo_utf8(texto, i);
        if (!c) return std::nullopt;
        saida += *c;
    }
    return saida;
}

std::string utf16_para_utf8(std::u16string_view u) {
    std::string saida;
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        // The length test comes before u[i + 1] is read. The pair D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = SUBSTITUTO;
        }
        acrescentar_utf8(saida, c);
    }
    return saida;
}

std::u16string utf8_para_utf16(std::string_view texto) {
    std::u16string saida;
    size_t i = 0;
    while (i < texto.size()) {
        char32_t c = proximo_utf8(texto, i).value_or(SUBSTITUTO);
        if (c >= 0x10000) {
            // The reverse split: 0x1F600 - 0x10000 = 0xF600, whose upper bits 0x3D give D83D and
            // lower ten bits 0x200 give DE00.
            saida += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            saida += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            saida += static_cast<char16_t>(c);
        }
    }
    return saida;
}

std::string latin1_para_utf8(std::span<const uint8_t> octetos) {
    std::string saida;
    for (uint8_t b : octetos) acrescentar_utf8(saida, b);
    return saida;
}

std::string_view aparar_espacos(std::string_view texto) {
    size_t inicio = 0;
    while (inicio < texto.size()) {
        size_t i = inicio;
        auto c = proximo_utf8(texto, i);
        if (!c || !espaco_unicode(*c)) break;
        inicio = i;
    }
    size_t fim = texto.size();
    while (fim > inicio) {
        // Step back to the start of the last sequence (at most 4 octets).
        size_t comeco = fim - 1;
        while (comeco > inicio && fim - comeco < 4 && (static_cast<uint8_t>(texto[comeco]) & 0xC0) == 0x80) --comeco;
        size_t i = comeco;
        auto c = proximo_utf8(texto, i);
        // The sequence must end exactly at fim. With a space followed by a stray 0x80, the step
        // back lands on the space, but decoding stops one octet short, so both stay.
        if (!c || i != fim || !espaco_unicode(*c)) break;
        fim = comeco;
    }
    return texto.substr(inicio, fim - inicio);
}

}  // namespace certstore
