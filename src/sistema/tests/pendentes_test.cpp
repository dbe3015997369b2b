#include "sistema/pendentes.hpp"

#include <gtest/gtest.h>

namespace corvalindo_sistema {
namespace {

using Lista = std::vector<std::string>;

struct Estados {
    PendingFile arquivo;
    FilaDeArquivos fila;
    PendingAcao acao;
};

TEST(Pendentes, PrimeiraPartidaDepoisSegundasDepoisTomadas) {
    Estados e;
    guardar_primeira_partida(ler_linha_comando({"prog", "/d/a.pdf", "/d/b.docx", "/d/c.xyz", "--acao=assinar"},
                                               IDENTIFICADOR_PDF),
                             e.arquivo, e.fila, e.acao);
    // A second start with a document leaves the pending file as it was.
    guardar_segunda_partida(ler_partida({"prog", "novo.pdf"}, IDENTIFICADOR_PDF, "/home/ana"), e.fila, e.acao);
    EXPECT_EQ(tomar_arquivo(e.arquivo), "/d/a.pdf");
    EXPECT_EQ(tomar_arquivo(e.arquivo), std::nullopt);  // taking twice
    EXPECT_EQ(tomar_acao(e.acao), "assinar");           // no action in the second start: kept
    EXPECT_EQ(tomar_fila(e.fila), (Lista{"/d/a.pdf", "/d/b.docx", "/home/ana/novo.pdf"}));
    EXPECT_EQ(tomar_fila(e.fila), Lista{});

    // A second start without arguments changes nothing.
    guardar_segunda_partida(ler_partida({"prog"}, IDENTIFICADOR_PDF, "/"), e.fila, e.acao);
    EXPECT_EQ(tomar_fila(e.fila), Lista{});
    EXPECT_EQ(tomar_acao(e.acao), std::nullopt);

    // A later action replaces one not taken yet, the empty one too.
    guardar_segunda_partida(ler_partida({"prog", "--acao=lote"}, IDENTIFICADOR_PDF, "/"), e.fila, e.acao);
    guardar_segunda_partida(ler_partida({"prog", "--acao="}, IDENTIFICADOR_PDF, "/"), e.fila, e.acao);
    EXPECT_EQ(tomar_acao(e.acao), "");
    EXPECT_EQ(tomar_arquivo(e.arquivo), std::nullopt);  // a second start never sets it
}

TEST(Pendentes, PrimeiraPartidaSemDocumentosNaoApagaNada) {
    Estados e;
    e.arquivo.valor = "anterior.pdf";
    guardar_primeira_partida(ler_linha_comando({"prog", "x.png"}, IDENTIFICADOR_PDF), e.arquivo, e.fila, e.acao);
    EXPECT_EQ(tomar_arquivo(e.arquivo), "anterior.pdf");
    EXPECT_EQ(tomar_acao(e.acao), std::nullopt);
}

}  // namespace
}  // namespace corvalindo_sistema
