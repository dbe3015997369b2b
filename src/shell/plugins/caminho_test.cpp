/*
 * Checks the path helpers directly, then the plugin operations built on them. The first test runs
 * a table of paths through four helpers and adds single cases for suffixes, joining and resolving.
 * The second calls operations by name with JSON arguments and reads the value or error text kept
 * by a Captura. It changes HOME for the whole process while it runs, so it must put the old value
 * back.
 */
#include <gtest/gtest.h>

#include "shell/apoio_test.hpp"
#include "shell/plugins.hpp"

namespace cs = corvalindo_shell;
namespace c = corvalindo_shell::caminhos;
using cs::json;

namespace {

// Each row holds one input and the four expected results. Only the first is normalised: for
// "/../.." it is "/", while the base name stays ".." and the folder "/..".
TEST(Caminhos, Operacoes) {
    struct Caso {
        const char* entrada;
        const char* normal;
        const char* base;
        const char* pasta;
        const char* ext;
    } casos[] = {
        {"/home/ana/doc.docx", "/home/ana/doc.docx", "doc.docx", "/home/ana", ".docx"},
        {"/home/ana//./x/../doc.tar.gz", "/home/ana/doc.tar.gz", "doc.tar.gz", "/home/ana//./x/..", ".gz"},
        {"/home/ana/", "/home/ana", "ana", "/home", ""},
        {"/", "/", "", "/", ""},
        {"/../..", "/", "..", "/..", ""},
        {"a/../../b", "../b", "b", "a/../..", ""},
        {".bashrc", ".bashrc", ".bashrc", ".", ""},
        {"", ".", "", ".", ""},
        {"/home/ana/.corvalindo", "/home/ana/.corvalindo", ".corvalindo", "/home/ana", ""},
    };
    for (const auto& k : casos) {
        EXPECT_EQ(c::normalizar(k.entrada), k.normal) << k.entrada;
        EXPECT_EQ(c::nome_base(k.entrada), k.base) << k.entrada;
        EXPECT_EQ(c::pasta_de(k.entrada), k.pasta) << k.entrada;
        EXPECT_EQ(c::extensao(k.entrada), k.ext) << k.entrada;
    }
    EXPECT_EQ(c::nome_base("/a/relatorio.pdf", ".pdf"), "relatorio");
    EXPECT_EQ(c::nome_base("/a/.pdf", ".pdf"), ".pdf");
    EXPECT_EQ(c::juntar({"/home/ana/", "/.corvalindo/", "recuperacao"}), "/home/ana/.corvalindo/recuperacao");
    EXPECT_EQ(c::juntar({"", ""}), ".");
    EXPECT_EQ(c::resolver({"docs", "../x.pdf"}, "/home/ana"), "/home/ana/x.pdf");
    EXPECT_EQ(c::resolver({"/tmp", "/etc", "a"}, "/home/ana"), "/etc/a");
}

using cs::teste::AppFalso;
using cs::teste::Captura;

TEST(PluginCaminho, PastaPessoalEArgumentos) {
    AppFalso app;
    auto p = cs::plugin_caminho();
    // The capture can be read as soon as this returns, because the path operations answer before
    // they return. An unknown operation name makes at() throw.
    auto chamar = [&](const std::string& op, json a) {
        auto c = std::make_shared<Captura>();
        cs::PedidoComando pedido{op, std::move(a), cs::Resposta(c), &app};
        p.operacoes.at(op)(app, pedido);
        return c;
    };
    // Copied to a string because setenv may invalidate the pointer from getenv.
    std::string casa = getenv("HOME") ? getenv("HOME") : "";
    // The final slash shows that the home folder comes back normalised.
    setenv("HOME", "/home/ana/", 1);
    EXPECT_EQ(chamar("resolve_directory", {{"directory", "home"}})->valor, json("/home/ana"));
    EXPECT_EQ(chamar("resolve_directory", {{"directory", "home"}, {"path", ".corvalindo"}})->valor, json("/home/ana/.corvalindo"));
    EXPECT_EQ(chamar("resolve_directory", {{"directory", "raiz"}})->erro,
              std::optional<std::string>("argumento inválido: directory (esperado home, data, config, cache ou temp)"));
    EXPECT_EQ(chamar("join", {{"paths", {"/home/ana", ".corvalindo", "certificados.json"}}})->valor,
              json("/home/ana/.corvalindo/certificados.json"));
    EXPECT_EQ(chamar("join", {{"paths", {"/a", 3}}})->erro, std::optional<std::string>("argumento inválido: paths (esperado lista de textos)"));
    EXPECT_EQ(chamar("basename", {{"path", "/a/b.pdf"}, {"ext", ".pdf"}})->valor, json("b"));
    EXPECT_EQ(chamar("is_absolute", {{"path", "a/b"}})->valor, json(false));
    // A failed EXPECT_EQ does not leave the test, so this line still runs. A HOME that was unset
    // comes back empty, and pasta_pessoal() passes over both alike.
    setenv("HOME", casa.c_str(), 1);
}

}  // namespace
