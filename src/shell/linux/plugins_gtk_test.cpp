// The desktop plugins under Xvfb: file choosers and message boxes answered
// by the test hook (what the page asked for must reach GTK as set up), and
// the update check against a loopback HTTPS server with a test CA.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <filesystem>

#include "shell/apoio_test.hpp"
#include "shell/linux/plugins_gtk.hpp"

namespace cs = corvalindo_shell;
using cs::json;

namespace {

using cs::teste::Captura;

// The version set here is the baseline for the update check: an offered 0.4.21 counts as newer,
// while an offered 0.4.20 yields null.
struct AppFalso : cs::teste::AppFalso {
    AppFalso() { c.versao = "0.4.20"; }
};

// Runs the main loop until the call is answered (or 20 s).
std::shared_ptr<Captura> chamar(AppFalso& app, cs::Plugin& p, const std::string& op, json a) {
    // The capture is shared with the reply object, so it can still be read after the request and
    // its reply are gone.
    auto c = std::make_shared<Captura>();
    // The request stays in scope during the loop below. A reply left inside it is not rejected by
    // its destructor until this function returns.
    cs::PedidoComando pedido{op, std::move(a), cs::Resposta(c), &app};
    // The operation is called directly, so neither the permission list nor the exception handling
    // of rotear_comando applies. An operation name the plugin lacks makes at() throw.
    p.operacoes.at(op)(app, pedido);
    // The loop below uses non-blocking iterations, so the deadline is checked even when no event
    // source is ready. On timeout the unanswered capture is returned and the caller's expectations
    // fail instead of the test hanging.
    auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!c->respondida() && std::chrono::steady_clock::now() < fim) g_main_context_iteration(nullptr, FALSE);
    return c;
}

struct Gtk : ::testing::Test {
    static void SetUpTestSuite() {
        // Must be set before GTK starts, so that settings live in memory and the desktop user's
        // stored ones are neither read nor changed.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        // gtk_init_check reports a missing display as FALSE where gtk_init would end the process,
        // so the suite fails with a readable message.
        ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "sem tela";
    }
};

// What the chooser looked like when the hook got it.
struct SeletorVisto {
    std::string titulo;
    GtkFileChooserAction acao{};
    bool multiplo = false;
    // One entry per filter, in the chooser's order: its visible name, then its patterns.
    std::vector<std::pair<std::string, std::vector<std::string>>> filtros;
    std::string nome;
    // Stays empty when the chooser reports no current folder.
    std::string pasta;
    bool aceita_maiusculas = false;  // first filter takes "CONTRATO.DOCX"
};

// Copies what the chooser holds into plain values, because the chooser is only at hand while the
// hook runs and the expectations are checked after the call has returned.
SeletorVisto ver(GtkFileChooser* s) {
    SeletorVisto v;
    const char* t = gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(s));
    v.titulo = t ? t : "";
    v.acao = gtk_file_chooser_get_action(s);
    v.multiplo = gtk_file_chooser_get_select_multiple(s);
    // The list cells belong to the caller but the filters do not, hence the plain g_slist_free
    // after the loop.
    GSList* filtros = gtk_file_chooser_list_filters(s);
    for (GSList* l = filtros; l; l = l->next) {
        GtkFileFilter* f = GTK_FILE_FILTER(l->data);
        // GTK 3 has no getter for a filter's rules, so they are read from its serialised form: a
        // name and an array of (type, text) pairs.
        GVariant* dados = gtk_file_filter_to_gvariant(f);
        std::vector<std::string> padroes;
        GVariantIter* regras = nullptr;
        const char* nome = nullptr;
        // The & in the format borrows the name from dados instead of copying it, so dados may be
        // released only after the name has been stored in v.filtros. The iterator is a new object
        // and has to be freed separately.
        g_variant_get(dados, "(&sa(us))", &nome, &regras);
        // The rule type is read because the format demands it, but it is not kept: the text of
        // each rule goes into padroes whatever its type.
        guint32 tipo = 0;
        const char* padrao = nullptr;
        while (g_variant_iter_next(regras, "(u&s)", &tipo, &padrao)) padroes.emplace_back(padrao);
        g_variant_iter_free(regras);
        v.filtros.emplace_back(nome, padroes);
        g_variant_unref(dados);
        // Only the first filter is tried against a real name. This checks that GTK itself matches
        // in capitals, beyond the pattern text looking right.
        if (l == filtros) {
            GtkFileFilterInfo info{};
            // Tells GTK which members of info are filled in; the others are left zeroed.
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = "CONTRATO.DOCX";
            v.aceita_maiusculas = gtk_file_filter_filter(f, &info);
        }
    }
    g_slist_free(filtros);
    // The name entry belongs to save dialogs, so it is not asked for in the other modes. The
    // returned string is the caller's to free, which the comma expression does right after the
    // copy.
    if (v.acao == GTK_FILE_CHOOSER_ACTION_SAVE)
        if (char* n = gtk_file_chooser_get_current_name(s)) v.nome = n, g_free(n);
    // The chooser changes folder in the background.
    auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < fim) g_main_context_iteration(nullptr, FALSE);
    // Read only after the full 300 ms of main loop above, as nothing here signals that the folder
    // change is done. An earlier read could still give the old folder.
    if (char* p = gtk_file_chooser_get_current_folder(s)) v.pasta = p, g_free(p);
    return v;
}

