// The "dialog" plugin on GTK: the native file chooser and a message box.
// Both answer later, from the dialog's response; the page's call waits.
#include <sys/stat.h>

#include "shell/linux/plugins_gtk.hpp"

namespace corvalindo_shell {

using corvalindo_office_lib::Resultado;

namespace {

#ifdef CORVALINDO_GANCHO_DIALOGOS
// When set, these answer in place of the user: the dialog is built in full and handed over, but
// never shown.
RespondedorSeletor g_seletor_teste;
RespondedorMensagem g_mensagem_teste;
#endif

// GTK reads "_" in a button label as a mnemonic marker: keep it literal.
std::string rotulo_literal(const std::string& texto) {
    std::string r;
    for (char c : texto) {
        // Doubled, the mark is drawn as one underscore: "a_b" goes in as "a__b" and is shown as
        // "a_b".
        if (c == '_') r += '_';
        r += c;
    }
    return r;
}

// A glob that matches the extension in any letter case (".PDF" from a
// scanner is still a PDF). Glob characters in the extension stay literal.
std::string padrao_extensao(const std::string& ext) {
    // Means any file. Through the loop below it would become "*.[*]", which asks for a literal
    // star.
    if (ext == "*") return "*";
    std::string p = "*.";
    for (unsigned char c : ext) {
        // A set of both cases for each ASCII letter: "pdf" gives "*.[pP][dD][fF]" and "7z" gives
        // "*.7[zZ]".
        if (g_ascii_isalpha(c)) {
            p += '[';
            p += static_cast<char>(g_ascii_tolower(c));
            p += static_cast<char>(g_ascii_toupper(c));
            p += ']';
        } else if (c == '*' || c == '?' || c == '[') {
            // A set of one character matches just that character, so the glob sign loses its
            // meaning.
            p += '[';
            p += static_cast<char>(c);
            p += ']';
        } else {
            p += static_cast<char>(c);
        }
    }
    return p;
}

// One choice in the chooser's list of file types. The extensions carry no leading dot; the name
// may be empty, and abrir_seletor then builds one from them.
struct Filtro {
    std::string nome;
    std::vector<std::string> extensoes;
};

// Reads the optional "filters" argument. Missing or null gives an empty list, so the chooser shows
// files of any type; one malformed entry refuses the whole argument.
Resultado<std::vector<Filtro>> ler_filtros(const json& a) {
    std::vector<Filtro> filtros;
    auto it = a.find("filters");
    if (it == a.end() || it->is_null()) return filtros;
    const auto erro = erro_argumento_invalido("filters", "lista de {name, extensions}");
    if (!it->is_array()) return falha(erro);
    for (const auto& f : *it) {
        if (!f.is_object() || !f.contains("extensions") || !f["extensions"].is_array()) return falha(erro);
        Filtro filtro;
        if (f.contains("name") && f["name"].is_string()) filtro.nome = f["name"].get<std::string>();
        for (const auto& e : f["extensions"]) {
            if (!e.is_string()) return falha(erro);
            std::string ext = e.get<std::string>();
            // Takes off a single leading dot, so ".pdf" and "pdf" mean the same; "." becomes empty
            // and is dropped.
            if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
            if (!ext.empty()) filtro.extensoes.push_back(std::move(ext));
        }
        // A filter without patterns would match no file, so it is left out rather than offered.
        if (filtro.extensoes.empty()) continue;
        filtros.push_back(std::move(filtro));
    }
    return filtros;
}

// stat follows symbolic links, so a link to a folder counts as one. A failed stat, as for a
// missing path, answers false.
bool eh_pasta(const std::string& caminho) {
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool existe(const std::string& caminho) {
    struct stat st {};
    return ::stat(caminho.c_str(), &st) == 0;
}

// Where the chooser starts: a folder opens there; a file path opens its
// folder with the file picked (open) or its name filled in (save); a bare
// name only fills the name (save).
void aplicar_caminho_padrao(GtkFileChooser* seletor, const std::string& padrao, bool salvar) {
    if (padrao.empty()) return;
    // Relative paths are not looked up on disk, since they would be taken from the process's
    // current folder, which the page knows nothing of.
    if (caminhos::absoluto(padrao) && eh_pasta(padrao)) {
        gtk_file_chooser_set_current_folder(seletor, padrao.c_str());
        return;
    }
    std::string pasta = caminhos::pasta_de(padrao);
    std::string nome = caminhos::nome_base(padrao);
    if (caminhos::absoluto(padrao) && eh_pasta(pasta)) gtk_file_chooser_set_current_folder(seletor, pasta.c_str());
    // When saving, the file need not exist yet, so its name is filled in without a test on disk.
    if (salvar) {
        if (!nome.empty()) gtk_file_chooser_set_current_name(seletor, nome.c_str());
    } else if (caminhos::absoluto(padrao) && existe(padrao)) {
        gtk_file_chooser_select_filename(seletor, padrao.c_str());
    }
}

// What a chooser needs until it is answered. It lives on the heap because abrir_seletor returns
// before the user chooses; whoever answers also drops the dialog's reference and deletes this.
struct EsperaSeletor {
    Resposta resposta;
    bool multiplo = false;
    GtkFileChooserNative* dialogo = nullptr;
};

// Gives the page null for a cancel or an empty choice. With "multiple" the answer is a list even
// for one file; otherwise it is a single text.
void responder_seletor(EsperaSeletor& espera, const std::optional<std::vector<std::string>>& escolha) {
    if (!escolha || escolha->empty()) return espera.resposta.resolver(nullptr);
    if (espera.multiplo) return espera.resposta.resolver(json(*escolha));
    espera.resposta.resolver(escolha->front());
}

void ao_responder_seletor(GtkNativeDialog* dialogo, gint resposta, gpointer dado) {
    auto* espera = static_cast<EsperaSeletor*>(dado);
    std::optional<std::vector<std::string>> escolha;
    // Any other response, such as cancelling or closing the dialog, leaves the choice unset and
    // reaches the page as null.
    if (resposta == GTK_RESPONSE_ACCEPT) {
        escolha.emplace();
        GSList* nomes = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialogo));
        // The names are copied because the list and its strings belong to this function and are
        // freed right after.
        for (GSList* l = nomes; l; l = l->next) escolha->emplace_back(static_cast<char*>(l->data));
        g_slist_free_full(nomes, g_free);
    }
    responder_seletor(*espera, escolha);
    g_object_unref(espera->dialogo);
    delete espera;
}

// Reads and checks the arguments before creating the dialog, so a refusal has nothing to release
// and the request still holds its Resposta.
void abrir_seletor(FonteJanela& janela, PedidoComando& pedido, bool salvar) {
    const json& a = pedido.argumentos;
    auto filtros = ler_filtros(a);
    if (!filtros) return pedido.resposta.rejeitar(filtros.error());
    auto titulo = ler_texto_opcional(a, "title");
    if (!titulo) return pedido.resposta.rejeitar(titulo.error());
    auto padrao = ler_texto_opcional(a, "defaultPath");
    if (!padrao) return pedido.resposta.rejeitar(padrao.error());
    // Saving takes a single file, so "directory" and "multiple" have no effect there.
    bool pasta = !salvar && a.value("directory", false) == true;
    bool multiplo = !salvar && a.value("multiple", false) == true;

    GtkFileChooserAction acao = salvar ? GTK_FILE_CHOOSER_ACTION_SAVE
                                       : (pasta ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN);
    std::string texto_titulo = titulo->value_or(salvar ? "Salvar como" : (pasta ? "Escolher pasta" : "Abrir"));
    const char* aceitar = salvar ? "_Salvar" : (pasta ? "_Selecionar" : "_Abrir");
    // The native chooser is not a widget owned by GTK: this reference is ours, and each way out
    // must drop it with g_object_unref.
    GtkFileChooserNative* dialogo =
        gtk_file_chooser_native_new(texto_titulo.c_str(), janela ? janela() : nullptr, acao, aceitar, "_Cancelar");
    GtkFileChooser* seletor = GTK_FILE_CHOOSER(dialogo);
    // Keeps the choice to files with a local path, since the page is answered with file names and
    // not URIs.
    gtk_file_chooser_set_local_only(seletor, TRUE);
    gtk_file_chooser_set_select_multiple(seletor, multiplo);
    if (salvar) gtk_file_chooser_set_do_overwrite_confirmation(seletor, TRUE);
    for (const auto& f : *filtros) {
        GtkFileFilter* filtro = gtk_file_filter_new();
        std::string nome = f.nome;
        // An unnamed filter shows its extensions: "pdf" and "png" give "*.pdf, *.png".
        if (nome.empty()) {
            for (const auto& e : f.extensoes) nome += (nome.empty() ? "*." : ", *.") + e;
        }
        gtk_file_filter_set_name(filtro, nome.c_str());
        for (const auto& e : f.extensoes) gtk_file_filter_add_pattern(filtro, padrao_extensao(e).c_str());
        gtk_file_chooser_add_filter(seletor, filtro);  // takes the floating reference
    }
    aplicar_caminho_padrao(seletor, padrao->value_or(""), salvar);

    // Takes over the Resposta; from here on the request must be answered through espera and not
    // through pedido.
    auto* espera = new EsperaSeletor{std::move(pedido.resposta), multiplo, dialogo};
#ifdef CORVALINDO_GANCHO_DIALOGOS
    if (g_seletor_teste) {
        responder_seletor(*espera, g_seletor_teste(seletor));
        g_object_unref(dialogo);
        delete espera;
        return;
    }
#endif
    g_signal_connect(dialogo, "response", G_CALLBACK(ao_responder_seletor), espera);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialogo), TRUE);
    // Returns without waiting; ao_responder_seletor finishes the call when the user answers.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialogo));
}

