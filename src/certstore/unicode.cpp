#include "certstore/unicode.hpp"

#include <glib.h>

namespace certstore {

namespace {

constexpr char32_t SUBSTITUTO = 0xFFFD;

void acrescentar_utf8(std::string& saida, char32_t c) {
    if (c < 0x80) {
        saida += static_cast<char>(c);
    } else if (c < 0x800) {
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

// One step of the WHATWG UTF-8 decoder from position i: the code point, or
// nothing for an invalid sequence; i always advances past what was consumed
// (a maximal subpart of an invalid sequence, at least one octet).
std::optional<char32_t> proximo_utf8(std::span<const uint8_t> o, size_t& i) {
    const uint8_t b0 = o[i++];
    if (b0 < 0x80) return b0;
    int faltam;
    char32_t c;
    uint8_t menor = 0x80, maior = 0xBF;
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
        if (i >= o.size() || o[i] < menor || o[i] > maior) return std::nullopt;
        c = (c << 6) | (o[i++] & 0x3F);
        menor = 0x80;
        maior = 0xBF;
    }
    return c;
}

bool espaco_unicode(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::span<const uint8_t> octetos_de(std::string_view texto) {
    return {reinterpret_cast<const uint8_t*>(texto.data()), texto.size()};
}

}  // namespace

std::string utf8_tolerante(std::span<const uint8_t> octetos) {
    std::string saida;
    saida.reserve(octetos.size());
    size_t i = 0;
    while (i < octetos.size()) acrescentar_utf8(saida, proximo_utf8(octetos, i).value_or(SUBSTITUTO));
    return saida;
}

std::optional<std::u32string> utf8_estrito(std::span<const uint8_t> octetos) {
    std::u32string saida;
    size_t i = 0;
    while (i < octetos.size()) {
        auto c = proximo_utf8(octetos, i);
        if (!c) return std::nullopt;
        saida += *c;
    }
    return saida;
}

std::string utf16_para_utf8(std::u16string_view u) {
    std::string saida;
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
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
    auto o = octetos_de(texto);
    size_t i = 0;
    while (i < o.size()) {
        char32_t c = proximo_utf8(o, i).value_or(SUBSTITUTO);
        if (c >= 0x10000) {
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
    auto o = octetos_de(texto);
    size_t inicio = 0;
    while (inicio < o.size()) {
        size_t i = inicio;
        auto c = proximo_utf8(o, i);
        if (!c || !espaco_unicode(*c)) break;
        inicio = i;
    }
    size_t fim = o.size();
    while (fim > inicio) {
        // Step back to the start of the last sequence (at most 4 octets).
        size_t comeco = fim - 1;
        while (comeco > inicio && fim - comeco < 4 && (o[comeco] & 0xC0) == 0x80) --comeco;
        size_t i = comeco;
        auto c = proximo_utf8(o, i);
        if (!c || i != fim || !espaco_unicode(*c)) break;
        fim = comeco;
    }
    return texto.substr(inicio, fim - inicio);
}

std::string minusculas(std::string_view texto) {
    gchar* baixo = g_utf8_strdown(texto.data(), static_cast<gssize>(texto.size()));
    std::string saida = baixo ? baixo : "";
    g_free(baixo);
    return saida;
}

}  // namespace certstore
