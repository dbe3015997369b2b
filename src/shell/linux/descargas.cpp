// Downloads started by the page, answered with the GTK save dialog.
#include "shell/linux/descargas.hpp"

#include <memory>
#include <optional>

#include "shell/seguranca.hpp"

namespace corvalindo_shell {

namespace {

// substr shortens the count to what is there, so a text shorter than the prefix compares unequal
// instead of throwing.
bool comeca_com(std::string_view texto, std::string_view prefixo) {
    return texto.substr(0, prefixo.size()) == prefixo;
}

struct Ligacao {
    FonteJanela janela;
};

// Answers TRUE on each path, which stops other handlers of the signal. For a permitted download
// the destination is set later, from the dialog's callback.
gboolean ao_decidir_destino(WebKitDownload* descarga, gchar* sugerido, gpointer dado) {
    auto* ligacao = static_cast<Ligacao*>(dado);
    WebKitURIRequest* pedido = webkit_download_get_request(descarga);
    const char* uri = pedido ? webkit_uri_request_get_uri(pedido) : nullptr;
    if (!descarga_permitida(uri ? uri : "")) {
        webkit_download_cancel(descarga);
        return TRUE;
    }
    // The download waits, held, until the dialog is answered.
    g_object_ref(descarga);
    // The window is asked for at each download, not when the signal was connected, so the dialog
    // gets the parent of that moment.
    GtkWindow* pai = ligacao->janela ? ligacao->janela() : nullptr;
    pedir_destino_salvar(pai, nome_sugerido_descarga(sugerido ? sugerido : ""),
                         [descarga](std::optional<std::string> caminho) {
                             if (!caminho) {
                                 webkit_download_cancel(descarga);
                             } else if (gchar* destino = g_filename_to_uri(caminho->c_str(), nullptr, nullptr)) {
                                 // The dialog has asked before replacing a file.
                                 webkit_download_set_allow_overwrite(descarga, TRUE);
                                 webkit_download_set_destination(descarga, destino);
                                 g_free(destino);
                             } else {
                                 // The path could not be turned into a URI, so the download ends
                                 // as if cancelled.
                                 webkit_download_cancel(descarga);
                             }
                             // Gives back the reference taken before the dialog, on the cancel
                             // paths too; the callback must therefore run exactly once.
                             g_object_unref(descarga);
                         });
    return TRUE;
}

void ao_iniciar_descarga(WebKitWebContext*, WebKitDownload* descarga, gpointer dado) {
    g_signal_connect(descarga, "decide-destination", G_CALLBACK(ao_decidir_destino), dado);
}

}  // namespace

bool descarga_permitida(std::string_view uri) {
    if (eh_origem_app(uri)) return true;
    if (comeca_com(uri, "blob:")) return eh_origem_app(uri.substr(5));
    return comeca_com(uri, "data:");
}

// The order matters: control characters go before the test for "..", so a name such as "..\n" also
// ends as "download". Bytes from 0x80 up are kept, which leaves UTF-8 accents whole.
std::string nome_sugerido_descarga(std::string_view sugerido) {
    if (auto barra = sugerido.find_last_of("/\\"); barra != std::string_view::npos) sugerido.remove_prefix(barra + 1);
    std::string nome;
    for (unsigned char c : sugerido)
        if (c >= 0x20 && c != 0x7f) nome += static_cast<char>(c);
    if (nome.empty() || nome == "." || nome == "..") return "download";
    return nome;
}

void ligar_descargas(WebKitWebContext* contexto, FonteJanela janela) {
    // One binding for the context's life (the program's).
    auto* ligacao = new Ligacao{std::move(janela)};
    // The per-download handlers borrow this same pointer without owning it; the signal's closure
    // deletes it when the connection goes away.
    g_signal_connect_data(contexto, "download-started", G_CALLBACK(ao_iniciar_descarga), ligacao,
                          +[](gpointer dado, GClosure*) { delete static_cast<Ligacao*>(dado); }, GConnectFlags{});
}

}  // namespace corvalindo_shell