// One hook serves all the steps: each sets escolha to the simulated user's answer, makes the call,
// then compares both the reply and what the hook saw.
TEST_F(Gtk, SeletorRecebeOQueAPaginaPediu) {
    AppFalso app;
    auto p = cs::plugin_dialogo(nullptr);
    // The process id keeps test runs that share the temporary directory from using, or removing,
    // each other's folder.
    auto pasta = std::filesystem::temp_directory_path() / ("dialogos-" + std::to_string(getpid()));
    std::filesystem::create_directories(pasta);
    SeletorVisto visto;
    // An empty optional stands for a cancelled dialog, a list for the chosen paths.
    std::optional<std::vector<std::string>> escolha;
    // The lambda holds references to visto and escolha, so it must be unset before this test
    // returns. Changing escolha later changes the next answer without installing the hook again.
    cs::definir_respondedores_teste([&](GtkFileChooser* s) { visto = ver(s); return escolha; }, nullptr);

    escolha = std::vector<std::string>{"/tmp/a.docx", "/tmp/b.doc"};
    auto r = chamar(app, p, "open", {{"multiple", true},
                                     {"filters", {{{"name", "Documentos do Word"}, {"extensions", {"docx", ".DOC"}}},
                                                  {{"name", "Todos"}, {"extensions", {"*"}}}}},
                                     {"defaultPath", pasta.string()}});
    // With "multiple" the reply is an array, even though the test creates neither file. The save
    // and directory calls below get a bare string.
    EXPECT_EQ(r->valor, json({"/tmp/a.docx", "/tmp/b.doc"}));
    EXPECT_EQ(visto.acao, GTK_FILE_CHOOSER_ACTION_OPEN);
    EXPECT_TRUE(visto.multiplo);
    // No title was passed, so this is the default one for opening.
    EXPECT_EQ(visto.titulo, "Abrir");
    ASSERT_EQ(visto.filtros.size(), 2u);
    EXPECT_EQ(visto.filtros[0].first, "Documentos do Word");
    // The leading dot of ".DOC" is dropped and each letter becomes a two-case class, so "docx"
    // turns into *.[dD][oO][cC][xX] and matches CONTRATO.DOCX.
    EXPECT_EQ(visto.filtros[0].second, (std::vector<std::string>{"*.[dD][oO][cC][xX]", "*.[dD][oO][cC]"}));
    EXPECT_TRUE(visto.aceita_maiusculas);
    // The wildcard extension becomes a bare "*", without a dot, so names without an extension
    // match too.
    EXPECT_EQ(visto.filtros[1].second, std::vector<std::string>{"*"});
    EXPECT_EQ(visto.pasta, pasta.string());

    escolha = std::vector<std::string>{(pasta / "relatorio.pdf").string()};
    // Here the default path is split: its folder becomes the current folder and its last part the
    // suggested name. The file itself does not exist.
    r = chamar(app, p, "save", {{"defaultPath", (pasta / "relatorio.pdf").string()}, {"title", "Exportar PDF"},
                                {"filters", {{{"name", "PDF"}, {"extensions", {"pdf"}}}}}});
    EXPECT_EQ(r->valor, json((pasta / "relatorio.pdf").string()));
    EXPECT_EQ(visto.acao, GTK_FILE_CHOOSER_ACTION_SAVE);
    EXPECT_EQ(visto.titulo, "Exportar PDF");
    EXPECT_EQ(visto.nome, "relatorio.pdf");
    EXPECT_EQ(visto.pasta, pasta.string());

    // A bare suggested name only fills the name.
    r = chamar(app, p, "save", {{"defaultPath", "Documento1.docx"}});
    EXPECT_EQ(visto.nome, "Documento1.docx");

    escolha = std::vector<std::string>{pasta.string()};
    // Asking for a directory switches the chooser's action to folder selection, and the reply is
    // one path.
    r = chamar(app, p, "open", {{"directory", true}, {"title", "Pasta de nuvem"}});
    EXPECT_EQ(r->valor, json(pasta.string()));
    EXPECT_EQ(visto.acao, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
    EXPECT_FALSE(visto.multiplo);

    // Cancelling is a normal outcome: both operations resolve with null and do not reject.
    escolha = std::nullopt;  // cancelled
    EXPECT_EQ(chamar(app, p, "open", json::object())->valor, json(nullptr));
    EXPECT_EQ(chamar(app, p, "save", json::object())->valor, json(nullptr));

    // escolha is still the cancelled answer, so a plugin that ignored the wrong type would resolve
    // with null and leave erro empty, failing this check.
    EXPECT_EQ(chamar(app, p, "open", {{"filters", "docx"}})->erro,
              std::optional<std::string>("argumento inválido: filters (esperado lista de {name, extensions})"));
    // The installed lambda refers to locals of this test, so it must be gone before they are.
    cs::definir_respondedores_teste(nullptr, nullptr);
    std::filesystem::remove_all(pasta);
}

// The hook reads each box as GTK holds it and returns the response code of a simulated click. The
// test then checks that the code is turned back into the label the page sent.
TEST_F(Gtk, CaixaDeMensagemComBotoesProprios) {
    AppFalso app;
    app.c.produto.nome_produto = "Corvalindo Zevud";
    auto p = cs::plugin_dialogo(nullptr);
    std::string texto, titulo;
    std::vector<std::string> rotulos;
    GtkMessageType tipo{};
    int resposta = 0;
    cs::definir_respondedores_teste(nullptr, [&](GtkMessageDialog* d) {
        char* t = nullptr;
        // Starts as TRUE so that the check below passes only if the property was really read as
        // FALSE.
        gboolean marcacao = TRUE;
        // Reading the text property yields a new string, freed below; the other two are plain
        // values written in place.
        g_object_get(d, "text", &t, "message-type", &tipo, "use-markup", &marcacao, nullptr);
        texto = t ? t : "";
        g_free(t);
        // The first message contains <b> tags. With markup off they are shown as typed and not
        // interpreted.
        EXPECT_FALSE(marcacao);
        titulo = gtk_window_get_title(GTK_WINDOW(d)) ? gtk_window_get_title(GTK_WINDOW(d)) : "";
        rotulos.clear();
        for (int i = 0;; ++i) {
            // Buttons carry response codes counted from 0 in the order the page gave them. With
            // three buttons, codes 0 to 2 find a widget and 3 finds none, which ends the loop.
            GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), i);
            if (!b) break;
            rotulos.emplace_back(gtk_button_get_label(GTK_BUTTON(b)));
        }
        return resposta;
    });
    // resposta is a button index or one of GTK's own codes, esperado is the label returned to the
    // page, and rotulos are the labels on the widgets.
    struct Caso {
        json argumentos;
        int resposta;
        json esperado;
        std::vector<std::string> rotulos;
        GtkMessageType tipo;
    } casos[] = {
        {{{"message", "Salvar as alterações em <b>Contrato</b>?"}, {"title", "Corvalindo Zevud"}, {"kind", "warning"},
          {"buttons", {"Salvar", "Não salvar", "Cancelar"}}},
         1, "Não salvar", {"Salvar", "Não salvar", "Cancelar"}, GTK_MESSAGE_WARNING},
        {{{"message", "Pronto."}}, 0, "OK", {"OK"}, GTK_MESSAGE_INFO},
        {{{"message", "Falhou."}, {"kind", "error"}, {"buttons", {"Salvar_como"}}}, 0, "Salvar_como", {"Salvar__como"},
         GTK_MESSAGE_ERROR},
        {{{"message", "Fechada no X."}, {"buttons", {"Sim", "Não"}}}, GTK_RESPONSE_DELETE_EVENT, nullptr, {"Sim", "Não"},
         GTK_MESSAGE_INFO},
    };
    // The third case shows why two label lists are needed: GTK reads a single underscore as a
    // mnemonic mark, so the button carries "Salvar__como" while the page gets back "Salvar_como".
    // Closing the window gives GTK_RESPONSE_DELETE_EVENT, which matches no button and becomes
    // null.
    for (const auto& c : casos) {
        // The hook reads this variable by reference, so it must be set before the call.
        resposta = c.resposta;
        auto r = chamar(app, p, "message", c.argumentos);
        EXPECT_EQ(r->valor, c.esperado) << c.argumentos.dump();
        EXPECT_EQ(texto, c.argumentos["message"].get<std::string>());
        EXPECT_EQ(rotulos, c.rotulos);
        EXPECT_EQ(tipo, c.tipo);
    }
    // The hook overwrites titulo for each box, so this value comes from the last case and is the
    // product name set at the top.
    EXPECT_EQ(titulo, "Corvalindo Zevud");  // the last box had no title of its own
    EXPECT_EQ(chamar(app, p, "message", {{"message", "x"}, {"kind", "pergunta"}})->erro,
              std::optional<std::string>("argumento inválido: kind (esperado info, warning ou error)"));
    // An empty button list is an error, unlike a missing one, which gives a single "OK".
    EXPECT_EQ(chamar(app, p, "message", {{"message", "x"}, {"buttons", json::array()}})->erro,
              std::optional<std::string>("argumento inválido: buttons (esperado lista de textos)"));
    cs::definir_respondedores_teste(nullptr, nullptr);
}

