// The consent dialog: a GTK warning dialog with "Permitir" and "Negar", shown
// on the main thread while the connection thread waits for the answer.
#include <gtk/gtk.h>

#include <condition_variable>
#include <mutex>

#include "ponte/ponte.hpp"

namespace ponte {

namespace {

enum Resposta { PERMITIR = 1, NEGAR = 2 };

struct PedidoConsentimento {
    std::string texto;
    std::optional<bool> resposta;
    bool pronto = false;
    std::mutex mutex;
    std::condition_variable aviso;

    void responder(std::optional<bool> valor) {
        // Notified under the lock: once released, the waiting thread may
        // return and take the request with it.
        std::lock_guard trava(mutex);
        resposta = valor;
        pronto = true;
        aviso.notify_one();
    }
};

void ao_responder(GtkDialog* dialogo, gint resposta, gpointer dados) {
    gtk_widget_destroy(GTK_WIDGET(dialogo));
    static_cast<PedidoConsentimento*>(dados)->responder(resposta == PERMITIR);
}

// Runs on the main thread. The dialog has no owner and is not modal, so the
// program's window stays usable while it waits.
gboolean mostrar_dialogo(gpointer dados) {
    auto* pedido = static_cast<PedidoConsentimento*>(dados);
    if (!gdk_display_get_default()) {
        pedido->responder(std::nullopt);
        return G_SOURCE_REMOVE;
    }
    GtkWidget* dialogo = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE,
                                                "%s", pedido->texto.c_str());
    gtk_window_set_title(GTK_WINDOW(dialogo), std::string(TITULO_CONSENTIMENTO).c_str());
    gtk_widget_set_name(dialogo, "consentimento-ponte");
    // GTK 3 message dialogs no longer draw the icon of their kind by
    // themselves; this one must show that it asks for something delicate.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialogo),
                                 gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_DIALOG));
    G_GNUC_END_IGNORE_DEPRECATIONS
    // Setting the image makes the kind "other"; it stays a warning.
    g_object_set(dialogo, "message-type", GTK_MESSAGE_WARNING, nullptr);
    gtk_dialog_add_buttons(GTK_DIALOG(dialogo), "Permitir", PERMITIR, "Negar", NEGAR, nullptr);
    // The dialog comes up over whatever the user is typing in: a stray Enter
    // or space must refuse, never allow.
    gtk_dialog_set_default_response(GTK_DIALOG(dialogo), NEGAR);
    gtk_window_set_keep_above(GTK_WINDOW(dialogo), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialogo), GTK_WIN_POS_CENTER);
    g_signal_connect(dialogo, "response", G_CALLBACK(ao_responder), pedido);
    gtk_widget_show_all(dialogo);
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialogo), NEGAR));
    gtk_window_present(GTK_WINDOW(dialogo));
    return G_SOURCE_REMOVE;
}

class ConsentimentoGtk final : public Consentimento {
public:
    std::optional<bool> pedir_consentimento(const std::string& texto) override {
        PedidoConsentimento pedido;
        pedido.texto = texto;
        // Always through the main loop (never g_main_context_invoke, which
        // would run the dialog here when the loop is not running yet).
        if (g_main_context_is_owner(g_main_context_default())) {
            mostrar_dialogo(&pedido);
            std::unique_lock trava(pedido.mutex);
            while (!pedido.pronto) {
                trava.unlock();
                g_main_context_iteration(nullptr, TRUE);
                trava.lock();
            }
            return pedido.resposta;
        }
        g_idle_add(mostrar_dialogo, &pedido);
        std::unique_lock trava(pedido.mutex);
        pedido.aviso.wait(trava, [&] { return pedido.pronto; });
        return pedido.resposta;
    }
};

}  // namespace

std::shared_ptr<Consentimento> consentimento_gtk() { return std::make_shared<ConsentimentoGtk>(); }

}  // namespace ponte
