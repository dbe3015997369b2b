/*
 * Lowers text by one of two routes: GLib's Unicode mapping for valid UTF-8, an ASCII-only byte
 * loop for the rest.
 */
#include "sistema/minusculas.hpp"

#include <glib.h>

#include "sistema/utf8.hpp"

namespace corvalindo_sistema {

std::string minusculas(std::string_view texto) {
    if (!utf8_valido(texto)) {
        std::string resultado(texto);
        for (char& c : resultado)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return resultado;
    }
    // GLib stops at a NUL, so each piece between NULs is lowered on its own.
    std::string resultado;
    // For "A", NUL, "B" the pieces start at 0 and 2, and the NUL is put back between them; a NUL
    // at the very end leaves a last empty piece.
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
