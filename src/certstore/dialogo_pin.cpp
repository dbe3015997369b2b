#include "certstore/dialogo_pin.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <string>

namespace certstore {

namespace {

// One prompt: filled in by the main thread, read by the waiting thread.
struct PedidoDialogo {
    GtkWindow* janela = nullptr;
    std::string nome_token;
    std::optional<Segredo> resposta;
    bool pronto = false;
    std::mutex mutex;
    std::condition_variable aviso;
};

// The program is ending (SIGTERM, SIGINT, or its window went away): the
// prompt ends as a cancel, so the waiting request fails as a cancelled PIN
// and the main loop is free to finish.
gboolean cancelar_por_sinal(gpointer dialogo) {
    gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
}

void cancelar_por_janela(GtkDialog* dialogo) { gtk_dialog_response(dialogo, GTK_RESPONSE_CANCEL); }

// The program's own windows (not dialogs, not popups) going away cancels the
// prompt; the connections end with the dialog.
void ligar_janelas_do_programa(GtkWidget* dialogo) {
    GList* janelas = gtk_window_list_toplevels();
    for (GList* j = janelas; j; j = j->next) {
        GtkWidget* w = GTK_WIDGET(j->data);
        if (w == dialogo || GTK_IS_DIALOG(w) || !gtk_widget_get_visible(w) ||
            gtk_window_get_window_type(GTK_WINDOW(w)) != GTK_WINDOW_TOPLEVEL)
            continue;
        g_signal_connect_object(w, "destroy", G_CALLBACK(cancelar_por_janela), dialogo, G_CONNECT_SWAPPED);
    }
    g_list_free(janelas);
}

// Runs on the main thread.
gboolean mostrar_dialogo(gpointer dados) {
    auto* pedido = static_cast<PedidoDialogo*>(dados);
    GtkWidget* dialogo = gtk_dialog_new_with_buttons("PIN do certificado", pedido->janela,
                                                     static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL |
                                                                                 GTK_DIALOG_DESTROY_WITH_PARENT),
                                                     "_Cancelar", GTK_RESPONSE_CANCEL, "_Assinar", GTK_RESPONSE_OK,
                                                     nullptr);
    gtk_widget_set_name(dialogo, "dialogo-pin");
    gtk_window_set_keep_above(GTK_WINDOW(dialogo), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialogo), FALSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialogo), GTK_RESPONSE_OK);

    GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialogo));
    gtk_container_set_border_width(GTK_CONTAINER(area), 12);
    gtk_box_set_spacing(GTK_BOX(area), 8);
    const std::string texto = "Digite o PIN do token \u201C" + pedido->nome_token + "\u201D para assinar.";
    GtkWidget* rotulo = gtk_label_new(texto.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(rotulo), TRUE);
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    GtkWidget* campo = gtk_entry_new();
    gtk_widget_set_name(campo, "pin");
    gtk_entry_set_visibility(GTK_ENTRY(campo), FALSE);
    gtk_entry_set_input_purpose(GTK_ENTRY(campo), GTK_INPUT_PURPOSE_PIN);
    gtk_entry_set_activates_default(GTK_ENTRY(campo), TRUE);
    gtk_container_add(GTK_CONTAINER(area), rotulo);
    gtk_container_add(GTK_CONTAINER(area), campo);
    gtk_widget_show_all(dialogo);
    gtk_widget_grab_focus(campo);

    ligar_janelas_do_programa(dialogo);
    const guint termino = g_unix_signal_add(SIGTERM, cancelar_por_sinal, dialogo);
    const guint interrupcao = g_unix_signal_add(SIGINT, cancelar_por_sinal, dialogo);
    const gint resposta = gtk_dialog_run(GTK_DIALOG(dialogo));
    g_source_remove(termino);
    g_source_remove(interrupcao);
    std::optional<Segredo> pin;
    if (resposta == GTK_RESPONSE_OK) pin.emplace(gtk_entry_get_text(GTK_ENTRY(campo)));
    // The entry's buffer wipes its text when it is emptied and freed.
    gtk_entry_set_text(GTK_ENTRY(campo), "");
    gtk_widget_destroy(dialogo);

    // Notified under the lock: once it is released the waiting thread may
    // return and take the request with it.
    std::lock_guard trava(pedido->mutex);
    pedido->resposta = std::move(pin);
    pedido->pronto = true;
    pedido->aviso.notify_one();
    return G_SOURCE_REMOVE;
}

}  // namespace

std::optional<Segredo> DialogoPinGtk::pedir_pin(std::string_view nome_token) {
    PedidoDialogo pedido;
    pedido.janela = m_janela;
    pedido.nome_token = nome_token;
    if (g_main_context_is_owner(g_main_context_default())) {
        // Already on the main thread, inside its loop.
        mostrar_dialogo(&pedido);
    } else {
        // Always through the loop, never g_main_context_invoke: when the
        // main loop is not running at that instant, invoke would acquire the
        // context and show the dialog on this thread.
        g_idle_add(mostrar_dialogo, &pedido);
    }
    std::unique_lock trava(pedido.mutex);
    pedido.aviso.wait(trava, [&] { return pedido.pronto; });
    return std::move(pedido.resposta);
}

}  // namespace certstore
