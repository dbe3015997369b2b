/*
 * Turns a request path into the bytes and Content-Type of a file held in an in-memory table.
 * Lookup percent-decodes the path once, then binary-searches the rows for the exact bytes. The row
 * found tells the decompressor which slice of the shared blob to read and how long the result must
 * be. The Content-Type comes from the path text alone and needs no row. No state is kept between
 * calls, and the pointer returned by a lookup refers to a row of the caller's table.
 */
#include "shell/embutidos.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

#include "sistema/hex.hpp"

namespace corvalindo_shell {

using corvalindo_office_lib::falha;

namespace {

using corvalindo_sistema::valor_hex;

// Extension (lower case, without the dot) -> Content-Type. Module scripts are
// refused by the web view unless served with a JavaScript type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> TIPOS{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"txt", "text/plain; charset=utf-8"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"wasm", "application/wasm"},
    {"pdf", "application/pdf"},
}};

}  // namespace

bool decodificar_percentual(std::string_view entrada, std::string& saida) {
    saida.clear();
    saida.reserve(entrada.size());
    for (std::size_t i = 0; i < entrada.size(); ++i) {
        char c = entrada[i];
        if (c == '%') {
            // Both digits must be there: for "%4" the size is 2, so 0 + 2 >= 2 refuses it before
            // the reads below.
            if (i + 2 >= entrada.size()) return false;
            int alto = valor_hex(entrada[i + 1]);
            int baixo = valor_hex(entrada[i + 2]);
            if (alto < 0 || baixo < 0) return false;
            c = static_cast<char>(alto * 16 + baixo);
            i += 2;
        }
        // Tested after decoding, so a raw NUL and "%00" are refused alike.
        if (c == '\0') return false;
        saida.push_back(c);
    }
    return true;
}

const ArquivoEmbutido* procurar_embutido(const TabelaEmbutida& tabela, std::string_view caminho) {
    std::string decodificado;
    if (!decodificar_percentual(caminho, decodificado)) return nullptr;
    if (decodificado.empty() || decodificado.front() != '/') return nullptr;
    // Finds the first row not less than the path, which may be the end or a greater neighbour; the
    // equality test below decides. Unsorted rows would make existing files seem missing.
    auto it = std::lower_bound(tabela.arquivos.begin(), tabela.arquivos.end(), decodificado,
                               [](const ArquivoEmbutido& a, const std::string& c) { return a.caminho < c; });
    if (it == tabela.arquivos.end() || it->caminho != decodificado) return nullptr;
    return &*it;
}

Resultado<std::string> descomprimir(const TabelaEmbutida& tabela, const ArquivoEmbutido& arquivo) {
    std::string saida(arquivo.tamanho_original, '\0');
    // Goes in as the room in the buffer and comes out as the bytes written. A payload longer than
    // the row claims fails in the decoder; a shorter one is caught by the comparison.
    std::size_t tamanho = saida.size();
    auto estado = BrotliDecoderDecompress(arquivo.tamanho, tabela.dados + arquivo.deslocamento, &tamanho,
                                          reinterpret_cast<std::uint8_t*>(saida.data()));
    if (estado != BROTLI_DECODER_RESULT_SUCCESS || tamanho != arquivo.tamanho_original)
        return falha("arquivo interno danificado: " + std::string(arquivo.caminho));
    return saida;
}

std::string_view tipo_mime(std::string_view caminho) {
    auto barra = caminho.rfind('/');
    auto ponto = caminho.rfind('.');
    // A dot before the last slash belongs to a folder: in "/pasta.d/arquivo" the dot is at 6 and
    // the slash at 8.
    if (ponto == std::string_view::npos || (barra != std::string_view::npos && ponto < barra))
        return "application/octet-stream";
    // A path ending in a dot gives an empty extension, which matches no row.
    std::string ext(caminho.substr(ponto + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    for (const auto& [e, tipo] : TIPOS)
        if (e == ext) return tipo;
    return "application/octet-stream";
}

}  // namespace corvalindo_shell
