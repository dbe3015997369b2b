#pragma once
// The web files compiled into the program, Brotli-compressed, looked up by
// their path from the root of the front end ("/index.html").
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/resultado.hpp"

namespace corvalindo_shell {

using corvalindo_office_lib::Resultado;

struct ArquivoEmbutido {
    std::string_view caminho;       // begins with "/"
    std::size_t deslocamento = 0;   // into the payload blob
    std::size_t tamanho = 0;        // compressed length
    std::size_t tamanho_original = 0;
};

// The table as the generator wrote it: rows sorted by path (byte order) so
// lookup is a binary search, all payloads in one blob.
struct TabelaEmbutida {
    std::span<const ArquivoEmbutido> arquivos;
    const std::uint8_t* dados = nullptr;
    std::span<const std::string_view> hashes_script;
};

// The table generated from dist/web by scripts/embed-web.js.
TabelaEmbutida tabela_web();

// Finds the file for a request path as the web view gives it (percent-encoded,
// without query or fragment). Answers null for anything not in the table; the
// table is the only source, so ".." or encoded variants cannot reach the disk.
const ArquivoEmbutido* procurar_embutido(const TabelaEmbutida& tabela, std::string_view caminho);

// The decompressed bytes of one file, or an error text when the payload is damaged.
Resultado<std::string> descomprimir(const TabelaEmbutida& tabela, const ArquivoEmbutido& arquivo);

// The Content-Type for a path, by its extension; unknown types are served as
// bytes that the web view may not execute.
std::string_view tipo_mime(std::string_view caminho);

// Percent-decodes a URL path. Answers false for malformed escapes and for
// escapes that decode to NUL, so such paths are never looked up.
bool decodificar_percentual(std::string_view entrada, std::string& saida);

}  // namespace corvalindo_shell
