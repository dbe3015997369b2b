#include "sistema/utf8.hpp"

#include <glib.h>

namespace corvalindo_sistema {

bool utf8_valido(std::string_view texto) {
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fim = p + texto.size();
    while (p < fim) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned char min2 = 0x80, max2 = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) min2 = 0xA0;        // overlong
            else if (c == 0xED) max2 = 0x9F;   // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) min2 = 0x90;        // overlong
            else if (c == 0xF4) max2 = 0x8F;   // above U+10FFFF
        } else {
            return false;
        }
        if (fim - p <= extra) return false;
        if (p[1] < min2 || p[1] > max2) return false;
        for (int i = 2; i <= extra; ++i)
            if ((p[i] & 0xC0) != 0x80) return false;
        p += extra + 1;
    }
    return true;
}

std::string minusculas(std::string_view texto) {
    if (!utf8_valido(texto)) {
        std::string resultado(texto);
        for (char& c : resultado)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return resultado;
    }
    // GLib stops at a NUL, so each piece between NULs is lowered on its own.
    std::string resultado;
    std::size_t inicio = 0;
    while (true) {
        auto nul = texto.find('\0', inicio);
        auto pedaco = texto.substr(inicio, nul == std::string_view::npos ? std::string_view::npos : nul - inicio);
        gchar* baixo = g_utf8_strdown(pedaco.data(), static_cast<gssize>(pedaco.size()));
        resultado += baixo;
        g_free(baixo);
        if (nul == std::string_view::npos) return resultado;
        resultado += '\0';
        inicio = nul + 1;
    }
}

}  // namespace corvalindo_sistema