// Holds the answer and the labels until the box is closed. A label's position in botoes is also
// its button's response number.
struct EsperaMensagem {
    Resposta resposta;
    std::vector<std::string> botoes;
};

// With {"Sim", "Não"}, response 1 answers "Não". GTK's own responses, such as closing the window,
// are negative and answer null.
void responder_mensagem(EsperaMensagem& espera, int resposta) {
    if (resposta >= 0 && static_cast<std::size_t>(resposta) < espera.botoes.size())
        return espera.resposta.resolver(espera.botoes[static_cast<std::size_t>(resposta)]);
    espera.resposta.resolver(nullptr);
}

void mostrar_mensagem(FonteJanela& janela, Aplicativo& app, PedidoComando& pedido) {
    const json& a = pedido.argumentos;
    auto texto = ler_texto(a, "message");
    if (!texto) return pedido.resposta.rejeitar(texto.error());
    auto titulo = ler_texto_opcional(a, "title");
    if (!titulo) return pedido.resposta.rejeitar(titulo.error());
    auto tipo = ler_texto_opcional(a, "kind");
    if (!tipo) return pedido.resposta.rejeitar(tipo.error());
    std::vector<std::string> botoes;
    // Missing or null "buttons" means a single OK; an empty list is refused, as the box would have
    // nothing to press.
    if (auto b = a.find("buttons"); b != a.end() && !b->is_null()) {
        if (!b->is_array() || b->empty()) return pedido.resposta.rejeitar(erro_argumento_invalido("buttons", "lista de textos"));
        for (const auto& r : *b) {
            if (!r.is_string()) return pedido.resposta.rejeitar(erro_argumento_invalido("buttons", "lista de textos"));
            botoes.push_back(r.get<std::string>());
        }
    } else {
        botoes = {"OK"};
    }
    GtkMessageType gtipo = GTK_MESSAGE_INFO;
    std::string k = tipo->value_or("info");
    if (k == "warning") gtipo = GTK_MESSAGE_WARNING;
    else if (k == "error") gtipo = GTK_MESSAGE_ERROR;
    else if (k != "info") return pedido.resposta.rejeitar(erro_argumento_invalido("kind", "info, warning ou error"));

    GtkWindow* pai = janela ? janela() : nullptr;
    // The message goes in as plain text: no markup from the page.
    GtkWidget* caixa = gtk_message_dialog_new(pai, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                              gtipo, GTK_BUTTONS_NONE, "%s", texto->c_str());
    // Untitled boxes carry the program's name, as its other windows do.
    gtk_window_set_title(GTK_WINDOW(caixa), titulo->value_or(app.contexto().produto.nome_produto).c_str());
    // The position serves as the response number, which responder_mensagem uses to find the label
    // again. The labels must therefore be moved into espera only after this loop, in the same
    // order.
    for (std::size_t i = 0; i < botoes.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(caixa), rotulo_literal(botoes[i]).c_str(), static_cast<int>(i));
    // Enter presses the first button of the list.
    gtk_dialog_set_default_response(GTK_DIALOG(caixa), 0);

    auto* espera = new EsperaMensagem{std::move(pedido.resposta), std::move(botoes)};
#ifdef CORVALINDO_GANCHO_DIALOGOS
    if (g_mensagem_teste) {
        responder_mensagem(*espera, g_mensagem_teste(GTK_MESSAGE_DIALOG(caixa)));
        gtk_widget_destroy(caixa);
        delete espera;
        return;
    }
#endif
    g_signal_connect(caixa, "response", G_CALLBACK(+[](GtkDialog* d, gint resposta, gpointer dado) {
                         auto* e = static_cast<EsperaMensagem*>(dado);
                         // Answers before the delete, as the labels and the Resposta live in
                         // espera.
                         responder_mensagem(*e, resposta);
                         delete e;
                         // A message box stays on screen after its response until it is destroyed.
                         gtk_widget_destroy(GTK_WIDGET(d));
                     }),
                     espera);
    gtk_widget_show_all(caixa);
}

}  // namespace