// A loopback HTTPS server with a certificate of the test CA.
struct ServidorAtualizacoes {
    // Owned by this object: created in the constructor and released in the destructor.
    SoupServer* servidor = nullptr;
    int porta = 0;
    ServidorAtualizacoes() {
        GError* erro = nullptr;
        GTlsCertificate* cert = g_tls_certificate_new_from_files(FIXTURES_TLS "/servidor.pem",
                                                                 FIXTURES_TLS "/servidor-chave.pem", &erro);
        EXPECT_TRUE(cert) << (erro ? erro->message : "");
        // The server takes its own reference to the certificate, so the local one can be dropped
        // right away.
        servidor = soup_server_new("tls-certificate", cert, nullptr);
        g_object_unref(cert);
        // A null path makes this the handler for every path, so atender does the routing and can
        // answer 404 itself.
        soup_server_add_handler(servidor, nullptr, &ServidorAtualizacoes::atender, nullptr, nullptr);
        GInetAddress* ip = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        // Port 0 lets the system pick a free port, so runs do not collide. The chosen number is
        // read back from the server's URIs below.
        GSocketAddress* endereco = g_inet_socket_address_new(ip, 0);
        EXPECT_TRUE(soup_server_listen(servidor, endereco, SOUP_SERVER_LISTEN_HTTPS, &erro)) << (erro ? erro->message : "");
        g_object_unref(endereco);
        g_object_unref(ip);
        GSList* uris = soup_server_get_uris(servidor);
        porta = g_uri_get_port(static_cast<GUri*>(uris->data));
        // Both the list and the URIs in it belong to the caller, hence the full free once the port
        // has been copied.
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~ServidorAtualizacoes() { g_object_unref(servidor); }
    std::string url(const std::string& rota) const { return "https://127.0.0.1:" + std::to_string(porta) + rota; }

    static void atender(SoupServer*, SoupServerMessage* m, const char* caminho, GHashTable*, gpointer) {
        std::string rota = caminho;
        auto responder = [&](guint status, const std::string& corpo) {
            soup_server_message_set_status(m, status, nullptr);
            // The body must be copied, because corpo is often a temporary that dies before the
            // server sends the response.
            soup_server_message_set_response(m, "application/json", SOUP_MEMORY_COPY, corpo.data(), corpo.size());
        };
        if (rota == "/atualizacoes/zevud/latest.json") responder(200, R"({"version":"0.4.21","notes":"Correções","pub_date":"2026-12-01T00:00:00Z"})");
        else if (rota == "/igual.json") responder(200, R"({"version":"0.4.20"})");
        else if (rota == "/lento.json") soup_server_message_pause(m);  // never answers
        else responder(404, "{}");
    }
};

// Server and client share this thread's main loop. The server can answer only while chamar is
// iterating it, so a blocking call in the plugin would stall both sides.
TEST_F(Gtk, VerificacaoDeAtualizacaoPorHttps) {
    ServidorAtualizacoes servidor;
    AppFalso app;
    auto p = cs::plugin_atualizador({FIXTURES_TLS "/ca.pem"});
    auto verificar = [&](const std::string& endereco, json argumentos = json::object()) {
        // Replaces the whole address list, so each check consults exactly the address it names.
        app.c.plugins.atualizador.enderecos = {endereco};
        return chamar(app, p, "check", std::move(argumentos));
    };
    auto r = verificar(servidor.url("/atualizacoes/zevud/latest.json"));
    // The server's field names differ from the page's: "notes" arrives as "body" and "pub_date" as
    // "date", while "currentVersion" comes from the application.
    EXPECT_EQ(r->valor, json({{"version", "0.4.21"}, {"currentVersion", "0.4.20"}, {"date", "2026-12-01T00:00:00Z"},
                              {"body", "Correções"}}))
        << r->erro.value_or("");
    EXPECT_EQ(verificar(servidor.url("/igual.json"))->valor, json(nullptr));
    EXPECT_EQ(verificar(servidor.url("/sumiu.json"))->erro, std::optional<std::string>("o servidor de atualizações respondeu HTTP 404"));
    // The paused request gets no answer, so the 300 passed as timeout has to end it. The 10 s
    // limit lies below the 20 s after which chamar gives up, which keeps the two apart.
    auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(verificar(servidor.url("/lento.json"), {{"timeout", 300}})->erro,
              std::optional<std::string>("o servidor de atualizações não respondeu a tempo"));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
    // Nothing listens on port 1, yet the error names the scheme and not a refused connection: the
    // address is rejected before any connection attempt.
    EXPECT_EQ(verificar("http://127.0.0.1:1/latest.json")->erro,
              std::optional<std::string>("o servidor de atualizações precisa de um endereço https"));

    // Without the test CA the server's certificate is not trusted.
    auto sem_ca = cs::plugin_atualizador();
    // Set by hand because verificar is bound to the plugin that has the test CA. The address is
    // the one that succeeded above, so the CA is the only difference.
    app.c.plugins.atualizador.enderecos = {servidor.url("/atualizacoes/zevud/latest.json")};
    auto recusado = chamar(app, sem_ca, "check", json::object());
    EXPECT_EQ(recusado->erro, std::optional<std::string>("não foi possível consultar o servidor de atualizações: o "
                                                         "certificado do servidor não é confiável"));

    // Network failures are said in Portuguese, never in GLib's words.
    EXPECT_EQ(verificar("https://127.0.0.1:1/latest.json")->erro,
              std::optional<std::string>("não foi possível consultar o servidor de atualizações: conexão recusada"));
    // The .invalid domain is reserved and does not resolve, so this reaches the name lookup
    // failure without depending on a real host.
    EXPECT_EQ(verificar("https://atualizacoes.invalid/latest.json")->erro,
              std::optional<std::string>("não foi possível consultar o servidor de atualizações: o endereço do servidor não "
                                         "foi encontrado"));

    // These operations must exist in the plugin although they just refuse: chamar looks them up
    // with at(), which throws for a missing one.
    for (const char* op : {"download", "install", "download_and_install"})
        EXPECT_EQ(chamar(app, p, op, json::object())->erro,
                  std::optional<std::string>("No Linux as atualizações chegam pelo gerenciador de pacotes do sistema; o "
                                             "programa não se atualiza sozinho."));
}

// The sheet a page asks for serves its next print only: GTK's paper when the
// measures are one of its own, the page's size otherwise, always upright
// (wide pages are wide papers), the page's margins; what is not a sheet is refused and stores
// nothing.
TEST_F(Gtk, PaginaDeImpressaoServeAProximaImpressao) {
    // The window is not shown; it serves as the key under which the requested sheet is stored and
    // taken.
    GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    auto p = cs::plugin_janela_gtk([w] { return GTK_WINDOW(w); });
    AppFalso app;
    auto pedir = [&](json pagina) { return chamar(app, p, "set_print_page", {{"label", "main"}, {"page", pagina}}); };
    struct {
        double largura, altura;
        const char* papel;
        GtkPageOrientation orientacao;
    } folhas[] = {
        {210, 297, "iso_a4", GTK_PAGE_ORIENTATION_PORTRAIT},
        {297, 210, "corvalindo", GTK_PAGE_ORIENTATION_PORTRAIT},
        {215.9, 279.4, "na_letter", GTK_PAGE_ORIENTATION_PORTRAIT},
        {338.67, 190.5, "corvalindo", GTK_PAGE_ORIENTATION_PORTRAIT},  // a 16:9 slide
    };
    // The second sheet has A4's measures swapped. It becomes a custom paper 297 mm wide in
    // portrait, not A4 turned to landscape, so width and height stay as the page gave them.
    for (const auto& f : folhas) {
        SCOPED_TRACE(f.papel);
        EXPECT_EQ(pedir({{"width_mm", f.largura}, {"height_mm", f.altura}})->valor, json(nullptr));
        // Taking the sheet hands its reference to the caller, who must release it, and clears the
        // stored one.
        GtkPageSetup* folha = cs::tomar_pagina_impressao(GTK_WINDOW(w));
        ASSERT_NE(folha, nullptr);
        EXPECT_STREQ(gtk_paper_size_get_name(gtk_page_setup_get_paper_size(folha)), f.papel);
        EXPECT_EQ(gtk_page_setup_get_orientation(folha), f.orientacao);
        // GTK's page width leaves the margins out, so a match with the paper's width also shows
        // that the side margins are zero within the tolerance.
        EXPECT_NEAR(gtk_page_setup_get_page_width(folha, GTK_UNIT_MM), f.largura, 1);
        EXPECT_NEAR(gtk_page_setup_get_page_height(folha, GTK_UNIT_MM), f.altura, 1);
        EXPECT_EQ(gtk_page_setup_get_top_margin(folha, GTK_UNIT_MM) + gtk_page_setup_get_left_margin(folha, GTK_UNIT_MM),
                  0) << "no margins unless the page gives them";
        g_object_unref(folha);
        EXPECT_EQ(cs::tomar_pagina_impressao(GTK_WINDOW(w)), nullptr) << "one print only";
    }

    // Covers a number sent as text, a zero width, heights of 9 and 6000 outside the accepted
    // range, a missing height and an array in place of an object.
    for (const json& errada : {json({{"width_mm", "210"}, {"height_mm", 297}}), json({{"width_mm", 0}, {"height_mm", 297}}),
                               json({{"width_mm", 210}, {"height_mm", 9}}), json({{"width_mm", 210}, {"height_mm", 6000}}),
                               json({{"width_mm", 210}}), json::array()}) {
        SCOPED_TRACE(errada.dump());
        EXPECT_TRUE(pedir(errada)->erro.has_value());
        EXPECT_EQ(cs::tomar_pagina_impressao(GTK_WINDOW(w)), nullptr);
    }

    // The page rule's margins go to the page setup; margins that leave no
    // room to print are refused.
    EXPECT_EQ(pedir({{"width_mm", 297}, {"height_mm", 420}, {"margins_mm", {19, 18, 19.5, 17}}})->valor, json(nullptr));
    GtkPageSetup* comMargens = cs::tomar_pagina_impressao(GTK_WINDOW(w));
    ASSERT_NE(comMargens, nullptr);
    // The order is top, right, bottom, left, as in CSS. Four different values make any swap
    // visible.
    EXPECT_EQ(std::vector<double>({gtk_page_setup_get_top_margin(comMargens, GTK_UNIT_MM),
                                   gtk_page_setup_get_right_margin(comMargens, GTK_UNIT_MM),
                                   gtk_page_setup_get_bottom_margin(comMargens, GTK_UNIT_MM),
                                   gtk_page_setup_get_left_margin(comMargens, GTK_UNIT_MM)}),
              std::vector<double>({19, 18, 19.5, 17}));
    g_object_unref(comMargens);
    // In turn: three values instead of four, a negative one, top and bottom adding up to 300 mm on
    // a 297 mm sheet, and a number sent as text.
    for (const json& margens : {json({10, 10, 10}), json({-1, 0, 0, 0}), json({150, 0, 150, 0}), json({0, "1", 0, 0})}) {
        SCOPED_TRACE(margens.dump());
        EXPECT_TRUE(pedir({{"width_mm", 210}, {"height_mm", 297}, {"margins_mm", margens}})->erro.has_value());
        EXPECT_EQ(cs::tomar_pagina_impressao(GTK_WINDOW(w)), nullptr);
    }

    // Null forgets a sheet asked for earlier.
    pedir({{"width_mm", 210}, {"height_mm", 297}});
    EXPECT_EQ(pedir(nullptr)->valor, json(nullptr));
    // The A4 request just before had stored a sheet, so an empty result here shows that null
    // removed it.
    EXPECT_EQ(cs::tomar_pagina_impressao(GTK_WINDOW(w)), nullptr);
    gtk_widget_destroy(w);
}

}  // namespace
