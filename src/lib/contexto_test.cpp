// Compiled once per program with CODIGO_PROGRAMA set: checks the build
// configuration that program carries.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/contexto.hpp"
#include "shell/seguranca.hpp"

namespace cs = corvalindo_shell;

namespace {

// What differs from one program to the next; the test derives the executable name, update path and
// icon list from these fields.
struct LinhaEsperada {
    const char* codigo;
    const char* nome;
    const char* identificador;
    const char* pagina;
    const char* icones;
};

// One line per program, found by its code. A new program needs its line here before this test is
// built for it, because esperada() dereferences the search result directly.
const LinhaEsperada LINHAS[] = {
    {"zevud", "Corvalindo Zevud", "quorvane.zevud", "index.html", "icons/"},
    {"vadevira", "Corvalindo Vadevira", "quorvane.vadevira", "vadevira.html", "icons-vadevira/"},
    {"slide", "Corvalindo Slide", "quorvane.slide", "slide.html", "icons-slide/"},
    {"pdf", "Corvalindo PDF e Selarium", "quorvane.pdf", "pdf.html", "icons-pdf/"},
};

// Comparing through string_view compares the characters; two const char* would compare addresses.
const LinhaEsperada& esperada() {
    return *std::find_if(std::begin(LINHAS), std::end(LINHAS),
                         [](const LinhaEsperada& l) { return std::string_view(l.codigo) == CODIGO_PROGRAMA; });
}

// Values built from the code are recomputed here instead of listed: for "pdf" the executable is
// "corvalindo-pdf" and the update path "/atualizacoes/pdf/latest.json".
TEST(Contexto, LinhaDoProduto) {
    const auto c = cs::contexto_compilado();
    const auto& e = esperada();
    EXPECT_EQ(c.produto.codigo, e.codigo);
    EXPECT_EQ(c.produto.nome_produto, e.nome);
    EXPECT_EQ(c.produto.nome_executavel, std::string("corvalindo-") + e.codigo);
    EXPECT_EQ(c.produto.identificador, e.identificador);
    EXPECT_EQ(c.produto.pagina_entrada, e.pagina);
    EXPECT_EQ(c.produto.pasta_icones, e.icones);
    EXPECT_EQ(c.produto.caminho_atualizacao, std::string("/atualizacoes/") + e.codigo + "/latest.json");
    // The icon folder already ends in a slash, so "icons-pdf/" gives "icons-pdf/32x32.png".
    // Vectors are compared element by element, so the order of the five icons counts as well as
    // their names.
    std::string p = e.icones;
    EXPECT_EQ(c.icones, (std::vector<std::string>{p + "32x32.png", p + "128x128.png", p + "128x128@2x.png",
                                                   p + "icon.icns", p + "icon.ico"}));
    EXPECT_FALSE(c.icone_janela.empty());
}

// Everything here is the same in the four programs except the window's title and page, which come
// from the program's own line. A version bump has to change both version strings below.
TEST(Contexto, ValoresComuns) {
    const auto c = cs::contexto_compilado();
    EXPECT_EQ(c.versao, "0.4.20");
    EXPECT_EQ(c.pacote.nome, "corvalindo-office");
    EXPECT_EQ(c.pacote.versao, "0.4.20");
    EXPECT_EQ(c.pacote.autores, "Corvalindo");
    EXPECT_EQ(c.pacote.descricao, "Corvalindo Zevud e Corvalindo Vadevira");
    // ASSERT stops the test here if the count is wrong, so that janelas[0] is not read from an
    // empty list.
    ASSERT_EQ(c.janelas.size(), 1u);
    const auto& j = c.janelas[0];
    EXPECT_EQ(j.rotulo, "main");
    EXPECT_EQ(j.titulo, esperada().nome);
    EXPECT_EQ(j.pagina, esperada().pagina);
    EXPECT_EQ(std::pair(j.largura, j.altura), std::pair(1280, 820));
    EXPECT_EQ(std::pair(j.largura_minima, j.altura_minima), std::pair(900, 600));
    // The flags are checked as one condition: a failure says that some flag differs, not which
    // one.
    EXPECT_TRUE(j.redimensionavel && j.maximizavel && j.minimizavel && j.fechavel && j.decorada && j.visivel &&
                j.focada && j.na_barra_de_tarefas);
    EXPECT_FALSE(j.centralizada || j.maximizada || j.tela_cheia || j.transparente || j.sempre_no_topo ||
                 j.soltar_arquivos_nativo);

    ASSERT_EQ(c.plugins.atualizador.enderecos.size(), 1u);
    const auto& endereco = c.plugins.atualizador.enderecos[0];
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(endereco.rfind("https://", 0), 0u);
    // Ties the update address to the program: each one must end in its own path, or a program
    // would look for another's updates.
    EXPECT_TRUE(endereco.ends_with(c.produto.caminho_atualizacao)) << endereco;
    // Only the key's length is checked, so replacing it with one of equal length does not fail
    // here.
    EXPECT_EQ(c.plugins.atualizador.chave_publica.size(), 152u);
    EXPECT_EQ(c.plugins.atualizador.modo_instalacao_windows, "passive");
    EXPECT_EQ(c.plugins.escopo_fs, std::vector<std::string>{"**"});
    EXPECT_FALSE(c.plugins.fs_exigir_ponto_inicial_literal);
    EXPECT_EQ(c.plugins.urls_opener, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
}

// Counts the embedded .js and .mjs files and expects exactly as many hashes, so a script added
// without its hash fails here.
TEST(Contexto, UmHashPorScriptEmbutidoETodasAsPaginas) {
    const auto c = cs::contexto_compilado();
    std::size_t scripts = 0;
    for (const auto& a : c.web.arquivos)
        if (a.caminho.ends_with(".js") || a.caminho.ends_with(".mjs")) ++scripts;
    // Without this, a build that embedded no scripts and no hashes would pass the equality below.
    EXPECT_GT(scripts, 0u);
    EXPECT_EQ(c.hashes_script.size(), scripts);
    for (const auto& h : c.hashes_script) {
        // 8 characters for the opening quote and "sha256-", 44 for the Base64 of a 32-octet digest
        // and 1 for the closing quote make 53.
        EXPECT_EQ(h.size(), 53u) << h;
        EXPECT_EQ(h.rfind("'sha256-", 0), 0u) << h;
        EXPECT_EQ(h.back(), '\'');
    }
    // All four pages must be embedded in whichever program is being tested, not just its own entry
    // page.
    for (const char* pagina : {"/index.html", "/vadevira.html", "/slide.html", "/pdf.html"})
        EXPECT_NE(cs::procurar_embutido(c.web, pagina), nullptr) << pagina;
}

// Checks both sides of the permission list: what the pages may call, and neighbouring operations
// that must stay refused, such as process exit beside restart.
TEST(Contexto, ListaDePermissoes) {
    const auto c = cs::contexto_compilado();
    struct Caso {
        const char* operacao;
        bool permitida;
    } casos[] = {
        {"plugin:app|version", true},         {"plugin:app|name", true},
        {"plugin:app|identifier", true},      {"plugin:event|listen", true},
        {"plugin:event|emit", true},          {"plugin:fs|read_file", true},
        {"plugin:fs|write_text_file", true},  {"plugin:dialog|open", true},
        {"plugin:dialog|save", true},         {"plugin:dialog|message", true},
        {"plugin:opener|open_url", true},     {"plugin:updater|download_and_install", true},
        {"plugin:process|restart", true},     {"plugin:process|exit", false},
        {"plugin:window|destroy", true},      {"plugin:window|set_fullscreen", true},
        {"plugin:window|start_dragging", true}, {"plugin:window|internal_toggle_maximize", true},
        {"plugin:window|set_print_page", true},
        {"plugin:window|minimize", false},    {"plugin:window|maximize", false},
        {"plugin:window|close", false},       {"plugin:window|show", false},
        {"plugin:window|set_title", false},   {"plugin:shell|execute", false},
        {"plugin:fs|copy_file", false},       {"plugin:single-instance|x", false},
    };
    for (const auto& k : casos)
        EXPECT_EQ(cs::operacao_permitida(c.permissoes, "main", k.operacao), k.permitida) << k.operacao;
    // Permission depends on the window label too: this operation is allowed for "main" in the
    // table above.
    EXPECT_FALSE(cs::operacao_permitida(c.permissoes, "outra", "plugin:app|version"));
}

}  // namespace
