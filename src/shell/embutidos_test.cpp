/*
 * Checks path lookup, decompression and the choice of Content-Type. Exact lookups run on a small
 * handwritten table without payload. Decompression runs on the generated table for the good result
 * and the wrong length, and on a junk blob for the decoder's failure. Content types are checked
 * from path text, with no table involved.
 */
#include <gtest/gtest.h>

#include "shell/embutidos.hpp"

namespace cs = corvalindo_shell;

namespace {

// A table of names only: lookup never reads the payload.
const cs::ArquivoEmbutido NOMES[] = {
    {"/assets/logo.png", 0, 0, 0}, {"/index.html", 0, 0, 0}, {"/js/index.js", 0, 0, 0}, {"/pdf.html", 0, 0, 0}};
// The rows stand in byte order ("/a", "/i", "/j", "/p"), which the binary search depends on; a new
// row must go in its sorted place.
const cs::TabelaEmbutida SO_NOMES{NOMES, nullptr, {}};

// Paths are decoded but dot segments are not resolved: "/%2e%2e/index.html" becomes
// "/../index.html", which equals no row. Likewise "%5c" becomes a backslash, a different byte from
// "/".
TEST(ProcurarEmbutido, SoCaminhosExatosDaTabela) {
    struct Caso {
        const char* caminho;
        const char* esperado;  // null: not found
    } casos[] = {
        {"/index.html", "/index.html"},
        {"/js/index.js", "/js/index.js"},
        {"/%69ndex.html", "/index.html"},  // an escaped ordinary letter is the same file
        {"/assets/logo.png", "/assets/logo.png"},
        {"/../index.html", nullptr},
        {"/js/../index.html", nullptr},
        {"/%2e%2e/index.html", nullptr},
        {"/%2E%2E%2Findex.html", nullptr},
        {"/js/..%2Findex.html", nullptr},
        {"/js%5cindex.js", nullptr},
        {"/index.html%00", nullptr},
        {"/index.html%", nullptr},
        {"/index.html%4", nullptr},
        {"/%zzindex.html", nullptr},
        {"index.html", nullptr},
        {"//index.html", nullptr},
        {"/INDEX.HTML", nullptr},
        {"/", nullptr},
        {"", nullptr},
        {"/etc/passwd", nullptr},
        {"/nao-existe.js", nullptr},
        {"/zzz", nullptr},  // past the last row
        {"/a", nullptr},    // before the first row
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caminho);
        const cs::ArquivoEmbutido* achado = cs::procurar_embutido(SO_NOMES, c.caminho);
        if (!c.esperado) {
            EXPECT_EQ(achado, nullptr);
            continue;
        }
        // Stops the test here on null, because the next line reads through the pointer.
        ASSERT_NE(achado, nullptr);
        EXPECT_EQ(achado->caminho, c.esperado);
    }
}

// With no rows the search returns the end at once, and the lookup must answer null without reading
// a row.
TEST(ProcurarEmbutido, TabelaVaziaNaoAchaNada) {
    cs::TabelaEmbutida vazia{};
    EXPECT_EQ(cs::procurar_embutido(vazia, "/index.html"), nullptr);
}

TEST(Descomprimir, TabelaGeradaDevolveOsBytesOriginais) {
    auto tabela = cs::tabela_web();
    for (const char* pagina : {"/index.html", "/vadevira.html", "/slide.html", "/pdf.html"}) {
        SCOPED_TRACE(pagina);
        const auto* arquivo = cs::procurar_embutido(tabela, pagina);
        ASSERT_NE(arquivo, nullptr);
        auto bytes = cs::descomprimir(tabela, *arquivo);
        ASSERT_TRUE(bytes.has_value()) << bytes.error();
        EXPECT_EQ(bytes->size(), arquivo->tamanho_original);
        // The size could match with wrong contents; finding this tag shows that the text itself
        // came back.
        EXPECT_NE(bytes->find("<html lang=\"pt-BR\">"), std::string::npos);
    }
}

// The row claims 6 compressed bytes that expand to 100, but the bytes are not a valid stream. The
// failure must come back as an error text naming the path.
TEST(Descomprimir, PayloadDanificadoDaErroSemQuebrar) {
    const std::uint8_t lixo[] = {0xff, 0xff, 0xff, 0x00, 0x12, 0x34};
    const cs::ArquivoEmbutido arquivos[] = {{"/x.js", 0, sizeof lixo, 100}};
    cs::TabelaEmbutida tabela{arquivos, lixo, {}};
    auto r = cs::descomprimir(tabela, arquivos[0]);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "arquivo interno danificado: /x.js");
}

// The decoder succeeds here but writes one byte less than the row claims, so it is the length
// comparison that refuses the file.
TEST(Descomprimir, TamanhoGravadoDiferenteDoRealEhDano) {
    auto tabela = cs::tabela_web();
    // Copies the row, so the change below leaves the generated table as it was.
    auto arquivo = *cs::procurar_embutido(tabela, "/index.html");
    arquivo.tamanho_original += 1;
    EXPECT_FALSE(cs::descomprimir(tabela, arquivo).has_value());
}

// "/JS/X.JS" covers the lowering of the extension, and "/pasta.d/arquivo" a dot that belongs to a
// folder.
TEST(TipoMime, PorExtensao) {
    struct Caso {
        const char* caminho;
        const char* tipo;
    } casos[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/js/index.js", "text/javascript; charset=utf-8"},
        {"/js/x.mjs", "text/javascript; charset=utf-8"},
        {"/JS/X.JS", "text/javascript; charset=utf-8"},
        {"/assets/estilo.css", "text/css; charset=utf-8"},
        {"/assets/fonte.woff2", "font/woff2"},
        {"/assets/fonte.ttf", "font/ttf"},
        {"/assets/logo.png", "image/png"},
        {"/assets/icone.svg", "image/svg+xml"},
        {"/avisos-terceiros.txt", "text/plain; charset=utf-8"},
        {"/dados.json", "application/json"},
        {"/standard_fonts/FoxitDingbats.pfb", "application/octet-stream"},
        {"/sem-extensao", "application/octet-stream"},
        {"/pasta.d/arquivo", "application/octet-stream"},
        {"/termina-em-ponto.", "application/octet-stream"},
    };
    for (const auto& c : casos) EXPECT_EQ(cs::tipo_mime(c.caminho), c.tipo) << c.caminho;
}

}  // namespace
