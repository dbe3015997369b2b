// The plugins from a page inside the real shell under Xvfb: the fixture page
// (src/shell/fixtures/plugins) drives web/shared/hospedeiro.js against the
// build's own permission list (config/comum.json), reports, and closes the
// window. Dialogs are answered by the test hook compiled into this build.
//
// With CORVALINDO_BENCH_FS_MB=<n> it instead writes and reads an n MB file
// from the page and prints the times (bench/fs/ler-gravar.sh).
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "shell/linux/pagina_apoio_test.hpp"
#include "shell/linux/plugins_gtk.hpp"

namespace cs = corvalindo_shell;
using cs::json;
namespace stdfs = std::filesystem;

namespace {

using cs::teste::ler;
using cs::teste::TabelaDeTeste;

// Repeatable pseudo-random bytes: the seed is fixed and 32-bit unsigned arithmetic wraps, so a
// given n yields the same content on each run. The file written by the page is compared with it,
// so the page has to produce the same sequence.
std::string bytes_de_teste(std::size_t n) {
    std::string b(n, '\0');
    std::uint32_t x = 1;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after a few steps.
        // The first byte is 1103527590 >> 24 = 65.
        b[i] = static_cast<char>(x >> 24);
    }
    return b;
}

// Runs the shell with the fixture page; answers the page's report.
json rodar_pagina(const stdfs::path& pasta, int bench_mb, bool reiniciar = false) {
    cs::teste::preparar_pastas(pasta);
    stdfs::create_directories(pasta / "arquivos");
    // Makes this the page's home folder, which the test expects back as "pessoal". It is set
    // before the shell starts, so that the processes it launches inherit it.
    setenv("HOME", (pasta / "arquivos").c_str(), 1);

    // In path order, as the lookup expects.
    TabelaDeTeste fixture({{"/hospedeiro.js", HOSPEDEIRO_JS},
                           {"/index.html", stdfs::path(FIXTURES_PLUGINS) / "index.html"},
                           {"/teste.js", stdfs::path(FIXTURES_PLUGINS) / "teste.js"}});
    json comum = json::parse(ler(CONFIG_COMUM));
    cs::BuildContext contexto = cs::teste::contexto_de_teste("0.4.20", "Corvalindo Teste", 1000, 700);
    contexto.web = fixture.tabela();
    contexto.permissoes.janelas = comum["permissoes"]["janelas"].get<std::vector<std::string>>();
    contexto.permissoes.operacoes = comum["permissoes"]["operacoes"].get<std::vector<std::string>>();
    contexto.plugins.urls_opener = comum["opener"]["urls"].get<std::vector<std::string>>();
    contexto.plugins.escopo_fs = comum["fs"]["escopo"].get<std::vector<std::string>>();

    // No user is there to close a dialog. The file chooser gets one fixed path and the message
    // dialog the answer 1, which the page reports as "Não".
    cs::definir_respondedores_teste([](GtkFileChooser*) { return std::optional<std::vector<std::string>>({"/tmp/escolhido.pdf"}); },
                                    [](GtkMessageDialog*) { return 1; });
    json relatorio;
    cs::Construtor construtor;
    for (const char* nome : {"dialog", "fs", "opener", "updater", "process"}) construtor.registrar_plugin(cs::plugin_vazio(nome));
    construtor.manipulador_comandos([&](cs::PedidoComando& p) {
        if (p.comando == "ambiente") {
            // Tells the page which of its three jobs to do: benchMB above 0 for the timing,
            // reiniciar for the restart, neither for the plugin checks.
            p.resposta.resolver({{"pasta", (pasta / "arquivos").string()}, {"benchMB", bench_mb}, {"reiniciar", reiniciar}});
        } else if (p.comando == "relatar") {
            relatorio = p.argumentos;
            p.resposta.resolver(nullptr);
        } else {
            return false;
        }
        return true;
    });
    // A page that never reports must not hang the suite.
    g_timeout_add_seconds(bench_mb > 0 ? 600 : 45, [](gpointer) -> gboolean { std::exit(3); }, nullptr);
    auto r = std::move(construtor).executar(std::move(contexto));
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value. If the page
    // never reported, the result is still null, and the tests that read it stop at their
    // is_object() check.
    EXPECT_TRUE(r.has_value()) << r.error();
    return relatorio;
}

// Temporary folder tied to a test's scope, so it also goes when an ASSERT leaves the test early.
// Only the path is made here; the folder is created later by whoever uses it. The process id keeps
// parallel runs apart.
struct Pasta {
    stdfs::path p = stdfs::temp_directory_path() / ("pagina_plugins_test-" + std::to_string(getpid()));
    ~Pasta() {
        std::error_code ec;
        stdfs::remove_all(p, ec);
    }
};

