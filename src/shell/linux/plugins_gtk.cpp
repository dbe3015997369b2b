// Window "main", opener, process and updater plugins on GTK, GIO and
// libsoup. Every outside program is reached through GIO with an address or
// an argument vector, never through a shell command line.
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "shell/linux/plugins_gtk.hpp"
#include "sistema/erro_sistema.hpp"

namespace corvalindo_shell {

using corvalindo_office_lib::Resultado;

namespace {

// ---- window ------------------------------------------------------------------

json ponto(int x, int y) { return {{"x", x}, {"y", y}}; }
json tamanho(int l, int a) { return {{"width", l}, {"height", a}}; }

// GDK reports positions and sizes in logical units, so each is multiplied by the monitor's scale:
// a 1920 by 1080 area at scale 2 is answered as 3840 by 2160. A null monitor becomes JSON null, so
// callers can pass on whatever GDK returned.
json monitor_json(GdkMonitor* m) {
    if (!m) return nullptr;
    GdkRectangle g{}, area{};
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &area);
    int escala = gdk_monitor_get_scale_factor(m);
    // GDK may know no model for a monitor; the name is then JSON null, because building a JSON
    // string from a null pointer would crash.
    const char* modelo = gdk_monitor_get_model(m);
    return {{"name", modelo ? json(modelo) : json(nullptr)},
            {"position", ponto(g.x * escala, g.y * escala)},
            {"size", tamanho(g.width * escala, g.height * escala)},
            {"workArea", {{"position", ponto(area.x * escala, area.y * escala)},
                          {"size", tamanho(area.width * escala, area.height * escala)}}},
            {"scaleFactor", escala}};
}

// A widget that is not realized yet has no GdkWindow. Zero stands for "no flags set", so the is_*
// queries that test a bit answer false instead of failing.
GdkWindowState estado(GtkWindow* w) {
    GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
    return g ? gdk_window_get_state(g) : static_cast<GdkWindowState>(0);
}

using ConsultaJanela = std::function<json(GtkWindow*)>;

// Turns a plain query into a plugin operation: whatever f returns becomes the answer. The window
// is looked up again on each call, not when the operation is registered, since it may have closed
// meanwhile; f therefore receives a non-null window.
Operacao na_janela(FonteJanela fonte, ConsultaJanela f) {
    return [fonte = std::move(fonte), f = std::move(f)](Aplicativo&, PedidoComando& pedido) {
        GtkWindow* w = fonte ? fonte() : nullptr;
        if (!w) return pedido.resposta.rejeitar("a janela não existe mais");
        pedido.resposta.resolver(f(w));
    };
}

// ---- print page ------------------------------------------------------------------

constexpr const char* CHAVE_PAGINA_IMPRESSAO = "corvalindo-pagina-impressao";
// Sheets from a label to a banner: anything else is a page's mistake.
constexpr double MEDIDA_MINIMA_MM = 10;
constexpr double MEDIDA_MAXIMA_MM = 5000;

// Hangs on the window as GObject data between set_print_page, which validates and stores it, and
// tomar_pagina_impressao, which takes it away. Margins left at zero mean that the page gave none.
struct PaginaImpressao {
    double largura_mm = 0;
    double altura_mm = 0;
    std::array<double, 4> margens_mm{};  // top, right, bottom, left
};

// Shared by the width and the height of set_print_page, so both obey the same limits and name the
// offending field in the error.
Resultado<double> medida_mm(const json& a, const char* nome) {
    auto v = a.find(nome);
    if (v == a.end() || !v->is_number()) return falha(erro_argumento_invalido(nome, "número de milímetros"));
    double mm = v->get<double>();
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // limits themselves are accepted: 10 and 5000 pass, 9.9 does not.
    if (!(mm >= MEDIDA_MINIMA_MM && mm <= MEDIDA_MAXIMA_MM))
        return falha(erro_argumento_invalido(nome, "entre 10 e 5000 milímetros"));
    return mm;
}

// GTK's own paper of these measures (A4, Ofício…) when there is one, so the
// print dialog names it; otherwise a paper of the page's own size.
GtkPaperSize* papel_para(double largura, double altura) {
    // FALSE leaves out the custom papers the user defined. The list and its elements belong to
    // this function and are freed below.
    GList* papeis = gtk_paper_size_get_paper_sizes(FALSE);
    GtkPaperSize* achado = nullptr;
    for (GList* l = papeis; l; l = l->next) {
        auto* p = static_cast<GtkPaperSize*>(l->data);
        // Both sides must differ by less than 1 mm, which absorbs rounding from page units: 210.4
        // by 297 finds A4 (210 by 297), while 211 by 297 does not. Sides are not swapped, so 297
        // by 210 is not compared as a turned A4.
        if (!achado && std::abs(gtk_paper_size_get_width(p, GTK_UNIT_MM) - largura) < 1 &&
            std::abs(gtk_paper_size_get_height(p, GTK_UNIT_MM) - altura) < 1)
            achado = gtk_paper_size_copy(p);
    }
    // Frees every paper in the list, which is why the match above is kept as a copy. The caller
    // frees the returned size in either case.
    g_list_free_full(papeis, reinterpret_cast<GDestroyNotify>(gtk_paper_size_free));
    return achado ? achado : gtk_paper_size_new_custom("corvalindo", "Página do documento", largura, altura, GTK_UNIT_MM);
}

// ---- updater -------------------------------------------------------------------

constexpr int TEMPO_LIMITE_ATUALIZACAO_MS = 15000;

// Everything one update check needs until its reply arrives. It lives on the heap, shared by the
// timer and the request's callback; the callback is the one that frees it. The check operation
// fills it by position, so the order of the fields matters.
struct Verificacao {
    Resposta resposta;
    std::string versao_atual;
    GCancellable* cancelar = nullptr;
    guint relogio = 0;
    SoupSession* sessao = nullptr;
    SoupMessage* mensagem = nullptr;
    ~Verificacao() {
        // A timer still pending would fire with a pointer to this freed struct. Zero means it
        // already fired and removed itself, and GLib complains when asked to remove a source that
        // is gone.
        if (relogio) g_source_remove(relogio);
        // The struct holds one reference to each of these three objects, and all must be set,
        // since g_object_unref does not accept null.
        g_object_unref(cancelar);
        g_object_unref(mensagem);
        g_object_unref(sessao);
    }
};

// A failed request in words: the network's own failures (name lookup,
// connection, secure channel, HTTP framing) and, for the rest, the system
// error table. GLib and libsoup only give English text.
std::string texto_erro_rede(const GError* erro) {
    // Error codes only have meaning within their domain, so the domain is compared first; the same
    // number in another domain is a different failure.
    if (erro->domain == G_RESOLVER_ERROR) return "o endereço do servidor não foi encontrado";
    if (erro->domain == G_TLS_ERROR) {
        return erro->code == G_TLS_ERROR_BAD_CERTIFICATE ? "o certificado do servidor não é confiável"
                                                         : "a conexão segura com o servidor falhou";
    }
    if (erro->domain == SOUP_SESSION_ERROR) {
        return erro->code == SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS ? "o servidor redirecionou o pedido vezes demais"
                                                                   : "a resposta do servidor não pôde ser lida";
    }
    // Only the codes that speak of the network get their own sentence. The others leave the switch
    // and go to the general table below.
    if (erro->domain == G_IO_ERROR) {
        switch (erro->code) {
            case G_IO_ERROR_NETWORK_UNREACHABLE: return "sem acesso à rede";
            case G_IO_ERROR_HOST_UNREACHABLE: return "o servidor não pode ser alcançado";
            case G_IO_ERROR_CONNECTION_CLOSED: return "a conexão foi encerrada pelo servidor";
            case G_IO_ERROR_PROXY_FAILED:
            case G_IO_ERROR_PROXY_AUTH_FAILED:
            case G_IO_ERROR_PROXY_NEED_AUTH:
            case G_IO_ERROR_PROXY_NOT_ALLOWED: return "o proxy da rede recusou a conexão";
            default: break;
        }
    }
    // The table's catch-all phrase says nothing about a network request, so it is replaced. The
    // comparison depends on the exact wording that texto_erro_glib uses, as the one in
    // abrir_endereco does.
    std::string texto = corvalindo_sistema::texto_erro_glib(erro);
    return texto == "erro do sistema" ? "erro de comunicação" : texto;
}

// Ends a check, whether by reply, failure or timeout: it reads the body, sorts out the HTTP status
// and hands a 200 body to avaliar_manifesto with the running version.
void ao_receber_manifesto(GObject* origem, GAsyncResult* resultado, gpointer dado) {
    // Takes ownership back from the raw pointer, so each return below also stops the timer and
    // releases the session, message and cancellable.
    std::unique_ptr<Verificacao> v(static_cast<Verificacao*>(dado));
    GError* erro = nullptr;
    GBytes* corpo = soup_session_send_and_read_finish(SOUP_SESSION(origem), resultado, &erro);
    if (!corpo) {
        // The check's own timer is what cancels the request, so a cancelled error is reported as
        // the time limit and not as a network failure.
        std::string texto = g_error_matches(erro, G_IO_ERROR, G_IO_ERROR_CANCELLED)
                                ? std::string("o servidor de atualizações não respondeu a tempo")
                                : "não foi possível consultar o servidor de atualizações: " + texto_erro_rede(erro);
        g_error_free(erro);
        return v->resposta.rejeitar(texto);
    }
    // An HTTP error such as 404 still counts as a finished request with a body, so the status has
    // to be looked at separately. It is read from the message while v still holds it.
    guint status = soup_message_get_status(v->mensagem);
    gsize n = 0;
    // An empty body may come as a null pointer with length 0, hence the fallback to an empty
    // literal. The text is built with its length, not up to a zero byte, and copied before the
    // bytes are released.
    const char* bytes = static_cast<const char*>(g_bytes_get_data(corpo, &n));
    std::string texto(bytes ? bytes : "", n);
    g_bytes_unref(corpo);
    // 204 is the server's way of saying there is no update; it resolves with null and no manifest
    // is parsed.
    if (status == SOUP_STATUS_NO_CONTENT) return v->resposta.resolver(nullptr);
    if (status != SOUP_STATUS_OK)
        return v->resposta.rejeitar("o servidor de atualizações respondeu HTTP " + std::to_string(status));
    v->resposta.responder(avaliar_manifesto(texto, v->versao_atual));
}

// ---- opener ---------------------------------------------------------------------

Resultado<void> abrir_endereco(const std::string& uri) {
    // Starts the desktop's default program for the address. Success means only that the launch was
    // accepted, not that the program managed to open the content.
    GError* erro = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &erro)) return {};
    // GIO's "no application" is not a system error: say it in words.
    std::string texto = corvalindo_sistema::texto_erro_glib(erro);
    if (texto == "erro do sistema") texto = "nenhum programa para abrir";
    g_clear_error(&erro);
    return falha("não foi possível abrir: " + texto);
}

