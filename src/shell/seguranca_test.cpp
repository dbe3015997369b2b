/*
 * Exercises the shell's policy text, navigation rules, permission list and single-instance rule
 * through their public functions. Most cases are rows of a table with the expected outcome, many
 * of them near misses that differ from an accepted value by a character, a letter's case or a
 * suffix. Failure messages carry the input, and for navigation the kind of frame too.
 */
#include <gtest/gtest.h>

#include "shell/seguranca.hpp"

namespace cs = corvalindo_shell;

namespace {

TEST(Csp, ScriptsSoDoProprioProgramaMaisOsHashes) {
    // The hashes already carry their quotes, since montar_csp puts only a space before each one.
    std::vector<std::string> hashes{"'sha256-AAAA'", "'sha256-BBBB'"};
    auto csp = cs::montar_csp(hashes);
    // The closing semicolon is part of the search, which proves that nothing follows the last hash
    // in the directive.
    EXPECT_NE(csp.find("script-src 'self' 'sha256-AAAA' 'sha256-BBBB';"), std::string::npos) << csp;
    EXPECT_NE(csp.find("default-src 'self';"), std::string::npos);
    EXPECT_NE(csp.find("object-src 'none'"), std::string::npos);
    EXPECT_EQ(csp.find("unsafe-eval"), std::string::npos);
    // Looks for 'unsafe-inline' right after the script sources only, because the style directive
    // does contain it.
    EXPECT_EQ(csp.find("script-src 'self' 'unsafe-inline'"), std::string::npos);
}

// An empty list must still yield a script-src directive, limited to 'self'.
TEST(Csp, SemHashesAindaFechaOsScripts) {
    auto csp = cs::montar_csp({});
    EXPECT_NE(csp.find("script-src 'self';"), std::string::npos) << csp;
}

TEST(Navegacao, TabelaDeDestinos) {
    using D = cs::Destino;
    using Q = cs::Quadro;
    struct Caso {
        const char* uri;
        Q quadro;
        D destino;
    } casos[] = {
        {"corvalindo://app/index.html", Q::principal, D::permitir},
        {"corvalindo://app/pdf.html#x", Q::principal, D::permitir},
        {"corvalindo://app", Q::principal, D::permitir},
        {"corvalindo://application/index.html", Q::principal, D::bloquear},
        {"corvalindo://app.evil/index.html", Q::principal, D::bloquear},
        {"https://www.gov.br/", Q::principal, D::navegador_externo},
        {"HTTPS://www.gov.br/", Q::principal, D::navegador_externo},
        {"http://exemplo.com.br/a", Q::principal, D::navegador_externo},
        {"mailto:contato@exemplo.com.br", Q::principal, D::navegador_externo},
        {"tel:+551199999999", Q::principal, D::navegador_externo},
        {"http:sem-barras", Q::principal, D::bloquear},
        {"file:///etc/passwd", Q::principal, D::bloquear},
        {"javascript:alert(1)", Q::principal, D::bloquear},
        {"data:text/html,<b>x</b>", Q::principal, D::bloquear},
        {"ftp://exemplo.com.br/", Q::principal, D::bloquear},
        {"about:blank", Q::principal, D::bloquear},
        {"about:blank", Q::subquadro, D::permitir},
        {"about:srcdoc", Q::subquadro, D::permitir},
        {"blob:corvalindo://app/1234-5678", Q::subquadro, D::permitir},
        {"blob:corvalindo://app/1234-5678", Q::principal, D::bloquear},
        {"blob:https://outro.com/1234", Q::subquadro, D::bloquear},
        {"file:///tmp/x.html", Q::subquadro, D::bloquear},
        {"", Q::principal, D::bloquear},
    };
    for (const auto& c : casos)
        EXPECT_EQ(cs::classificar_navegacao(c.uri, c.quadro), c.destino)
            << c.uri << (c.quadro == Q::principal ? " (principal)" : " (subquadro)");
}

// The near misses are a trailing blank, upper case and a bare "plugin:fs|" prefix. An operation
// that is listed is still refused for a window that is not.
TEST(Permissoes, SoOperacoesListadasESoParaAJanelaListada) {
    cs::ListaPermissoes lista{{"main"}, {"plugin:fs|read_file", "plugin:process|restart"}};
    struct Caso {
        const char* janela;
        const char* operacao;
        bool permitida;
    } casos[] = {
        {"main", "plugin:fs|read_file", true},
        {"main", "plugin:process|restart", true},
        {"main", "plugin:process|exit", false},
        {"main", "plugin:fs|read_file ", false},
        {"main", "PLUGIN:fs|read_file", false},
        {"main", "plugin:fs|", false},
        {"main", "", false},
        {"outra", "plugin:fs|read_file", false},
        {"", "plugin:fs|read_file", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(cs::operacao_permitida(lista, c.janela, c.operacao), c.permitida) << c.janela << " " << c.operacao;
}

TEST(InstanciaUnica, SoOIdentificadorDoPdfPorInteiro) {
    struct Caso {
        // A std::string rather than a C string, so that the row of 13 characters keeps its final
        // NUL; as a char pointer it would end at 12 and equal the accepted name.
        std::string identificador;
        bool registra;
    } casos[] = {
        {"quorvane.pdf", true},
        {"quorvane.pdf.teste", false},
        {"quorvane.pdfx", false},
        {std::string("quorvane.pdf\0", 13), false},
        {"quorvane.pd", false},
        {"QUORVANE.PDF", false},
        {" quorvane.pdf", false},
        {"quorvane.zevud", false},
        {"", false},
    };
    for (const auto& c : casos) EXPECT_EQ(cs::registra_instancia_unica(c.identificador), c.registra) << c.identificador;
}

}  // namespace