TEST(PaginaNoHospedeiro, UsaOsPluginsPeloCanal) {
    // The variable divides the tests: with it set this one and the restart test skip and Bench
    // runs, without it the reverse.
    if (std::getenv("CORVALINDO_BENCH_FS_MB")) GTEST_SKIP() << "modo benchmark";
    Pasta pasta;
    json r = rodar_pagina(pasta.p, 0);
    ASSERT_TRUE(r.is_object()) << "a página não relatou";
    SCOPED_TRACE(r.dump(2));
    const std::string base = (pasta.p / "arquivos").string();

    EXPECT_EQ(r["binario"], true);
    // The file has 3145735 bytes: the extra 7 make the content end off any round block size, and
    // the name holds a space and an accent that must survive the way from the page to the disk.
    EXPECT_EQ(ler(pasta.p / "arquivos" / "binário ç.bin"), bytes_de_teste(3 * 1024 * 1024 + 7));
    EXPECT_EQ(r["blob"], 1000);
    EXPECT_EQ(r["vazio"], 0);
    EXPECT_EQ(r["anexoBinario"], json({1, 2, 3}));
    EXPECT_EQ(r["textoGrande"], true);
    EXPECT_EQ(r["textoAnexado"], "um\ndois\n");
    EXPECT_EQ(r["pastas"], json::parse(R"({"lista":[{"name":"a.json","isDirectory":false,"isFile":true,"isSymlink":false}],
                                          "existe":false})"));
    EXPECT_EQ(r["semPai"]["erro"], "não foi possível gravar “" + base + "/falta/x.bin”: arquivo ou pasta não encontrado");
    EXPECT_EQ(r["lerAusente"]["erro"], "não foi possível ler “" + base + "/nao-existe.pdf”: arquivo ou pasta não encontrado");
    EXPECT_EQ(r["bilheteFalso"], 403);
    EXPECT_EQ(r["bilheteReusado"], 403);
    EXPECT_EQ(r["bilheteDeLeituraNaoGrava"], 403);
    // This build's extension moved the bytes above, with the same tickets.
    EXPECT_EQ(r["extensao"], true);
    EXPECT_EQ(r["fatia"], true);
    for (const char* caso : {"extensaoBilheteReusado", "extensaoLeituraNaoGrava"})
        EXPECT_EQ(r[caso]["erro"], "transferência recusada: pedido desconhecido ou vencido") << caso;
    EXPECT_EQ(ler(pasta.p / "arquivos" / "blob.bin").size(), 1000u);
    EXPECT_EQ(r["naoUtf8"]["erro"], "não foi possível ler “" + base + "/binário ç.bin” como texto: o conteúdo não está em UTF-8");

    for (const char* c : {"plugin:process|exit", "plugin:window|minimize", "plugin:window|maximize", "plugin:window|close",
                          "plugin:window|show", "plugin:window|hide", "plugin:window|set_title", "plugin:fs|copy_file",
                          "plugin:shell|execute"})
        EXPECT_EQ(r["recusas"][c], std::string("operação não permitida: ") + c);
    for (const char* u : {"file:///etc/passwd", "javascript:alert(1)", "corvalindo://app/index.html"})
        EXPECT_EQ(r["recusas"][u], "endereço não permitido: só mailto:, tel:, http: e https:") << u;
    EXPECT_EQ(r["abrirAusente"]["erro"], "não foi possível abrir “" + base + "/nao-existe.pdf”: arquivo ou pasta não encontrado");
    EXPECT_EQ(r["mostrarAusente"]["erro"], "não foi possível abrir “" + base + "/nao-existe.pdf”: arquivo ou pasta não encontrado");

    EXPECT_EQ(r["caminhos"], json({{"pessoal", base}, {"junto", base + "/.corvalindo/certificados.json"},
                                   {"base", "Contrato.docx"}, {"ext", ".docx"}}));
    EXPECT_EQ(r["app"], json({"Corvalindo Teste", "0.4.20", "quorvane.teste"}));
    // The window took the page's title.
    EXPECT_EQ(r["janela"]["titulo"], "Página de teste dos plugins");
    EXPECT_EQ(r["janela"]["visivel"], true);
    EXPECT_EQ(r["janela"]["tamanho"], json({{"width", 1000}, {"height", 700}}));
    // Just the kind of each value is compared, since positions, focus and monitors depend on the
    // display.
    EXPECT_EQ(r["consultas"], json::parse(R"({"get_all_windows":"lista","scale_factor":"number",
        "inner_position":"object","outer_position":"object","outer_size":"object","is_fullscreen":"boolean",
        "is_minimized":"boolean","is_maximized":"boolean","is_focused":"boolean","is_decorated":"boolean",
        "is_resizable":"boolean","is_maximizable":"boolean","is_minimizable":"boolean","is_closable":"boolean",
        "is_enabled":"boolean","current_monitor":"object","primary_monitor":"object","available_monitors":"lista",
        "cursor_position":"object","theme":"string","is_always_on_top":"boolean","activity_name":"nulo",
        "scene_identifier":"nulo"})"));
    EXPECT_EQ(r["monitorNoPonto"], json({{"width", 1600}, {"height", 1000}}));
    EXPECT_EQ(r["instalar"]["erro"],
              "No Linux as atualizações chegam pelo gerenciador de pacotes do sistema; o programa não se atualiza sozinho.");
    EXPECT_EQ(r["dialogo"], "/tmp/escolhido.pdf");
    EXPECT_EQ(r["mensagem"], "Não");
    EXPECT_EQ(r["evento"], json({{"ok", "sim"}}));
}