std::string uri_de_arquivo(const std::string& caminho) {
    GFile* f = g_file_new_for_path(caminho.c_str());
    char* uri = g_file_get_uri(f);
    std::string r = uri;
    g_free(uri);
    g_object_unref(f);
    return r;
}

// Gives the path back only if it is absolute and exists at this moment; a folder passes as well as
// a file. Both open_path and reveal_item_in_dir go through here before anything is launched.
Resultado<std::string> caminho_existente(const json& a, std::string_view nome) {
    auto c = ler_texto(a, nome);
    if (!c) return c;
    // A zero byte inside the string is refused because the C calls below stop at it: they would
    // check a shorter path than the one given.
    if (!caminhos::absoluto(*c) || c->find('\0') != std::string::npos)
        return falha(erro_argumento_invalido(nome, "caminho absoluto"));
    struct stat st {};
    if (::stat(c->c_str(), &st) != 0) return falha(erro_arquivo("abrir", *c, errno));
    return c;
}

}  // namespace

// Builds the table of operations by name. Most go through na_janela, which rejects when the window
// is gone; those that must read arguments or can answer without a window are written out. Each
// keeps its own copy of j, so the plugin can outlive this call.
Plugin plugin_janela_gtk(FonteJanela j) {
    Plugin p{"window", {}, {}};
    auto& o = p.operacoes;
    o["get_all_windows"] = [](Aplicativo&, PedidoComando& pedido) { pedido.resposta.resolver(json::array({"main"})); };
    o["scale_factor"] = na_janela(j, [](GtkWindow* w) { return json(gtk_widget_get_scale_factor(GTK_WIDGET(w))); });
    // Origin of the content area on the screen, in device pixels. Before the widget is realized
    // both coordinates stay at zero.
    o["inner_position"] = na_janela(j, [](GtkWindow* w) {
        int x = 0, y = 0, e = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_origin(g, &x, &y);
        return ponto(x * e, y * e);
    });
    // Frame extents include the window manager's decorations, unlike the origin used by
    // inner_position, so the two can differ by the border and the title bar.
    o["outer_position"] = na_janela(j, [](GtkWindow* w) {
        int e = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        GdkRectangle r{};
        if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_frame_extents(g, &r);
        return ponto(r.x * e, r.y * e);
    });
    o["inner_size"] = na_janela(j, [](GtkWindow* w) {
        int l = 0, a = 0, e = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        gtk_window_get_size(w, &l, &a);
        return tamanho(l * e, a * e);
    });
    o["outer_size"] = na_janela(j, [](GtkWindow* w) {
        int e = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        GdkRectangle r{};
        if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_frame_extents(g, &r);
        return tamanho(r.width * e, r.height * e);
    });
    o["is_fullscreen"] = na_janela(j, [](GtkWindow* w) { return json((estado(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0); });
    o["is_minimized"] = na_janela(j, [](GtkWindow* w) { return json((estado(w) & GDK_WINDOW_STATE_ICONIFIED) != 0); });
    o["is_maximized"] = na_janela(j, [](GtkWindow* w) { return json((estado(w) & GDK_WINDOW_STATE_MAXIMIZED) != 0); });
    o["is_always_on_top"] = na_janela(j, [](GtkWindow* w) { return json((estado(w) & GDK_WINDOW_STATE_ABOVE) != 0); });
    o["is_focused"] = na_janela(j, [](GtkWindow* w) { return json(static_cast<bool>(gtk_window_is_active(w))); });
    o["is_decorated"] = na_janela(j, [](GtkWindow* w) { return json(static_cast<bool>(gtk_window_get_decorated(w))); });
    o["is_resizable"] = na_janela(j, [](GtkWindow* w) { return json(static_cast<bool>(gtk_window_get_resizable(w))); });
    // GTK keeps no separate flag for this, so it follows resizable, the same condition
    // internal_toggle_maximize tests before acting.
    o["is_maximizable"] = na_janela(j, [](GtkWindow* w) { return json(static_cast<bool>(gtk_window_get_resizable(w))); });
    o["is_minimizable"] = na_janela(j, [](GtkWindow*) { return json(true); });
    o["is_closable"] = na_janela(j, [](GtkWindow* w) { return json(static_cast<bool>(gtk_window_get_deletable(w))); });
    o["is_visible"] = na_janela(j, [](GtkWindow* w) { return json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w)))); });
    o["is_enabled"] = na_janela(j, [](GtkWindow* w) { return json(static_cast<bool>(gtk_widget_is_sensitive(GTK_WIDGET(w)))); });
    o["title"] = na_janela(j, [](GtkWindow* w) {
        const char* t = gtk_window_get_title(w);
        return json(t ? t : "");
    });
    o["current_monitor"] = na_janela(j, [](GtkWindow* w) {
        GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
        return g ? monitor_json(gdk_display_get_monitor_at_window(gdk_window_get_display(g), g)) : json(nullptr);
    });
    // A display may have no primary monitor; GDK then returns null and the answer is JSON null.
    o["primary_monitor"] = na_janela(j, [](GtkWindow* w) {
        return monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w))));
    });
    o["available_monitors"] = na_janela(j, [](GtkWindow* w) {
        GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(w));
        json lista = json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) lista.push_back(monitor_json(gdk_display_get_monitor(d, i)));
        return lista;
    });
    // Does not use na_janela because a closed window is no obstacle here: the default display
    // serves instead. The point is in device pixels, the same measure monitor_json gives.
    o["monitor_from_point"] = [j](Aplicativo&, PedidoComando& pedido) {
        GtkWindow* w = j ? j() : nullptr;
        const json& a = pedido.argumentos;
        // Presence is tested before the value is read, since indexing a constant JSON object with
        // a missing key is undefined.
        if (!a.contains("x") || !a["x"].is_number() || !a.contains("y") || !a["y"].is_number())
            return pedido.resposta.rejeitar(erro_argumento_invalido("x, y", "números"));
        GdkDisplay* d = w ? gtk_widget_get_display(GTK_WIDGET(w)) : gdk_display_get_default();
        // Fractions are cut, not rounded: 1919.8 becomes 1919.
        int x = a["x"].get<int>(), y = a["y"].get<int>();
        for (int i = 0; i < gdk_display_get_n_monitors(d); ++i) {
            GdkMonitor* m = gdk_display_get_monitor(d, i);
            GdkRectangle g{};
            gdk_monitor_get_geometry(m, &g);
            int e = gdk_monitor_get_scale_factor(m);
            // The right and bottom edges are exclusive, so neighbours never share a point: with
            // two 1920-wide monitors side by side at scale 1, x 1919 is on the first and x 1920 on
            // the second. Where monitors overlap, as in mirroring, the first one listed wins.
            if (x >= g.x * e && x < (g.x + g.width) * e && y >= g.y * e && y < (g.y + g.height) * e)
                return pedido.resposta.resolver(monitor_json(m));
        }
        pedido.resposta.resolver(nullptr);
    };
    o["cursor_position"] = na_janela(j, [](GtkWindow* w) {
        GdkSeat* assento = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w)));
        int x = 0, y = 0;
        if (GdkDevice* ponteiro = assento ? gdk_seat_get_pointer(assento) : nullptr)
            gdk_device_get_position(ponteiro, nullptr, &x, &y);
        int e = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        return ponto(x * e, y * e);
    });
    o["theme"] = na_janela(j, [](GtkWindow*) {
        gboolean escuro = FALSE;
        char* tema = nullptr;
        g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &escuro, "gtk-theme-name", &tema, nullptr);
        // Either the explicit preference or the theme's name decides. The name is searched in two
        // spellings because g_strrstr is case-sensitive: "Adwaita-dark" matches, "DARK" would not.
        bool e = escuro || (tema && g_strrstr(tema, "dark")) || (tema && g_strrstr(tema, "Dark"));
        g_free(tema);
        return json(e ? "dark" : "light");
    });
    // Mobile-only queries: nothing to tell on a desktop.
    o["activity_name"] = na_janela(j, [](GtkWindow*) { return json(nullptr); });
    o["scene_identifier"] = na_janela(j, [](GtkWindow*) { return json(nullptr); });
    // A window of fixed size is left as it is, and the answer is still null and not an error.
    o["internal_toggle_maximize"] = na_janela(j, [](GtkWindow* w) {
        if (gtk_window_get_resizable(w)) {
            if (gtk_window_is_maximized(w)) gtk_window_unmaximize(w);
            else gtk_window_maximize(w);
        }
        return json(nullptr);
    });
    o["set_fullscreen"] = [j](Aplicativo&, PedidoComando& pedido) {
        GtkWindow* w = j ? j() : nullptr;
        if (!w) return pedido.resposta.rejeitar("a janela não existe mais");
        auto v = pedido.argumentos.find("value");
        if (v == pedido.argumentos.end() || !v->is_boolean())
            return pedido.resposta.rejeitar(erro_argumento_invalido("value", "verdadeiro ou falso"));
        // These are requests to the window manager, which may apply them later; is_fullscreen can
        // still report the old state right after the answer.
        if (v->get<bool>()) gtk_window_fullscreen(w);
        else gtk_window_unfullscreen(w);
        pedido.resposta.resolver(nullptr);
    };
    // Called by the page on a mouse-button press over its title bar: the
    // window manager moves the window while the button stays down.
    o["start_dragging"] = na_janela(j, [](GtkWindow* w) {
        GdkSeat* assento = gdk_display_get_default_seat(gtk_widget_get_display(GTK_WIDGET(w)));
        GdkDevice* ponteiro = assento ? gdk_seat_get_pointer(assento) : nullptr;
        GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w));
        if (ponteiro && g) {
            int x = 0, y = 0;
            gdk_device_get_position(ponteiro, nullptr, &x, &y);
            // Button 1 is the primary one, whose release ends the move. The coordinates go in as
            // GDK gave them, without the scale factor that cursor_position applies, because GDK
            // expects its own logical units back.
            gdk_window_begin_move_drag_for_device(g, ponteiro, 1, x, y, GDK_CURRENT_TIME);
        }
        return json(nullptr);
    });
    // The sheet of the next print, as the page's print rules give it (the
    // web view's print dialog starts from GTK's page setup and ignores the
    // page's own size). Null forgets an earlier one.
    o["set_print_page"] = [j](Aplicativo&, PedidoComando& pedido) {
        GtkWindow* w = j ? j() : nullptr;
        if (!w) return pedido.resposta.rejeitar("a janela não existe mais");
        const json& a = pedido.argumentos;
        if (a.contains("page") && a["page"].is_null()) {
            // Setting null data removes the entry and runs the destroy function of the earlier
            // page, so nothing leaks.
            g_object_set_data(G_OBJECT(w), CHAVE_PAGINA_IMPRESSAO, nullptr);
            return pedido.resposta.resolver(nullptr);
        }
        // A missing page turns into an empty object, so the request is refused by the width check
        // below with an ordinary argument error.
        const json pagina = a.value("page", json::object());
        auto largura = medida_mm(pagina, "width_mm");
        if (!largura) return pedido.resposta.rejeitar(largura.error());
        auto altura = medida_mm(pagina, "height_mm");
        if (!altura) return pedido.resposta.rejeitar(altura.error());
        // The page rule's margins, which the web view's printing does not
        // read from the rule itself; they must leave room to print.
        std::array<double, 4> margens{};
        if (auto m = pagina.find("margins_mm"); m != pagina.end()) {
            const char* erro_margens = "quatro margens de 0 milímetro para cima que deixem espaço na folha";
            if (!m->is_array() || m->size() != 4) return pedido.resposta.rejeitar(erro_argumento_invalido("margins_mm", erro_margens));
            for (size_t i = 0; i < 4; ++i) {
                // A value that is not a number becomes -1 so that the next test refuses it
                // together with the negative ones; the negated comparison catches NaN as well.
                margens[i] = (*m)[i].is_number() ? (*m)[i].get<double>() : -1;
                if (!(margens[i] >= 0)) return pedido.resposta.rejeitar(erro_argumento_invalido("margins_mm", erro_margens));
            }
            // Top plus bottom must be less than the height, and right plus left less than the
            // width. On a sheet 210 wide, side margins of 105 and 105 leave nothing and are
            // refused; 105 and 104 leave 1 mm and pass.
            if (margens[0] + margens[2] >= *altura || margens[1] + margens[3] >= *largura)
                return pedido.resposta.rejeitar(erro_argumento_invalido("margins_mm", erro_margens));
        }
        // Nothing is stored until all checks have passed, so a refused request keeps the earlier
        // page. Storing frees that earlier page, and the destroy function also runs if the window
        // goes away before printing.
        g_object_set_data_full(G_OBJECT(w), CHAVE_PAGINA_IMPRESSAO, new PaginaImpressao{*largura, *altura, margens},
                               [](gpointer d) { delete static_cast<PaginaImpressao*>(d); });
        pedido.resposta.resolver(nullptr);
    };
    o["destroy"] = [](Aplicativo& app, PedidoComando& pedido) {
        // The answer goes out before the window is destroyed, since the page that waits for it
        // lives in that window.
        pedido.resposta.resolver(nullptr);
        app.destruir_janela();
    };
    return p;
}

