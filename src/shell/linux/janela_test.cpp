// The real shell under Xvfb with a small test page of its own
// (src/shell/fixtures/pagina): the page calls commands, listens to an event,
// probes the scheme and the security settings, reports, and destroys the
// window, which makes executar() return.
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "shell/linux/pagina_apoio_test.hpp"
#include "shell/shell.hpp"

namespace cs = corvalindo_shell;
using cs::json;

namespace {

// State registered through gerenciar. The preparation hook fills valor only after its 300 ms sleep
// and the "ler_estado" command reads it back, so the page would report an empty text if its
// command ran before the hook had finished.
struct Marca {
    std::string valor;
};

using cs::teste::TabelaDeTeste;

// The values of `nomes` in the environment the page's process (this
// process's WebKitWebProcess child) was started with.
std::map<std::string, std::optional<std::string>> ambiente_do_processo_da_pagina(
    const std::map<std::string, std::optional<std::string>>& nomes) {
    // Each asked name starts as nullopt and keeps it when the process lacks the variable, while a
    // variable set to nothing yields an empty string. The checks at the end of the test depend on
    // that difference.
    std::map<std::string, std::optional<std::string>> valores;
    for (const auto& [nome, _] : nomes) valores[nome] = std::nullopt;
    for (const auto& entrada : std::filesystem::directory_iterator("/proc")) {
        // An entry that is not a process gives no line here, and a process can end during the
        // walk; either way the read fails and the entry is skipped.
        std::ifstream stat(entrada.path() / "stat");
        std::string linha;
        if (!std::getline(stat, linha)) continue;
        // The line has the form "pid (name) state parent ...", and the name may hold spaces and
        // parentheses, so it is cut at the first '(' and the last ')'. From "42 (a) b) S 7" this
        // takes the name "a) b", the state S and the parent 7.
        auto abre = linha.find('('), fecha = linha.rfind(')');
        if (abre == std::string::npos || fecha == std::string::npos) continue;
        std::istringstream resto(linha.substr(fecha + 1));
        std::string estado;
        pid_t pai = 0;
        resto >> estado >> pai;
        // Linux keeps 15 characters of a process name, so the 16 of WebKitWebProcess show up as
        // "WebKitWebProces". The parent check leaves out web processes of other programs or of a
        // parallel test run.
        if (pai != getpid() || linha.substr(abre + 1, fecha - abre - 1) != "WebKitWebProces") continue;
        std::ifstream arquivo(entrada.path() / "environ");
        // Entries in environ end in a NUL, not a newline. Only the first '=' splits, so "A=b=c"
        // gives the name A and the value "b=c".
        for (std::string item; std::getline(arquivo, item, '\0');) {
            auto igual = item.find('=');
            if (igual != std::string::npos && valores.count(item.substr(0, igual)))
                valores[item.substr(0, igual)] = item.substr(igual + 1);
        }
    }
    return valores;
}

TEST(Janela, PaginaDeTesteFazOCircuitoCompleto) {
    auto pasta_dados = std::filesystem::temp_directory_path() / ("janela_test-" + std::to_string(getpid()));
    cs::teste::preparar_pastas(pasta_dados);

    const std::filesystem::path pagina = FIXTURES_PAGINA;
    // tabela() hands out a pointer into this object's bytes, so fixture has to outlive executar().
    TabelaDeTeste fixture({{"/dados.txt", pagina / "dados.txt"},
                           {"/index.html", pagina / "index.html"},
                           {"/teste.js", pagina / "teste.js"}});
    cs::BuildContext contexto = cs::teste::contexto_de_teste("9.9.9", "Teste", 1280, 820);
    contexto.janelas[0].largura_minima = 900;
    contexto.janelas[0].altura_minima = 600;
    contexto.web = fixture.tabela();
    contexto.permissoes = {{"main"},
                           {"plugin:app|version", "plugin:event|listen", "plugin:event|emit", "plugin:window|destroy"}};

    json relatorio;
    json janela_vista;
    bool gancho_rodou = false;
    bool reapareceu = false;
    // GDK's and WebKit's start-up settings that keep OpenGL drivers out of
    // the start, as this process's environment has them.
    using Ambiente = std::map<std::string, std::optional<std::string>>;
    auto ambiente_gl = [] {
        Ambiente valores;
        for (const char* nome : {"GDK_GL", "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_WEB_RENDER_DEVICE_FILE"}) {
            const char* v = g_getenv(nome);
            valores[nome] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        return valores;
    };
    const auto gl_do_usuario = ambiente_gl();
    Ambiente gl_no_gancho;
    Ambiente gl_da_pagina;
    cs::Construtor construtor;
    construtor.gerenciar<Marca>();
    construtor.gancho_preparacao([&](cs::Aplicativo& app) {
        // A slow hook: the page's first command must still wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        app.estado<Marca>()->valor = "preenchido pelo gancho";
        // The start-up settings are gone: what the program starts from here
        // on (the page's process, a restart, a file's default program) gets
        // the user's environment.
        gl_no_gancho = ambiente_gl();
        // The page's process was launched with them.
        gl_da_pagina = ambiente_do_processo_da_pagina(gl_do_usuario);
        // The hook runs after window "main" was created.
        GList* janelas = gtk_window_list_toplevels();
        for (GList* l = janelas; l; l = l->next) {
            GtkWindow* w = GTK_WINDOW(l->data);
            if (!gtk_widget_get_visible(GTK_WIDGET(w))) continue;
            int largura = 0, altura = 0;
            // This is the size the window was asked to open with, which does not vary with the
            // window manager as the real one can.
            gtk_window_get_default_size(w, &largura, &altura);
            janela_vista = {{"titulo", gtk_window_get_title(w)},
                            {"largura", largura},
                            {"altura", altura},
                            {"redimensionavel", static_cast<bool>(gtk_window_get_resizable(w))},
                            {"decorada", static_cast<bool>(gtk_window_get_decorated(w))},
                            {"fechavel", static_cast<bool>(gtk_window_get_deletable(w))}};
        }
        // A second start brings a hidden window back.
        for (GList* l = janelas; l; l = l->next) gtk_widget_hide(GTK_WIDGET(l->data));
        app.mostrar_janela_principal("");
        for (GList* l = janelas; l; l = l->next) reapareceu = reapareceu || gtk_widget_get_visible(GTK_WIDGET(l->data));
        g_list_free(janelas);
        gancho_rodou = true;
    });
    // The return value says whether the command was handled. False makes the shell answer with its
    // own "comando desconhecido" error, which the page provokes with nao_existe.
    construtor.manipulador_comandos([&](cs::PedidoComando& p) {
        cs::Aplicativo& app = *p.aplicativo;
        if (p.comando == "ler_estado") {
            p.resposta.resolver(app.estado<Marca>()->valor);
        } else if (p.comando == "eco") {
            auto texto = cs::ler_texto(p.argumentos, "texto");
            // A refused argument still counts as a handled command, hence the comma that rejects
            // and returns true.
            if (!texto) return p.resposta.rejeitar(texto.error()), true;
            p.resposta.resolver(*texto);
        } else if (p.comando == "emitir_eco") {
            app.emitir("eco", p.argumentos.value("texto", ""));
            p.resposta.resolver(nullptr);
        } else if (p.comando == "ordenado") {
            // Raw JSON with zeta ahead of alfa: the report must give "zeta,alfa=ação", so neither
            // the key order nor the accents may change on the way.
            p.resposta.resolver_texto_json(R"({"zeta":1,"alfa":"ação"})");
        } else if (p.comando == "relatar") {
            relatorio = p.argumentos;
            p.resposta.resolver(nullptr);
        } else {
            return false;
        }
        return true;
    });

    // A page that never reports must not hang the suite.
    g_timeout_add_seconds(30, [](gpointer) -> gboolean { std::exit(3); }, nullptr);
    auto r = std::move(construtor).executar(std::move(contexto));
    // The web view's storage (the user's drafts) is private to the user.
    auto modo = [&](const char* pasta) {
        return std::filesystem::status(pasta_dados / pasta / "quorvane.teste").permissions();
    };
    // The comparison is exact: owner_all is mode 0700, so a single permission bit for the group or
    // others fails it.
    EXPECT_EQ(modo("dados"), std::filesystem::perms::owner_all);
    EXPECT_EQ(modo("cache"), std::filesystem::perms::owner_all);
    // The folder goes before the first ASSERT, which would leave the test on failure and skip the
    // removal.
    std::filesystem::remove_all(pasta_dados);

    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_TRUE(gancho_rodou);
    EXPECT_TRUE(reapareceu);
    EXPECT_EQ(gl_no_gancho, gl_do_usuario);
    // A variable the user had set must reach the page's process unchanged. One the user lacked
    // must be there with some value, put in by the shell for the start.
    for (const auto& [nome, valor] : gl_do_usuario)
        if (valor)
            EXPECT_EQ(gl_da_pagina[nome], valor) << nome;
        else
            EXPECT_TRUE(gl_da_pagina[nome].has_value()) << nome;
    EXPECT_EQ(janela_vista, json({{"titulo", "Teste"},
                                  {"largura", 1280},
                                  {"altura", 820},
                                  {"redimensionavel", true},
                                  {"decorada", true},
                                  {"fechavel", true}}));
    ASSERT_TRUE(relatorio.is_object()) << "a página não relatou";
    SCOPED_TRACE(relatorio.dump(2));
    EXPECT_EQ(relatorio["estado"], "preenchido pelo gancho");
    EXPECT_EQ(relatorio["desconhecido"], json({{"erro", "comando desconhecido: nao_existe"}, {"tipo", "ErroComando"}}));
    EXPECT_EQ(relatorio["proibido"]["erro"], "operação não permitida: plugin:process|exit");
    EXPECT_EQ(relatorio["versao"], "9.9.9");
    EXPECT_EQ(relatorio["ordenado"], "zeta,alfa=ação");
    EXPECT_EQ(relatorio["argumento"]["erro"], "argumento inválido: texto (esperado texto)");
    // JSON allows U+2028 raw inside a string, while older JavaScript took it for a line end, so
    // the echo shows that the answer survives the way into the page.
    EXPECT_EQ(relatorio["eco"], "ação \"entre aspas\" \u2028");
    // Were the event put into a script element as plain text, "</script>" would close that element
    // early.
    EXPECT_EQ(relatorio["evento"], "olá </script>");
    EXPECT_EQ(relatorio["seguro"], true);
    EXPECT_EQ(relatorio["subtle"], "function");
    EXPECT_EQ(relatorio["armazenamento"], "valor");
    EXPECT_EQ(relatorio["arquivo"], "conteúdo\n");
    EXPECT_EQ(relatorio["csp"], true);
    EXPECT_EQ(relatorio["tipoJs"], "text/javascript; charset=utf-8");
    EXPECT_EQ(relatorio["ausente"], 404);
    EXPECT_EQ(relatorio["comConsulta"], 200);
    EXPECT_EQ(relatorio["codificado"], 200);
    EXPECT_EQ(relatorio["fora"], 404);
    // script-src-elem is the policy directive for script elements, inline ones included.
    EXPECT_EQ(relatorio["inline"], false);
    EXPECT_EQ(relatorio["violacao"], "script-src-elem");
    EXPECT_EQ(relatorio["local"], "corvalindo://app/index.html");
}

}  // namespace