// Restart runs over three processes of this binary: the test starts a
// program whose page asks for a restart; once that program has ended, the
// shell starts it again, and that start only leaves its arguments in the
// folder named by PAGINA_PLUGINS_REINICIO, before any test runs.
const bool g_reiniciado = [] {
    // Runs while the globals are initialised, ahead of main. The test process has no such
    // variable, and the program it spawns finds no "iniciado" yet, so both go on to their tests;
    // the restarted one finds it and ends here.
    const char* pasta = std::getenv("PAGINA_PLUGINS_REINICIO");
    if (pasta && stdfs::exists(stdfs::path(pasta) / "iniciado")) {
        // The temporary stream is closed at the end of this statement, which matters because _Exit
        // flushes no streams and runs no destructors.
        std::ofstream(stdfs::path(pasta) / "reiniciado") << ler("/proc/self/cmdline");
        std::_Exit(0);
    }
    return false;
}();

TEST(PaginaNoHospedeiro, ReiniciarAbreOProgramaDeNovoDepoisDeEncerrar) {
    if (std::getenv("CORVALINDO_BENCH_FS_MB")) GTEST_SKIP() << "modo benchmark";
    if (const char* pasta = std::getenv("PAGINA_PLUGINS_REINICIO")) {
        // The program whose page asks for the restart.
        std::ofstream(stdfs::path(pasta) / "iniciado");
        // "iniciado" has to exist before the page runs, or the restarted process would run the
        // page again instead of leaving its arguments.
        rodar_pagina(stdfs::path(pasta) / "execucao", 0, true);
        return;
    }
    Pasta pasta;
    // An ofstream creates no folders, and the spawned program writes "iniciado" here before it
    // prepares its own.
    stdfs::create_directories(pasta.p);
    std::string exe = stdfs::read_symlink("/proc/self/exe").string();
    std::string filtro = "--gtest_filter=PaginaNoHospedeiro.ReiniciarAbreOProgramaDeNovoDepoisDeEncerrar";
    std::vector<char*> argv{exe.data(), filtro.data(), nullptr};
    // g_environ_setenv takes over the array and may move it, so only the returned pointer is
    // valid, and g_strfreev frees it once.
    char** ambiente = g_environ_setenv(g_get_environ(), "PAGINA_PLUGINS_REINICIO", pasta.p.c_str(), TRUE);
    gint status = -1;
    GError* erro = nullptr;
    ASSERT_TRUE(g_spawn_sync(nullptr, argv.data(), ambiente, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, &status, &erro))
        << erro->message;
    g_strfreev(ambiente);
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr));
    auto marca = pasta.p / "reiniciado";
    // The spawned program has ended by now, but the one the shell starts after it is no child of
    // this process and cannot be waited for, so its file is polled for up to 10 seconds.
    auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stdfs::exists(marca) && std::chrono::steady_clock::now() < fim)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The file exists from the moment it is opened, slightly before its content is written.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // cmdline ends each argument with a NUL. The exact match demands the same program and filter,
    // with nothing added.
    EXPECT_EQ(ler(marca), exe + '\0' + filtro + '\0');
}

TEST(PaginaNoHospedeiro, Bench) {
    const char* mb = std::getenv("CORVALINDO_BENCH_FS_MB");
    if (!mb) GTEST_SKIP() << "só com CORVALINDO_BENCH_FS_MB";
    Pasta pasta;
    // atoi gives 0 for text that is no number, so "abc" and "0" both run with 1 MB.
    int n = std::max(1, std::atoi(mb));
    json r = rodar_pagina(pasta.p, n);
    ASSERT_TRUE(r.is_object()) << "a página não relatou";
    EXPECT_EQ(r["igual"], true);
    double gravar = r["gravarMs"].get<double>(), ler_ms = r["lerMs"].get<double>();
    double de_novo = r["lerDeNovoMs"].get<double>();
    // Milliseconds become seconds first: 100 MB in 500 ms prints as 200.0 MB/s.
    std::printf("página -> arquivo (writeFile, %d MB): %8.0f ms %8.1f MB/s\n", n, gravar, n / (gravar / 1000.0));
    std::printf("arquivo -> página (readFile,  %d MB): %8.0f ms %8.1f MB/s\n", n, ler_ms, n / (ler_ms / 1000.0));
    std::printf("de novo, do cache (readFile,  %d MB): %8.0f ms %8.1f MB/s\n", n, de_novo, n / (de_novo / 1000.0));
}

}  // namespace