GtkPageSetup* tomar_pagina_impressao(GtkWindow* janela) {
    // Stealing removes the entry without running its destroy function, so the unique_ptr becomes
    // the only owner. Reading the data with a plain get would leave two owners and free the page
    // twice.
    std::unique_ptr<PaginaImpressao> pagina(
        static_cast<PaginaImpressao*>(g_object_steal_data(G_OBJECT(janela), CHAVE_PAGINA_IMPRESSAO)));
    if (!pagina) return nullptr;
    // Always portrait: on a landscape page setup the web view prints blank
    // sheets, so a wide page is a wide paper of its own.
    GtkPaperSize* papel = papel_para(pagina->largura_mm, pagina->altura_mm);
    GtkPageSetup* folha = gtk_page_setup_new();
    // The page setup keeps its own copy of the paper, so this one is freed right after.
    gtk_page_setup_set_paper_size(folha, papel);
    gtk_paper_size_free(papel);
    gtk_page_setup_set_orientation(folha, GTK_PAGE_ORIENTATION_PORTRAIT);
    // All four margins are set even when they are zero, because a new page setup starts with
    // default margins of its own.
    gtk_page_setup_set_top_margin(folha, pagina->margens_mm[0], GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(folha, pagina->margens_mm[1], GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(folha, pagina->margens_mm[2], GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(folha, pagina->margens_mm[3], GTK_UNIT_MM);
    return folha;
}

Plugin plugin_opener() {
    Plugin p{"opener", {}, {}};
    p.operacoes["open_url"] = [](Aplicativo& app, PedidoComando& pedido) {
        auto url = ler_texto(pedido.argumentos, "url");
        if (!url) return pedido.resposta.rejeitar(url.error());
        // The address is checked against the configured patterns before it is converted and
        // launched; with the order reversed, a refused address would already have reached the
        // desktop.
        if (!url_permitida(*url, app.contexto().plugins.urls_opener))
            return pedido.resposta.rejeitar("endereço não permitido: só mailto:, tel:, http: e https:");
        auto r = abrir_endereco(endereco_para_o_sistema(*url));
        if (!r) return pedido.resposta.rejeitar(r.error());
        pedido.resposta.resolver(nullptr);
    };
    p.operacoes["open_path"] = [](Aplicativo&, PedidoComando& pedido) {
        auto c = caminho_existente(pedido.argumentos, "path");
        if (!c) return pedido.resposta.rejeitar(c.error());
        auto r = abrir_endereco(uri_de_arquivo(*c));
        if (!r) return pedido.resposta.rejeitar(r.error());
        pedido.resposta.resolver(nullptr);
    };
    // The file manager shows the item selected (the desktop's FileManager1
    // service); without that service, its folder opens.
    p.operacoes["reveal_item_in_dir"] = [](Aplicativo&, PedidoComando& pedido) {
        json a = pedido.argumentos;
        // A single path is treated as a list of one, so the rest handles one form only. When both
        // are given, paths is used and path is ignored.
        if (a.contains("path") && !a.contains("paths")) a["paths"] = json::array({a["path"]});
        if (!a.contains("paths") || !a["paths"].is_array() || a["paths"].empty())
            return pedido.resposta.rejeitar(erro_argumento_ausente("paths"));
        std::vector<std::string> uris;
        std::string primeiro;
        for (const auto& item : a["paths"]) {
            auto c = caminho_existente(json{{"path", item}}, "path");
            // One bad path refuses the whole request before the file manager is contacted, so
            // there is no partial selection.
            if (!c) return pedido.resposta.rejeitar(c.error());
            if (primeiro.empty()) primeiro = *c;
            uris.push_back(uri_de_arquivo(*c));
        }
        // Asked without blocking the window: the service may take a while
        // to start, or not answer at all.
        struct Pedido {
            Resposta resposta;
            std::string pasta;
        };
        // The reply comes after this operation has returned, so the answer moves to the heap;
        // pedido.resposta must not be used from here on. Whichever branch gives the answer also
        // deletes this object. The folder is that of the first item, even if the others lie
        // elsewhere.
        auto* espera = new Pedido{std::move(pedido.resposta), caminhos::pasta_de(primeiro)};
        GVariantBuilder lista;
        g_variant_builder_init(&lista, G_VARIANT_TYPE("as"));
        for (const auto& u : uris) g_variant_builder_add(&lista, "s", u.c_str());
        // The signature is a list of strings plus one string, the startup id, left empty. The new
        // variant has a floating reference; sinking it makes it ours, so both the path without a
        // bus and the normal one release it in the same way.
        GVariant* parametros = g_variant_ref_sink(g_variant_new("(ass)", &lista, ""));
        GDBusConnection* barramento = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        auto sem_servico = [](Pedido* e) {
            auto r = abrir_endereco(uri_de_arquivo(e->pasta));
            if (r) e->resposta.resolver(nullptr);
            else e->resposta.rejeitar(r.error());
            delete e;
        };
        if (!barramento) {
            g_variant_unref(parametros);
            return sem_servico(espera);
        }
        g_dbus_connection_call(
            barramento, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
            "ShowItems", parametros, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            +[](GObject* origem, GAsyncResult* resultado, gpointer dado) {
                auto* e = static_cast<Pedido*>(dado);
                GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(origem), resultado, nullptr);
                // An absent service, a timeout and an error reply all arrive as null here, and all
                // get the same fallback. It is repeated from sem_servico because a C callback
                // cannot capture that lambda.
                if (!r) {
                    auto aberto = abrir_endereco(uri_de_arquivo(e->pasta));
                    if (aberto) e->resposta.resolver(nullptr);
                    else e->resposta.rejeitar(aberto.error());
                    delete e;
                    return;
                }
                g_variant_unref(r);
                e->resposta.resolver(nullptr);
                delete e;
            },
            espera);
        // Only this function's references are dropped; GIO holds its own to the connection and the
        // parameters until the call ends.
        g_variant_unref(parametros);
        g_object_unref(barramento);
    };
    return p;
}

Plugin plugin_processo(std::function<void()> reiniciar) {
    Plugin p{"process", {}, {}};
    p.operacoes["restart"] = [reiniciar = std::move(reiniciar)](Aplicativo&, PedidoComando& pedido) {
        // Answered first, because reiniciar ends this process and a later answer would not reach
        // the page.
        pedido.resposta.resolver(nullptr);
        if (reiniciar) reiniciar();
    };
    return p;
}

Plugin plugin_atualizador(OpcoesAtualizador opcoes) {
    Plugin p{"updater", {}, {}};
    // Starts the check and returns at once; the answer comes from ao_receber_manifesto. Until the
    // Verificacao is created, each failure must release by hand what it has built and reject
    // through pedido.
    p.operacoes["check"] = [opcoes](Aplicativo& app, PedidoComando& pedido) {
        const auto& enderecos = app.contexto().plugins.atualizador.enderecos;
        if (enderecos.empty()) return pedido.resposta.rejeitar("nenhum servidor de atualizações configurado");
        // Only the first configured address is consulted; there is no second attempt with the
        // others.
        const std::string& endereco = enderecos.front();
        if (g_ascii_strncasecmp(endereco.c_str(), "https://", 8) != 0)
            return pedido.resposta.rejeitar("o servidor de atualizações precisa de um endereço https");
        int limite_ms = TEMPO_LIMITE_ATUALIZACAO_MS;
        // The page's timeout is in milliseconds. Zero, negative or non-numeric values keep the
        // default of 15000, and larger ones are capped at one hour: 7200000 becomes 3600000, which
        // also keeps the conversion to int in range.
        if (auto t = pedido.argumentos.find("timeout"); t != pedido.argumentos.end() && t->is_number() && t->get<double>() > 0)
            limite_ms = static_cast<int>(std::min(t->get<double>(), 3600000.0));

        GError* erro = nullptr;
        GUri* uri = g_uri_parse(endereco.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &erro);
        if (!uri) {
            g_clear_error(&erro);
            return pedido.resposta.rejeitar("endereço do servidor de atualizações inválido");
        }
        // libsoup counts this timeout in whole seconds and takes 0 as no limit, so the division
        // rounds up: 15000 gives 15, 1500 gives 2 and 500 gives 1, not 0. It covers stalled input
        // and output; the timer below limits the total.
        SoupSession* sessao = soup_session_new_with_options("timeout", (limite_ms + 999) / 1000, "user-agent",
                                                             ("Corvalindo/" + app.contexto().versao).c_str(), nullptr);
        if (!opcoes.arquivo_ca.empty()) {
            GTlsDatabase* base = g_tls_file_database_new(opcoes.arquivo_ca.c_str(), &erro);
            if (!base) {
                // The message is copied because clearing the error frees it.
                std::string t = erro->message;
                g_clear_error(&erro);
                g_uri_unref(uri);
                g_object_unref(sessao);
                return pedido.resposta.rejeitar("certificados de teste ilegíveis: " + t);
            }
            soup_session_set_tls_database(sessao, base);
            g_object_unref(base);
        }
        SoupMessage* mensagem = soup_message_new_from_uri("GET", uri);
        g_uri_unref(uri);
        soup_message_headers_append(soup_message_get_request_headers(mensagem), "Accept", "application/json");
        // From here on the struct owns the answer and the references to the session and the
        // message, so the operation releases none of them itself.
        auto* v = new Verificacao{std::move(pedido.resposta), app.contexto().versao, g_cancellable_new(), 0, sessao, mensagem};
        // The whole check, connection included, ends within the limit.
        v->relogio = g_timeout_add(static_cast<guint>(limite_ms), [](gpointer d) -> gboolean {
            auto* ver = static_cast<Verificacao*>(d);
            // Returning G_SOURCE_REMOVE already drops this source, so the id is zeroed to keep the
            // destructor from removing it again. The struct is not freed here: cancelling makes
            // the pending request finish with an error, and its callback frees it.
            ver->relogio = 0;
            g_cancellable_cancel(ver->cancelar);
            return G_SOURCE_REMOVE;
        }, v);
        soup_session_send_and_read_async(sessao, mensagem, G_PRIORITY_DEFAULT, v->cancelar, ao_receber_manifesto, v);
    };
    // One handler for the three installing operations: they exist so that the page gets an
    // explanation instead of an unknown command.
    auto sem_instalacao = [](Aplicativo&, PedidoComando& pedido) {
        pedido.resposta.rejeitar(
            "No Linux as atualizações chegam pelo gerenciador de pacotes do sistema; o programa não se atualiza sozinho.");
    };
    p.operacoes["download"] = sem_instalacao;
    p.operacoes["install"] = sem_instalacao;
    p.operacoes["download_and_install"] = sem_instalacao;
    return p;
}

}  // namespace corvalindo_shell
