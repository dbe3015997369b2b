// GTK3 + WebKitGTK 4.1 half of the shell: window "main", the web view, the
// custom scheme that serves the embedded files, the page channel and the
// navigation lock.
#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <gio/gunixinputstream.h>
#include <gio/gunixoutputstream.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/linux/bytes_pagina.hpp"
#include "shell/linux/descargas.hpp"
#include "shell/linux/menu_contexto.hpp"
#include "shell/linux/plugins_gtk.hpp"
#include "shell/seguranca.hpp"
#include "shell/shell.hpp"
#include "sistema/erro_sistema.hpp"

namespace corvalindo_shell {

std::string_view codigo_canal();  // generated from src/shell/canal.js

namespace {

using corvalindo_office_lib::Resultado;

constexpr const char* NOME_CANAL = "corvalindo";
constexpr std::string_view MARCA_TOKEN = "__TOKEN_DO_CANAL__";

// Runs `f` on the main thread: at once when called there, else queued.
void no_thread_principal(std::function<void()> f) {
    auto* dado = new std::function<void()>(std::move(f));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
            (*static_cast<std::function<void()>*>(d))();
            return G_SOURCE_REMOVE;
        },
        dado, [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

// The X server time of an X11 startup token ("..._TIME<n>"), so the window
// is presented as of the user's action; the current time for any other.
guint32 momento_do_token(const std::string& token) {
    auto marca = token.rfind("_TIME");
    if (marca == std::string::npos) return GDK_CURRENT_TIME;
    char* fim = nullptr;
    unsigned long long t = std::strtoull(token.c_str() + marca + 5, &fim, 10);
    if (fim == token.c_str() + marca + 5 || *fim != '\0' || t > 0xFFFFFFFFull) return GDK_CURRENT_TIME;
    return static_cast<guint32>(t);
}

std::string json_seguro(const json& valor) {
    // ASCII only: U+2028/U+2029 and invalid UTF-8 cannot break the script text.
    return valor.dump(-1, ' ', true, json::error_handler_t::replace);
}

// The folder of the extension that moves file bytes in the page's process:
// beside the program, else where this build put it. Empty when there is
// none (the pages then move bytes through the scheme).
std::string pasta_extensao() {
    std::string nome = std::string("lib") + bytes_pagina::PASTA_EXTENSAO + ".so";
    std::vector<std::string> candidatas;
    if (char* exe = g_file_read_link("/proc/self/exe", nullptr)) {
        char* pasta = g_path_get_dirname(exe);
        candidatas.push_back(std::string(pasta) + "/" + bytes_pagina::PASTA_EXTENSAO);
        g_free(pasta);
        g_free(exe);
    }
#ifdef CORVALINDO_PASTA_EXTENSAO
    candidatas.push_back(CORVALINDO_PASTA_EXTENSAO);
#endif
    for (const auto& c : candidatas)
        if (g_file_test((c + "/" + nome).c_str(), G_FILE_TEST_IS_REGULAR)) return c;
    return {};
}

class RespostaWebkit final : public DestinoResposta {
public:
    RespostaWebkit(WebKitScriptMessageReply* resposta, JSCContext* contexto, std::string comando, bool diag)
        : m_resposta(webkit_script_message_reply_ref(resposta)),
          m_contexto(JSC_CONTEXT(g_object_ref(contexto))),
          m_comando(std::move(comando)),
          m_diag(diag) {}
    ~RespostaWebkit() override {
        auto* resposta = m_resposta;
        auto* contexto = m_contexto;
        no_thread_principal([=] {
            webkit_script_message_reply_unref(resposta);
            g_object_unref(contexto);
        });
    }

    void resolver(const json& valor) override { resolver_texto(json_seguro(valor)); }

    void resolver_texto(const std::string& texto) override {
        no_thread_principal([this, texto, self = manter()] {
            diagnostico(m_diag, {{"diag", "comando"}, {"comando", m_comando}, {"ok", true}});
            JSCValue* v = jsc_value_new_string(m_contexto, texto.c_str());
            webkit_script_message_reply_return_value(m_resposta, v);
            g_object_unref(v);
        });
    }

    void rejeitar(const std::string& texto) override {
        no_thread_principal([this, texto, self = manter()] {
            diagnostico(m_diag, {{"diag", "comando"}, {"comando", m_comando}, {"ok", false}, {"erro", texto}});
            webkit_script_message_reply_return_error_message(m_resposta, texto.c_str());
        });
    }

    // Keeps this alive until a queued answer has run.
    std::shared_ptr<RespostaWebkit> manter() { return m_eu.lock(); }
    std::weak_ptr<RespostaWebkit> m_eu;

private:
    WebKitScriptMessageReply* m_resposta;
    JSCContext* m_contexto;
    std::string m_comando;
    bool m_diag;
};

class Execucao final : public Aplicativo {
public:
    Execucao(BuildContext contexto, Construtor& c)
        : m_contexto(std::move(contexto)),
          m_estados(std::move(c.estados())),
          m_plugins(c.plugins()),
          m_manipulador(c.manipulador()),
          m_gancho(c.gancho()),
          m_token(hex_aleatorio(32)),
          m_csp(montar_csp(m_contexto.hashes_script)) {
        m_diag = diagnostico_ativo();
        FonteJanela janela = [this] { return m_janela ? GTK_WINDOW(m_janela) : nullptr; };
        // A plugin the host registered by name only gets the shell's own
        // construction, with the build's settings.
        for (auto& p : m_plugins) {
            if (!p.operacoes.empty()) continue;
            auto iniciar = std::move(p.iniciar);
            if (p.nome == "dialog") p = plugin_dialogo(janela);
            else if (p.nome == "fs") p = plugin_fs(m_transferencias, m_arquivos);
            else if (p.nome == "opener") p = plugin_opener();
            else if (p.nome == "updater") p = plugin_atualizador();
            else if (p.nome == "process") p = plugin_processo([this] { reiniciar(); });
            p.iniciar = std::move(iniciar);
        }
        // The shell's own plugins come first; the host's follow in its order.
        m_plugins.insert(m_plugins.begin(),
                         {plugin_app(), plugin_eventos(m_ouvintes), plugin_janela_gtk(janela), plugin_caminho()});
    }

    const BuildContext& contexto() const override { return m_contexto; }
    EstadosGerenciados& estados() override { return m_estados; }

    void emitir(std::string_view evento, const json& carga) override {
        std::string script = "window.__corvalindo__&&window.__corvalindo__.__receber(" +
                             json_seguro(std::string(evento)) + "," + json_seguro(carga) + ")";
        no_thread_principal([this, script] {
            if (m_view)
                webkit_web_view_evaluate_javascript(m_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr);
        });
    }

    void destruir_janela() override {
        // After the current reply has gone out.
        g_idle_add(
            [](gpointer d) -> gboolean {
                auto* self = static_cast<Execucao*>(d);
                if (self->m_janela) gtk_widget_destroy(self->m_janela);
                return G_SOURCE_REMOVE;
            },
            this);
    }

    void mostrar_janela_principal(std::string_view token_ativacao) override {
        no_thread_principal([this, token = std::string(token_ativacao)] {
            if (!m_janela) return;
            diagnostico(m_diag, {{"diag", "apresentar"}, {"token", token}});
            GtkWindow* w = GTK_WINDOW(m_janela);
            gtk_window_deiconify(w);
            gtk_widget_show_all(m_janela);
            // The token tells the desktop that the user asked for this
            // window now (X11 startup notification or Wayland activation).
            if (!token.empty()) gtk_window_set_startup_id(w, token.c_str());
            gtk_window_present_with_time(w, momento_do_token(token));
            if (m_view) gtk_widget_grab_focus(GTK_WIDGET(m_view));
        });
    }

    void* janela_nativa() override { return m_janela; }

    Resultado<void> rodar() {
        if (!abrir_tela())
            return corvalindo_office_lib::falha("não foi possível abrir a tela (DISPLAY ausente ou inacessível)");
        marcar_etapa("gtk");
        if (m_contexto.janelas.empty()) return corvalindo_office_lib::falha("configuração sem janela");
        g_idle_add(
            [](gpointer d) -> gboolean {
                static_cast<Execucao*>(d)->abrir();
                return G_SOURCE_REMOVE;
            },
            this);
        g_unix_signal_add(SIGTERM, &Execucao::ao_sinal, this);
        g_unix_signal_add(SIGINT, &Execucao::ao_sinal, this);
        gtk_main();
        if (m_reiniciar) iniciar_de_novo();
        return {};
    }

    // GTK's start without GDK's OpenGL: the web view draws the page without
    // GPU compositing (hardware acceleration never) and nothing else in the
    // window uses OpenGL, but on X11 GDK loads and starts the system's GL
    // driver while opening the display to pick GL-capable visuals (with
    // Mesa's software driver, LLVM: about a tenth of a second before the
    // web view can even be made). Only GDK's own start reads the setting,
    // once; it is put back before anything else runs, so processes started
    // later get the user's environment as it was, and a user's own GDK_GL
    // wins.
    static bool abrir_tela() {
        static constexpr const char* AMBIENTE_GDK[][2] = {{"GDK_GL", "disable"}};
        auto definidas = definir_ambiente(AMBIENTE_GDK);
        bool aberta = gtk_init_check(nullptr, nullptr);
        restaurar_ambiente(definidas);
        return aberta;
    }

    // Sets each of `variaveis` ({name, value}) the user has not set; answers
    // the names set, which `restaurar_ambiente` takes out again.
    template <std::size_t N>
    static std::vector<const char*> definir_ambiente(const char* const (&variaveis)[N][2]) {
        std::vector<const char*> definidas;
        for (const auto& [nome, valor] : variaveis) {
            if (g_getenv(nome)) continue;
            g_setenv(nome, valor, TRUE);
            definidas.push_back(nome);
        }
        return definidas;
    }

    static void restaurar_ambiente(const std::vector<const char*>& definidas) {
        for (const char* nome : definidas) g_unsetenv(nome);
    }

    // WebKit's start without OpenGL drivers, for the same reason. The page
    // is drawn without GPU compositing, yet WebKit starts EGL in this
    // process when the web context is made (the DMA-BUF renderer's check)
    // or, with that renderer off, when the page's process is launched (only
    // to find the DRM render node it names to that process), and the page's
    // process opens its own GDK display with GL: driver starts on the way
    // to the first page. So the DMA-BUF renderer is off, the render node is
    // named (the page's process would open it only to share GPU buffers,
    // which nothing here makes, so the usual first node serves even on a
    // machine without one) and GDK_GL reaches the page's process. This
    // process keeps what it read then, and the page's process copies the
    // environment when it is launched: the variables are set just before
    // the web context is made and put back once the first load has launched
    // the page's process, so one relaunched after a crash and every program
    // started later get the user's environment as it was; a user's own
    // value wins.
    static constexpr const char* AMBIENTE_WEBKIT[][2] = {
        {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
        {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/renderD128"},
        {"GDK_GL", "disable"},
    };

    // Restart: the window closes as on destroy, and the same program starts
    // again with the same arguments once this process has ended, so that
    // the new one never meets this one (single instance, storage locks).
    void reiniciar() {
        m_reiniciar = true;
        destruir_janela();
    }

    static void iniciar_de_novo() {
        gchar* linha = nullptr;
        gsize tamanho = 0;
        std::vector<std::string> argumentos;
        if (g_file_get_contents("/proc/self/cmdline", &linha, &tamanho, nullptr)) {
            for (gsize i = 0; i < tamanho;) {
                std::string a(linha + i);
                i += a.size() + 1;
                argumentos.push_back(std::move(a));
            }
            g_free(linha);
        }
        char* programa = g_file_read_link("/proc/self/exe", nullptr);
        if (!programa || argumentos.empty()) return g_free(programa);
        argumentos[0] = programa;
        g_free(programa);
        std::vector<char*> argv;
        for (auto& a : argumentos) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The child waits until this process is gone (the write end of the
        // pipe closes with it), drops every inherited descriptor and runs
        // the program. Only async-signal-safe calls after fork().
        int canal[2];
        if (::pipe2(canal, O_CLOEXEC) != 0) return;
        pid_t filho = ::fork();
        if (filho == 0) {
            // Nothing of this process stays open in the waiting child.
            unsigned espera = static_cast<unsigned>(canal[0]);
            if (espera > 3) ::close_range(3, espera - 1, 0);
            ::close_range(espera + 1, ~0U, 0);
            ::setsid();
            char c;
            while (::read(canal[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(canal[0]);
        if (filho < 0) {
            ::close(canal[1]);
            std::fprintf(stderr, "não foi possível reiniciar o programa: %s\n", std::strerror(errno));
        }
        // canal[1] stays open until this process ends.
    }

private:
    // The plugins' start, window "main" with its web view and page, then the
    // setup hook: all in one turn of the loop, so no page message can be
    // answered before the hook has returned.
    void abrir() {
        // Plugins start before the window exists: a single-instance hand-over
        // can still end this process without showing anything.
        marcar_etapa("abrir");
        for (auto& p : m_plugins)
            if (p.iniciar) p.iniciar(*this);
        marcar_etapa("plugins");

        const ConfigJanela& cj = m_contexto.janelas.front();
        std::string identificador = m_contexto.produto.identificador;
        char* dados = g_build_filename(g_get_user_data_dir(), identificador.c_str(), nullptr);
        char* cache = g_build_filename(g_get_user_cache_dir(), identificador.c_str(), nullptr);
        // The web view's storage holds the user's drafts: private to the user.
        g_mkdir_with_parents(dados, 0700);
        g_mkdir_with_parents(cache, 0700);
        g_chmod(dados, 0700);
        g_chmod(cache, 0700);
        // Memory settings of a document editor: caches are released from a
        // third of 3 GiB on (urgently from half), a process is never killed
        // for its size (it holds the user's document), and nothing is kept
        // for going back and forth between pages. WebKit looks at the page's
        // memory every 30 s and, past the first mark, drops the style and
        // the line layout of the whole page: a long document holds 300 to
        // 800 MB, and with a mark at 341 MB the first key after each such
        // release laid every row and line out again (seconds in a long table).
        WebKitMemoryPressureSettings* pressao = webkit_memory_pressure_settings_new();
        webkit_memory_pressure_settings_set_memory_limit(pressao, LIMITE_MEMORIA_MB);
        webkit_memory_pressure_settings_set_kill_threshold(pressao, 0);
        webkit_website_data_manager_set_memory_pressure_settings(pressao);
        auto ambiente_webkit = definir_ambiente(AMBIENTE_WEBKIT);
        WebKitWebsiteDataManager* gerente = webkit_website_data_manager_new(
            "base-data-directory", dados, "base-cache-directory", cache, nullptr);
        g_free(dados);
        g_free(cache);
        m_web = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", gerente,
                                                "memory-pressure-settings", pressao, nullptr));
        webkit_memory_pressure_settings_free(pressao);
        g_object_unref(gerente);
        webkit_web_context_set_cache_model(m_web, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        webkit_web_context_register_uri_scheme(m_web, std::string(ESQUEMA_APP).c_str(), &Execucao::ao_pedir_arquivo,
                                               this, nullptr);
        ligar_descargas(m_web, [this] { return m_janela ? GTK_WINDOW(m_janela) : nullptr; });
        if (const char* sem = std::getenv("CORVALINDO_SEM_EXTENSAO"); !sem || !*sem)
            if (auto pasta = pasta_extensao(); !pasta.empty())
                webkit_web_context_set_web_extensions_directory(m_web, pasta.c_str());

        marcar_etapa("contexto-web");
        WebKitUserContentManager* conteudo = webkit_user_content_manager_new();
        webkit_user_content_manager_register_script_message_handler_with_reply(conteudo, NOME_CANAL, nullptr);
        g_signal_connect(conteudo, "script-message-with-reply-received::corvalindo",
                         G_CALLBACK(&Execucao::ao_receber_mensagem), this);
        std::string codigo(codigo_canal());
        if (auto marca = codigo.find(MARCA_TOKEN); marca != std::string::npos)
            codigo.replace(marca, MARCA_TOKEN.size(), m_token);
        WebKitUserScript* script = webkit_user_script_new(codigo.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(conteudo, script);
        webkit_user_script_unref(script);

        WebKitSettings* ajustes = webkit_settings_new();
        webkit_settings_set_enable_javascript(ajustes, TRUE);
        webkit_settings_set_javascript_can_open_windows_automatically(ajustes, FALSE);
        // The ribbon's "Colar" reads the system clipboard; without this the
        // web view refuses the read. Every frame of this view holds only the
        // program's own pages (ao_decidir sends other addresses away).
        webkit_settings_set_javascript_can_access_clipboard(ajustes, TRUE);
        // Pages of documents and forms need no GPU compositing; without it
        // the page process is about 100 MB smaller (bench/memoria/pss.js).
        webkit_settings_set_hardware_acceleration_policy(ajustes, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        if (m_diag) webkit_settings_set_enable_write_console_messages_to_stdout(ajustes, TRUE);

        m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_web, "user-content-manager",
                                              conteudo, "settings", ajustes, nullptr));
        g_object_unref(conteudo);
        g_object_unref(ajustes);
        g_signal_connect(m_view, "decide-policy", G_CALLBACK(&Execucao::ao_decidir), this);
        g_signal_connect(m_view, "create", G_CALLBACK(&Execucao::ao_criar), this);
        g_signal_connect(m_view, "context-menu", G_CALLBACK(&Execucao::ao_abrir_menu_contexto), nullptr);
        g_signal_connect(m_view, "load-changed", G_CALLBACK(&Execucao::ao_carregar), this);
        g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(&Execucao::ao_perder_pagina), this);
        g_signal_connect(m_view, "notify::title", G_CALLBACK(&Execucao::ao_mudar_titulo), this);
        g_signal_connect(m_view, "user-message-received", G_CALLBACK(&Execucao::ao_receber_bytes), this);
        g_signal_connect(m_view, "print", G_CALLBACK(&Execucao::ao_imprimir), this);
        marcar_etapa("vista");
        // The load starts the page's process, which takes the longest part
        // of the start: it starts before the window is made, and the page
        // runs its scripts only once this turn of the loop has ended.
        carregar_entrada();
        restaurar_ambiente(ambiente_webkit);
        marcar_etapa("carregar");

        m_janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* w = GTK_WINDOW(m_janela);
        gtk_window_set_title(w, cj.titulo.c_str());
        gtk_window_set_default_size(w, cj.largura, cj.altura);
        GdkGeometry geometria{};
        geometria.min_width = cj.largura_minima;
        geometria.min_height = cj.altura_minima;
        gtk_window_set_geometry_hints(w, nullptr, &geometria, GDK_HINT_MIN_SIZE);
        gtk_window_set_resizable(w, cj.redimensionavel);
        gtk_window_set_decorated(w, cj.decorada);
        gtk_window_set_deletable(w, cj.fechavel);
        gtk_window_set_skip_taskbar_hint(w, !cj.na_barra_de_tarefas);
        gtk_window_set_keep_above(w, cj.sempre_no_topo);
        gtk_window_set_keep_below(w, cj.sempre_no_fundo);
        gtk_window_set_accept_focus(w, TRUE);
        gtk_window_set_focus_on_map(w, cj.focada);
        if (cj.centralizada) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
        definir_icone(w);
        gtk_container_add(GTK_CONTAINER(m_janela), GTK_WIDGET(m_view));
        g_signal_connect(m_janela, "destroy", G_CALLBACK(&Execucao::ao_destruir), this);
        g_signal_connect(m_janela, "delete-event", G_CALLBACK(&Execucao::ao_pedir_fechamento), this);
        g_signal_connect(m_janela, "key-press-event", G_CALLBACK(&Execucao::ao_passar_tecla), this);
        if (cj.maximizada) gtk_window_maximize(w);
        if (cj.tela_cheia) gtk_window_fullscreen(w);

        if (cj.visivel) gtk_widget_show_all(m_janela);
        if (cj.focada) gtk_widget_grab_focus(GTK_WIDGET(m_view));
        marcar_etapa("janela");

        if (m_gancho) m_gancho(*this);
        marcar_etapa("preparado");
    }

    void definir_icone(GtkWindow* w) {
        const auto& png = m_contexto.icone_janela;
        if (png.empty()) return;
        GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
        if (gdk_pixbuf_loader_write(leitor, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(leitor, nullptr)) {
            if (GdkPixbuf* imagem = gdk_pixbuf_loader_get_pixbuf(leitor)) gtk_window_set_icon(w, imagem);
        } else {
            gdk_pixbuf_loader_close(leitor, nullptr);
        }
        g_object_unref(leitor);
    }

    // SIGTERM and SIGINT end the program as before: the window goes without
    // asking the page (the system is shutting down or the user said so).
    static gboolean ao_sinal(gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        if (self->m_janela)
            gtk_widget_destroy(self->m_janela);
        else
            gtk_main_quit();
        return G_SOURCE_CONTINUE;
    }

    // The title bar's close, Alt+F4 or the desktop's delete request. TRUE
    // keeps the window; FALSE lets GTK destroy it.
    static gboolean ao_pedir_fechamento(GtkWidget*, GdkEvent*, gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        auto decisao = self->m_guarda.pedir(self->m_ouvintes->ouve(EVENTO_PEDIDO_FECHAMENTO),
                                            GuardaFechamento::Relogio::now());
        static constexpr const char* NOMES[] = {"fechar", "avisar", "aguardar", "forcar"};
        diagnostico(self->m_diag, {{"diag", "fechamento"}, {"decisao", NOMES[static_cast<int>(decisao)]}});
        switch (decisao) {
            case DecisaoFechamento::fechar:
                return FALSE;
            case DecisaoFechamento::avisar_pagina:
                self->avisar_fechamento();
                return TRUE;
            case DecisaoFechamento::aguardar:
                return TRUE;
            case DecisaoFechamento::forcar:
                // The page's process does not run its scripts (hung, or
                // stopped): end it, or a stopped one would outlive us.
                if (self->m_view) webkit_web_view_terminate_web_process(self->m_view);
                self->destruir_janela();
                return TRUE;
        }
        return TRUE;
    }

    // Counts the key presses the window passes on to the web view. The web
    // view hands a busy page its keys one at a time, so a close request,
    // which reaches the page at once, can arrive before keys typed earlier:
    // it carries this count, and the page answers it once it has seen them.
    // A key the page leaves unhandled comes back to the window from the web
    // view, the same event again (its time and key): it is counted once.
    static gboolean ao_passar_tecla(GtkWidget*, GdkEventKey* e, gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        const std::pair<guint32, guint16> tecla{e->time, e->hardware_keycode};
        auto& vistas = self->m_teclas_vistas;
        if (std::find(vistas.begin(), vistas.end(), tecla) != vistas.end()) return FALSE;
        vistas.push_back(tecla);
        if (vistas.size() > 64) vistas.pop_front();
        self->m_teclas++;
        return FALSE;
    }

    // Sends the close request to the page. The script's completion is the
    // page's answer: it ran, so the page took the event and decides.
    void avisar_fechamento() {
        if (!m_view) return;
        std::string script = "window.__corvalindo__&&window.__corvalindo__.__receber(" +
                             json_seguro(std::string(EVENTO_PEDIDO_FECHAMENTO)) + ",{\"teclas\":" +
                             std::to_string(m_teclas) + "})";
        webkit_web_view_evaluate_javascript(
            m_view, script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* origem, GAsyncResult* resultado, gpointer d) {
                auto* self = static_cast<Execucao*>(d);
                GError* erro = nullptr;
                JSCValue* valor = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(origem), resultado, &erro);
                if (valor) g_object_unref(valor);
                if (erro) return g_error_free(erro);
                self->m_guarda.pagina_respondeu();
                diagnostico(self->m_diag, {{"diag", "fechamento-recebido"}});
            },
            this);
    }

    static void ao_destruir(GtkWidget*, gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        self->m_janela = nullptr;
        self->m_view = nullptr;
        gtk_main_quit();
    }

    static void ao_carregar(WebKitWebView* view, WebKitLoadEvent evento, gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        if (evento == WEBKIT_LOAD_STARTED) marcar_etapa("carga-iniciada");
        if (evento == WEBKIT_LOAD_COMMITTED) {
            marcar_etapa("carga-confirmada");
            // Another document is in the window: the old page's listeners
            // went with it.
            self->m_ouvintes->limpar();
            self->m_guarda.nova_pagina();
            self->m_gravacoes.clear();
            self->m_teclas = 0;
            // The window shows only the program's own pages. A page that
            // sent the top frame elsewhere (about:blank, a blob: address)
            // would leave a blank window that refuses every command.
            const char* uri = webkit_web_view_get_uri(view);
            if (!uri || !eh_origem_app(uri)) {
                diagnostico(self->m_diag, {{"diag", "navegacao-recusada"}, {"uri", uri ? uri : ""}});
                self->carregar_entrada();
            }
            return;
        }
        if (evento == WEBKIT_LOAD_FINISHED)
            diagnostico(self->m_diag, {{"diag", "pagina"}, {"uri", webkit_web_view_get_uri(view)}});
    }

    // The window's title follows the page's (the open document's name); a
    // page without a title leaves the program's name.
    static void ao_mudar_titulo(WebKitWebView* view, GParamSpec*, gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        const char* titulo = webkit_web_view_get_title(view);
        if (self->m_janela && titulo && *titulo) gtk_window_set_title(GTK_WINDOW(self->m_janela), titulo);
    }

    void carregar_entrada() {
        std::string url = std::string(ORIGEM_APP) + "/" + m_contexto.janelas.front().pagina;
        if (m_view) webkit_web_view_load_uri(m_view, url.c_str());
    }

    // The page's process died (a crash or out of memory): the window would
    // stay blank. Load the entry page again, so recovery can offer the
    // autosaved copy; a page that dies again at once is left alone.
    static void ao_perder_pagina(WebKitWebView* view, WebKitWebProcessTerminationReason motivo, gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        diagnostico(self->m_diag, {{"diag", "pagina-perdida"}, {"motivo", static_cast<int>(motivo)}});
        self->m_ouvintes->limpar();
        self->m_guarda.nova_pagina();
        self->m_gravacoes.clear();
        self->m_teclas = 0;
        if (motivo == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
        gint64 agora = g_get_monotonic_time();
        if (self->m_ultima_recarga != 0 && agora - self->m_ultima_recarga < INTERVALO_MINIMO_RECARGA) return;
        self->m_ultima_recarga = agora;
        self->carregar_entrada();
    }

    static void responder_arquivo(WebKitURISchemeRequest* pedido, int status, std::string corpo,
                                  std::string_view tipo, const std::string& csp,
                                  const char* cache = "no-cache") {
        auto* bytes = new std::string(std::move(corpo));
        GBytes* gb = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                                [](gpointer p) { delete static_cast<std::string*>(p); }, bytes);
        GInputStream* fluxo = g_memory_input_stream_new_from_bytes(gb);
        WebKitURISchemeResponse* resposta = webkit_uri_scheme_response_new(fluxo, static_cast<gint64>(g_bytes_get_size(gb)));
        const char* motivo = status == 200 ? "OK" : status == 404 ? "Not Found" : status == 403 ? "Forbidden" : "Error";
        webkit_uri_scheme_response_set_status(resposta, status, motivo);
        std::string tipo_texto(tipo);
        webkit_uri_scheme_response_set_content_type(resposta, tipo_texto.c_str());
        SoupMessageHeaders* cabecalhos = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
        soup_message_headers_append(cabecalhos, "Content-Type", tipo_texto.c_str());
        soup_message_headers_append(cabecalhos, "Content-Security-Policy", csp.c_str());
        soup_message_headers_append(cabecalhos, "X-Content-Type-Options", "nosniff");
        soup_message_headers_append(cabecalhos, "Cache-Control", cache);
        webkit_uri_scheme_response_set_http_headers(resposta, cabecalhos);  // takes ownership
        webkit_uri_scheme_request_finish_with_response(pedido, resposta);
        g_object_unref(resposta);
        g_object_unref(fluxo);
        g_bytes_unref(gb);
    }

    // Serves GET requests of the app origin from the embedded table, and the
    // file transfers of the fs plugin under ROTA_TRANSFERENCIA.
    static void ao_pedir_arquivo(WebKitURISchemeRequest* pedido, gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        const char* uri = webkit_uri_scheme_request_get_uri(pedido);
        const char* metodo = webkit_uri_scheme_request_get_http_method(pedido);
        const char* caminho = webkit_uri_scheme_request_get_path(pedido);
        if (uri && caminho && eh_origem_app(uri) && std::string_view(caminho).rfind(ROTA_TRANSFERENCIA, 0) == 0)
            return self->transferir(pedido, metodo ? metodo : "GET", std::string_view(caminho).substr(ROTA_TRANSFERENCIA.size()));
        const ArquivoEmbutido* arquivo = nullptr;
        bool get = !metodo || std::string_view(metodo) == "GET" || std::string_view(metodo) == "HEAD";
        if (get && uri && caminho && eh_origem_app(uri)) arquivo = procurar_embutido(self->m_contexto.web, caminho);
        if (!arquivo) {
            diagnostico(self->m_diag, {{"diag", "nao-encontrado"}, {"uri", uri ? uri : ""}});
            return responder_arquivo(pedido, 404, "não encontrado", "text/plain; charset=utf-8", self->m_csp);
        }
        gint64 antes = self->m_diag ? g_get_monotonic_time() : 0;
        auto bytes = descomprimir(self->m_contexto.web, *arquivo);
        if (!bytes) return responder_arquivo(pedido, 404, bytes.error(), "text/plain; charset=utf-8", self->m_csp);
        responder_arquivo(pedido, 200, std::move(bytes.value()), tipo_mime(arquivo->caminho), self->m_csp);
        diagnostico(self->m_diag, {{"diag", "arquivo"}, {"caminho", std::string(arquivo->caminho)},
                                   {"us", g_get_monotonic_time() - antes}});
    }

    // One file transfer of the fs plugin: the ticket names the file and the
    // direction; the page got it through the channel. The file work runs on
    // the file threads and the answer goes out from the main thread.
    //
    // Bytes move in large blocks: WebKit reads a response in 8 KB pieces, and
    // from a file stream each piece costs a trip through a thread (the
    // stream cannot be polled), which held reads under 100 MB/s. A response
    // held in memory is handed over without those trips; the file is read
    // into it once, in 1 MiB blocks. The request body is drained the same
    // way (a splice moves 8 KB at a time).
    void transferir(WebKitURISchemeRequest* pedido, std::string_view metodo, std::string_view bilhete) {
        const char* texto_tipo = "text/plain; charset=utf-8";
        auto t = m_transferencias->tomar(bilhete);
        bool ler = metodo == "GET";
        if (!t || (t->tipo == Transferencia::Tipo::ler) != ler || (!ler && metodo != "POST"))
            return responder_arquivo(pedido, 403, "transferência recusada: pedido desconhecido ou vencido", texto_tipo, m_csp);
        auto* pedido_ref = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(pedido));
        // Answered on the main thread, once, whatever happened to the work.
        auto responder = [pedido_ref, csp = m_csp](int status, std::string corpo, bool binario) {
            no_thread_principal([=, corpo = std::move(corpo)]() mutable {
                responder_arquivo(pedido_ref, status, std::move(corpo),
                                  binario ? "application/octet-stream" : "text/plain; charset=utf-8", csp,
                                  binario ? "no-store" : "no-cache");
                g_object_unref(pedido_ref);
            });
        };
        if (ler) {
            m_arquivos([caminho = t->caminho, responder] {
                // Never waits on the file (a FIFO put there since the ticket
                // was handed out is refused, not read).
                std::string erro;
                int fd = abrir_documento(caminho, erro);
                if (fd < 0) return responder(404, erro, false);
                auto bytes = corvalindo_sistema::ler_descritor(fd, LIMITE_LEITURA);
                if (!bytes) return responder(500, erro_arquivo("ler", caminho, bytes.error()), false);
                responder(200, std::move(bytes.value()), true);
            });
            return;
        }
        GInputStream* corpo = webkit_uri_scheme_request_get_http_body(pedido);
        m_arquivos([caminho = t->caminho, anexar = t->anexar, corpo, responder] {
            auto gravacao = GravacaoArquivo::abrir(caminho, anexar);
            Resultado<void> r = gravacao ? Resultado<void>{} : falha(gravacao.error());
            std::vector<char> bloco(corvalindo_sistema::BLOCO_ARQUIVO);
            while (r && corpo) {
                GError* erro = nullptr;
                gssize n = g_input_stream_read(corpo, bloco.data(), bloco.size(), nullptr, &erro);
                if (n < 0) {
                    r = falha(erro_arquivo("gravar", caminho, corvalindo_sistema::texto_erro_glib(erro)));
                    g_error_free(erro);
                } else if (n == 0) {
                    break;
                } else {
                    r = (*gravacao)->escrever(std::string_view(bloco.data(), static_cast<std::size_t>(n)));
                }
            }
            if (corpo) g_object_unref(corpo);
            if (r) r = (*gravacao)->concluir();
            responder(r ? 200 : 500, r ? std::string() : r.error(), false);
        });
    }

    // File bytes through the extension in the page's process
    // (bytes_pagina.hpp): the same tickets, files and errors as the scheme's
    // transfers; the host opens the file and hands the page's process the
    // descriptor, so the bytes never pass through here. A write ends here
    // (flush and rename) once the extension has written its bytes.
    static gboolean ao_receber_bytes(WebKitWebView*, WebKitUserMessage* mensagem, gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        const char* nome_c = webkit_user_message_get_name(mensagem);
        std::string nome = nome_c ? nome_c : "";
        bool ler = nome == bytes_pagina::MENSAGEM_LER, gravar = nome == bytes_pagina::MENSAGEM_GRAVAR;
        bool concluir = nome == bytes_pagina::MENSAGEM_CONCLUIR;
        if (!ler && !gravar && !concluir) return FALSE;
        auto* m = WEBKIT_USER_MESSAGE(g_object_ref(mensagem));
        // Answered once, on the main thread; `fd` is handed over and closed here.
        auto responder = [m, nome](bool ok, const std::string& texto, int fd) {
            GUnixFDList* lista = nullptr;
            if (fd >= 0) {
                lista = g_unix_fd_list_new();
                g_unix_fd_list_append(lista, fd, nullptr);
                ::close(fd);
            }
            webkit_user_message_send_reply(
                m, webkit_user_message_new_with_fd_list(nome.c_str(), g_variant_new("(bs)", ok, texto.c_str()), lista));
            if (lista) g_object_unref(lista);
            g_object_unref(m);
        };
        GVariant* p = webkit_user_message_get_parameters(mensagem);
        const char* bilhete = "";
        gint32 codigo = 0;
        if (p && g_variant_is_of_type(p, G_VARIANT_TYPE(concluir ? "(si)" : "(s)"))) {
            if (concluir) g_variant_get(p, "(&si)", &bilhete, &codigo);
            else g_variant_get(p, "(&s)", &bilhete);
        }
        static constexpr const char* RECUSA = "transferência recusada: pedido desconhecido ou vencido";
        if (concluir) {
            auto it = self->m_gravacoes.find(bilhete);
            if (it == self->m_gravacoes.end()) {
                responder(false, RECUSA, -1);
                return TRUE;
            }
            auto [caminho, gravacao] = std::move(it->second);
            self->m_gravacoes.erase(it);
            if (codigo != 0) {
                // Dropped: the temporary goes and the old file stays.
                responder(false, erro_arquivo("gravar", caminho, codigo == ECANCELED
                                                                     ? "os dados mudaram durante a gravação"
                                                                     : corvalindo_sistema::texto_erro_sistema(codigo)), -1);
                return TRUE;
            }
            self->m_arquivos([gravacao, responder] {
                auto r = gravacao->concluir();
                no_thread_principal([r, responder] { responder(bool(r), r ? std::string() : r.error(), -1); });
            });
            return TRUE;
        }
        auto t = self->m_transferencias->tomar(bilhete);
        if (!t || (t->tipo == Transferencia::Tipo::ler) != ler) {
            responder(false, RECUSA, -1);
            return TRUE;
        }
        if (ler) {
            self->m_arquivos([caminho = t->caminho, responder] {
                std::string erro;
                int fd = abrir_documento(caminho, erro);
                no_thread_principal([=] { responder(fd >= 0, fd >= 0 ? caminho : erro, fd); });
            });
            return TRUE;
        }
        self->m_arquivos([self, chave = std::string(bilhete), caminho = t->caminho, anexar = t->anexar, responder] {
            auto g = GravacaoArquivo::abrir(caminho, anexar);
            std::shared_ptr<GravacaoArquivo> gravacao(g ? std::move(g.value()) : nullptr);
            std::string erro = g ? std::string() : g.error();
            no_thread_principal([=] {
                if (!gravacao) return responder(false, erro, -1);
                int fd = ::fcntl(gravacao->descritor(), F_DUPFD_CLOEXEC, 0);
                if (fd < 0) return responder(false, erro_arquivo("gravar", caminho, errno), -1);
                self->m_gravacoes[chave] = {caminho, gravacao};
                responder(true, caminho, fd);
            });
        });
        return TRUE;
    }

    static gboolean ao_receber_mensagem(WebKitUserContentManager*, JSCValue* valor, WebKitScriptMessageReply* reply,
                                        gpointer d) {
        auto* self = static_cast<Execucao*>(d);
        // WebKitGTK does not say which frame sent a message: only the top
        // frame of our own origin knows the per-run token.
        const char* uri = self->m_view ? webkit_web_view_get_uri(self->m_view) : nullptr;
        json mensagem;
        if (jsc_value_is_string(valor)) {
            char* texto = jsc_value_to_string(valor);
            mensagem = json::parse(texto, nullptr, false);
            g_free(texto);
        }
        std::string comando;
        if (mensagem.is_object() && mensagem.contains("c") && mensagem["c"].is_string()) comando = mensagem["c"];
        auto destino = std::make_shared<RespostaWebkit>(reply, jsc_value_get_context(valor), comando, self->m_diag);
        destino->m_eu = destino;
        PedidoComando pedido{comando, json::object(), Resposta(destino), self};
        bool token_ok = mensagem.is_object() && mensagem.contains("t") && mensagem["t"].is_string() &&
                        mensagem["t"].get<std::string>() == self->m_token;
        if (!uri || !eh_origem_app(uri) || !token_ok || comando.empty()) {
            pedido.resposta.rejeitar("mensagem recusada: origem desconhecida");
            return TRUE;
        }
        auto argumentos = mensagem.contains("a") ? mensagem["a"] : json(nullptr);
        if (argumentos.is_null()) argumentos = json::object();
        if (!argumentos.is_object()) {
            pedido.resposta.rejeitar(erro_argumento_invalido("argumentos", "objeto"));
            return TRUE;
        }
        pedido.argumentos = std::move(argumentos);
        rotear_comando(*self, self->m_plugins, self->m_manipulador, pedido);
        return TRUE;
    }

    static gboolean ao_decidir(WebKitWebView*, WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo,
                               gpointer) {
        if (tipo != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && tipo != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            return FALSE;
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decisao);
        WebKitNavigationAction* acao = webkit_navigation_policy_decision_get_navigation_action(nav);
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(acao));
        // WebKitGTK does not tell top-frame from sub-frame navigations; the
        // sub-frame rules are the wider ones and still keep the top frame on
        // our origin or on inert pages (about:blank, our own blob:).
        Destino destino = classificar_navegacao(uri ? uri : "", Quadro::subquadro);
        bool nova_janela = tipo == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        if (destino == Destino::permitir && !nova_janela) {
            webkit_policy_decision_use(decisao);
            return TRUE;
        }
        webkit_policy_decision_ignore(decisao);
        if (destino == Destino::navegador_externo && webkit_navigation_action_is_user_gesture(acao)) {
            GError* erro = nullptr;
            // Hands the address to the desktop's default handler (no shell involved).
            if (!g_app_info_launch_default_for_uri(endereco_para_o_sistema(uri).c_str(), nullptr, &erro))
                g_clear_error(&erro);
        }
        return TRUE;
    }

    static GtkWidget* ao_criar(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

    // The page's print: the web view's own dialog, on the sheet the page
    // asked for just before (set_print_page), if it did.
    static gboolean ao_imprimir(WebKitWebView*, WebKitPrintOperation* impressao, gpointer d) {
        auto* e = static_cast<Execucao*>(d);
        if (!e->m_janela) return FALSE;
        if (GtkPageSetup* folha = tomar_pagina_impressao(GTK_WINDOW(e->m_janela))) {
            webkit_print_operation_set_page_setup(impressao, folha);
            g_object_unref(folha);
        }
        return FALSE;
    }

    // True keeps the web view from showing a menu left with nothing in it.
    static gboolean ao_abrir_menu_contexto(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                           gpointer) {
        return !podar_menu_contexto(menu);
    }

    BuildContext m_contexto;
    EstadosGerenciados m_estados;
    std::vector<Plugin> m_plugins;
    ManipuladorComandos m_manipulador;
    GanchoPreparacao m_gancho;
    std::string m_token;
    std::string m_csp;
    bool m_diag = false;
    bool m_reiniciar = false;
    std::shared_ptr<Transferencias> m_transferencias = std::make_shared<Transferencias>();
    // Writes whose bytes the page's process is writing, by ticket: path and file.
    std::map<std::string, std::pair<std::string, std::shared_ptr<GravacaoArquivo>>, std::less<>> m_gravacoes;
    ExecutorArquivos m_arquivos = executor_de_arquivos(THREADS_ARQUIVOS);
    std::shared_ptr<OuvintesPagina> m_ouvintes = std::make_shared<OuvintesPagina>();
    GuardaFechamento m_guarda;
    static constexpr gint64 INTERVALO_MINIMO_RECARGA = 30 * G_USEC_PER_SEC;
    static constexpr guint LIMITE_MEMORIA_MB = 3072;
    gint64 m_ultima_recarga = 0;
    // Key presses passed to the page now in the window, and the last ones
    // seen (ao_passar_tecla).
    std::uint64_t m_teclas = 0;
    std::deque<std::pair<guint32, guint16>> m_teclas_vistas;
    WebKitWebContext* m_web = nullptr;
    WebKitWebView* m_view = nullptr;
    GtkWidget* m_janela = nullptr;
};

}  // namespace

Resultado<void> Construtor::executar(BuildContext contexto) && {
    Execucao execucao(std::move(contexto), *this);
    return execucao.rodar();
}

}  // namespace corvalindo_shell
