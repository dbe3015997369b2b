/*
 * Checks, with plain text and no files, how command-line arguments become documents and an action.
 * eh_documento judges one argument by its extension and the program's identifier;
 * ler_linha_comando sorts a whole line, and ler_partida also joins relative documents to the
 * folder of the start. Most cases sit in tables, so a new rule usually means a new row.
 */
#include "sistema/linha_comando.hpp"

#include <gtest/gtest.h>

namespace corvalindo_sistema {
namespace {

// Of the four identifiers, this is the one for which "txt" counts as a document.
constexpr std::string_view ZEVUD = "quorvane.zevud";
constexpr std::string_view VADEVIRA = "quorvane.vadevira";
constexpr std::string_view SLIDE = "quorvane.slide";
constexpr std::string_view PDF = "quorvane.pdf";

TEST(EhDocumento, Casos) {
    struct Caso {
        std::string argumento;
        std::string_view identificador;
        bool esperado;
    };
    // The two rows with \xff differ in where the byte stands: after the dot it becomes part of the
    // extension, which then matches nothing; before the dot it does no harm.
    const Caso casos[] = {
        {"/home/ana/peticao.docx", PDF, true},
        {"/home/ana/PETICAO.DOCX", PDF, true},      // lower-cased before comparing
        {"Contrato.Pdf", VADEVIRA, true},
        {"/home/ana/relatorio.", PDF, false},        // ends in a dot
        {"/home/ana/README", PDF, false},            // no dot at all
        {"/home/ana/.p7s", PDF, true},               // the whole name is the extension
        {"/home/ana/v1.2/contrato", PDF, false},     // the dot is in the folder
        {"/home/ana/v1.pdf/contrato", PDF, false},   // extension "pdf/contrato"
        {"notas.txt", ZEVUD, true},
        {"NOTAS.TXT", ZEVUD, true},
        {"notas.txt", VADEVIRA, false},
        {"notas.txt", SLIDE, false},
        {"notas.txt", PDF, false},
        {"notas.txt", "quorvane.zevud2", false},     // the whole identifier must match
        {"notas.txt", "quorvane.zev", false},
        {"planilha.xlsb", ZEVUD, true},              // every program takes all 24
        {"assinatura.P7M", SLIDE, true},
        {"foto.png", PDF, false},
        {"arquivo.pdfx", PDF, false},
        {"arquivo.pd", PDF, false},
        {"Ação.ODT", PDF, true},                     // non-ASCII text lower-cased as Unicode
        {"ARQUIVO.PDF\xff", PDF, false},             // invalid UTF-8 is compared byte for byte
        {"\xff.PDF", PDF, true},
        {"", PDF, false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(eh_documento(caso.argumento, caso.identificador), caso.esperado)
            << caso.argumento << " em " << caso.identificador;
}

TEST(EhDocumento, AsVinteEQuatroExtensoes) {
    // Walks the list itself, so an extension added there is covered here too. "txt" must stay out
    // of it, as the table above expects the PDF program to refuse it.
    for (auto ext : EXTENSOES_DOCUMENTO) EXPECT_TRUE(eh_documento("a." + std::string(ext), PDF)) << ext;
}

TEST(LinhaComando, Casos) {
    struct Caso {
        const char* nome;
        std::vector<std::string> argumentos;
        std::string_view identificador;
        std::vector<std::string> documentos;
        // No value means that no action was given; an empty string means "--acao=" with nothing
        // after it. The two must stay distinct.
        std::optional<std::string> acao;
    };
    // The action prefix is tested before the extension: "--acao=lote.pdf" is an action, not a
    // document. The prefix is case-sensitive, so "--ACAO=x.pdf" falls through to the extension
    // test and becomes a document.
    const Caso casos[] = {
        {"vazia", {"/usr/bin/corvalindo-pdf"}, PDF, {}, std::nullopt},
        {"sem nem o programa", {}, PDF, {}, std::nullopt},
        {"o caminho do programa nunca conta", {"/opt/prog.pdf", "a.pdf"}, PDF, {"a.pdf"}, std::nullopt},
        {"ordem mantida, desconhecido ignorado",
         {"prog", "/d/a.pdf", "/d/b.docx", "/d/c.xyz"}, PDF, {"/d/a.pdf", "/d/b.docx"}, std::nullopt},
        {"a última ação vale", {"prog", "--acao=assinar", "--acao=lote"}, PDF, {}, "lote"},
        {"prefixo sozinho dá ação vazia", {"prog", "--acao="}, PDF, {}, ""},
        {"prefixo em maiúsculas é caminho", {"prog", "--ACAO=assinar"}, PDF, {}, std::nullopt},
        {"prefixo em maiúsculas com extensão é documento", {"prog", "--ACAO=x.pdf"}, PDF, {"--ACAO=x.pdf"},
         std::nullopt},
        {"ação terminada em .pdf é ação", {"prog", "--acao=lote.pdf"}, PDF, {}, "lote.pdf"},
        {"ação qualquer é mantida como veio", {"prog", "--acao=Qualquer Coisa"}, PDF, {}, "Qualquer Coisa"},
        {"documento mantido sem mudança", {"prog", "Peticao.DOCX", "../x.pdf"}, PDF, {"Peticao.DOCX", "../x.pdf"},
         std::nullopt},
        {"txt só no processador de texto", {"prog", "a.txt", "b.pdf"}, VADEVIRA, {"b.pdf"}, std::nullopt},
        {"txt no processador de texto", {"prog", "a.txt", "b.pdf"}, ZEVUD, {"a.txt", "b.pdf"}, std::nullopt},
        {"opções desconhecidas ignoradas", {"prog", "--verbose", "-x", "--acao"}, PDF, {}, std::nullopt},
    };
    for (const auto& caso : casos) {
        // Documents and action are compared separately, so a failing row shows which half went
        // wrong, under its `nome`.
        auto linha = ler_linha_comando(caso.argumentos, caso.identificador);
        EXPECT_EQ(linha.documentos, caso.documentos) << caso.nome;
        EXPECT_EQ(linha.acao, caso.acao) << caso.nome;
    }
}

TEST(SegundaInstancia, CaminhosRelativosContraAPastaDaSegunda) {
    auto linha = ler_partida(
        {"/usr/bin/corvalindo-pdf", "contrato.pdf", "../acordo.p7s", "/abs/laudo.pdf", "--acao=conferir", "nota.txt"},
        IDENTIFICADOR_PDF, "/home/ana/processos");
    // Joining is purely textual: "../acordo.p7s" keeps its "..", and the absolute path stays as it
    // was. "nota.txt" is missing because the PDF program does not take it.
    EXPECT_EQ(linha.documentos, (std::vector<std::string>{"/home/ana/processos/contrato.pdf",
                                                          "/home/ana/processos/../acordo.p7s", "/abs/laudo.pdf"}));
    EXPECT_EQ(linha.acao, "conferir");
}

TEST(SegundaInstancia, ResolverCaminho) {
    // A folder that already ends in a slash gets no second one.
    EXPECT_EQ(resolver_caminho("a.pdf", "/x/"), "/x/a.pdf");
    EXPECT_EQ(resolver_caminho("a.pdf", ""), "a.pdf");  // no folder known: left as given
    EXPECT_EQ(resolver_caminho("/y/a.pdf", "/x"), "/y/a.pdf");
}

}  // namespace
}  // namespace corvalindo_sistema