// The save chooser for callers inside the program: it answers through a function instead of a page
// request. The function gets the path, or nothing on a cancel, and is called once, after this
// function has returned unless a test hook answers.
void pedir_destino_salvar(GtkWindow* pai, const std::string& nome_sugerido,
                          std::function<void(std::optional<std::string>)> responder) {
    GtkFileChooserNative* dialogo =
        gtk_file_chooser_native_new("Salvar como", pai, GTK_FILE_CHOOSER_ACTION_SAVE, "_Salvar", "_Cancelar");
    GtkFileChooser* seletor = GTK_FILE_CHOOSER(dialogo);
    gtk_file_chooser_set_local_only(seletor, TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(seletor, TRUE);
    if (!nome_sugerido.empty()) gtk_file_chooser_set_current_name(seletor, nome_sugerido.c_str());
    auto primeiro = [](const std::optional<std::vector<std::string>>& escolha) -> std::optional<std::string> {
        if (!escolha || escolha->empty()) return std::nullopt;
        return escolha->front();
    };
#ifdef CORVALINDO_GANCHO_DIALOGOS
    if (g_seletor_teste) {
        auto escolha = g_seletor_teste(seletor);
        g_object_unref(dialogo);
        responder(primeiro(escolha));
        return;
    }
#endif
    struct Espera {
        std::function<void(std::optional<std::string>)> responder;
        GtkFileChooserNative* dialogo;
    };
    auto* espera = new Espera{std::move(responder), dialogo};
    g_signal_connect(dialogo, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint resposta, gpointer dado) {
                         auto* e = static_cast<Espera*>(dado);
                         std::optional<std::string> caminho;
                         if (resposta == GTK_RESPONSE_ACCEPT) {
                             // May be null when the choice has no local path; the caller then sees
                             // a cancel.
                             if (gchar* nome = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
                                 caminho = nome;
                                 g_free(nome);
                             }
                         }
                         // Moved out first, so that the dialog and this state are already released
                         // when the caller's code runs, and that code can open another dialog.
                         auto responder = std::move(e->responder);
                         g_object_unref(e->dialogo);
                         delete e;
                         responder(std::move(caminho));
                     }),
                     espera);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialogo), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialogo));
}

#ifdef CORVALINDO_GANCHO_DIALOGOS
// Passing empty functions brings the real dialogs back.
void definir_respondedores_teste(RespondedorSeletor seletor, RespondedorMensagem mensagem) {
    g_seletor_teste = std::move(seletor);
    g_mensagem_teste = std::move(mensagem);
}
#endif

// Builds the plugin's three operations. Each keeps its own copy of janela, and the window is
// fetched from it when a dialog opens; "open" and "save" share abrir_seletor and differ in its
// last argument.
Plugin plugin_dialogo(FonteJanela janela) {
    Plugin p{"dialog", {}, {}};
    p.operacoes["open"] = [janela](Aplicativo&, PedidoComando& pedido) mutable { abrir_seletor(janela, pedido, false); };
    p.operacoes["save"] = [janela](Aplicativo&, PedidoComando& pedido) mutable { abrir_seletor(janela, pedido, true); };
    p.operacoes["message"] = [janela](Aplicativo& app, PedidoComando& pedido) mutable {
        mostrar_mensagem(janela, app, pedido);
    };
    return p;
}

}  // namespace corvalindo_shell
