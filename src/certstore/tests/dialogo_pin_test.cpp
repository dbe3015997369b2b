// The GTK PIN dialog, asked from a worker thread while the main thread runs
// the GTK loop, answered by driving its widgets. Needs a display (Xvfb).
#include "certstore/dialogo_pin.hpp"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace certstore {
namespace {

// Searches depth first and tests the root itself before its children. The result is a borrowed
// pointer owned by the widget tree, or nullptr when no widget bears the name.
GtkWidget* achar_por_nome(GtkWidget* raiz, const char* nome) {
    if (g_strcmp0(gtk_widget_get_name(raiz), nome) == 0) return raiz;
    if (!GTK_IS_CONTAINER(raiz)) return nullptr;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(raiz));
    GtkWidget* achado = nullptr;
    for (GList* f = filhos; f && !achado; f = f->next) achado = achar_por_nome(GTK_WIDGET(f->data), nome);
    // gtk_container_get_children hands over the list but not the widgets, so only the list nodes
    // are freed.
    g_list_free(filhos);
    return achado;
}

// Matches a substring of a label's text, so the caller need not know the whole sentence around it.
bool tem_rotulo_com(GtkWidget* raiz, const std::string& trecho) {
    if (GTK_IS_LABEL(raiz) && std::string(gtk_label_get_text(GTK_LABEL(raiz))).find(trecho) != std::string::npos)
        return true;
    if (!GTK_IS_CONTAINER(raiz)) return false;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(raiz));
    bool achou = false;
    for (GList* f = filhos; f && !achou; f = f->next) achou = tem_rotulo_com(GTK_WIDGET(f->data), trecho);
    g_list_free(filhos);
    return achou;
}

// GTK's toplevel list can also hold hidden windows; the visibility check keeps one of those from
// passing for an open prompt.
GtkWidget* dialogo_aberto() {
    GList* janelas = gtk_window_list_toplevels();
    GtkWidget* achado = nullptr;
    for (GList* j = janelas; j && !achado; j = j->next) {
        GtkWidget* w = GTK_WIDGET(j->data);
        if (gtk_widget_get_visible(w) && g_strcmp0(gtk_widget_get_name(w), "dialogo-pin") == 0) achado = w;
    }
    g_list_free(janelas);
    return achado;
}

// Shared by pedir_respondendo and the timeout callback. It must be constructed on the thread that
// will run the GTK loop, because `principal` records the constructing thread.
struct Cenario {
    std::function<void(GtkWidget* dialogo, GtkWidget* campo)> responder;
    std::thread::id principal = std::this_thread::get_id();
    bool respondido = false;
    bool rotulo_certo = false;
    bool na_thread_principal = false;  // the dialog's loop runs on the main thread
};

// Polled every 20 ms: it keeps its timeout source alive until the dialog is visible, answers once,
// then removes the source by its return value.
gboolean tentar_responder(gpointer dados) {
    auto* cenario = static_cast<Cenario*>(dados);
    GtkWidget* dialogo = dialogo_aberto();
    if (!dialogo) return G_SOURCE_CONTINUE;
    // The label and thread are recorded before answering, since the answer may close the dialog
    // and leave nothing to inspect.
    cenario->rotulo_certo = tem_rotulo_com(dialogo, "\u201CToken Teste\u201D");
    cenario->na_thread_principal = std::this_thread::get_id() == cenario->principal;
    cenario->responder(dialogo, achar_por_nome(dialogo, "pin"));
    cenario->respondido = true;
    return G_SOURCE_REMOVE;
}

gboolean sair(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

// Asks for a PIN on a worker thread while this (main) thread runs the loop
// and `cenario` answers the dialog.
std::optional<Segredo> pedir_respondendo(Cenario& cenario, bool laco_atrasado = false) {
    DialogoPinGtk dialogo;
    std::optional<Segredo> resposta;
    std::thread trabalhador([&] {
        resposta = dialogo.pedir_pin("Token Teste");
        // g_idle_add may be called from any thread and the main loop runs `sair`, so gtk_main_quit
        // is called on the main thread, and only after `resposta` has been written. Queued before
        // gtk_main starts, it simply waits for the loop.
        g_idle_add(sair, nullptr);
    });
    // The dialog must wait for the main thread's loop, not run on the
    // worker's thread meanwhile.
    if (laco_atrasado) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const guint espera = g_timeout_add(20, tentar_responder, &cenario);
    const guint limite = g_timeout_add_seconds(20, sair, nullptr);
    gtk_main();
    // Joining makes the worker's write to `resposta` visible here before it is returned.
    trabalhador.join();
    g_source_remove(limite);
    // Once answered, tentar_responder has already removed its own source, and removing that id
    // again would be an error.
    if (!cenario.respondido) g_source_remove(espera);
    return resposta;
}

TEST(DialogoPinGtk, RespondeAThreadQueEspera) {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "sem display";
    struct Caso {
        const char* nome;
        std::function<void(GtkWidget*, GtkWidget*)> responder;
        // Nothing means the prompt must end as cancelled.
        std::optional<std::string> pin;
        bool laco_atrasado = false;  // the request comes before the main loop runs
    };
    const auto assinar = [](GtkWidget* d, GtkWidget* campo) {
        gtk_entry_set_text(GTK_ENTRY(campo), "1234");
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    };
    const Caso casos[] = {
        {"Assinar", assinar, "1234"},
        {"pedido antes do laço principal", assinar, "1234", true},
        {"Enter no campo", [](GtkWidget*, GtkWidget* campo) {
             // The inner space shows that the typed text comes back unchanged: "98 76", not
             // "9876".
             gtk_entry_set_text(GTK_ENTRY(campo), "98 76");
             // Activating the entry emits the same signal as pressing Enter in it.
             gtk_widget_activate(campo);
         }, "98 76"},
        {"Cancelar", [](GtkWidget* d, GtkWidget* campo) {
             // A PIN is typed before cancelling to prove that the text left in the field is not
             // returned.
             gtk_entry_set_text(GTK_ENTRY(campo), "1234");
             gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
         }, std::nullopt},
        {"fechar a janela", [](GtkWidget* d, GtkWidget*) { gtk_window_close(GTK_WINDOW(d)); }, std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Cenario cenario;
        cenario.responder = c.responder;
        const std::optional<Segredo> resposta = pedir_respondendo(cenario, c.laco_atrasado);
        ASSERT_TRUE(cenario.respondido);
        EXPECT_TRUE(cenario.rotulo_certo);
        EXPECT_TRUE(cenario.na_thread_principal);
        // Stops the case on a mismatch, so `*c.pin` below is read only when it holds a value.
        ASSERT_EQ(resposta.has_value(), c.pin.has_value());
        if (resposta) {
            EXPECT_EQ(resposta->texto(), *c.pin);
        }
        while (gtk_events_pending()) gtk_main_iteration();
        EXPECT_EQ(dialogo_aberto(), nullptr) << "the dialog is gone after it answered";
    }
}

// The program ending while the prompt waits: SIGTERM, SIGINT, or its main
// window destroyed. The prompt ends as a cancel and the main loop can quit.
TEST(DialogoPinGtk, FimDoProgramaCancelaOPedido) {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "sem display";
    // Static, so that the captureless lambdas can name it and the weak pointer has a fixed address
    // to clear.
    static GtkWidget* janela = nullptr;
    const std::function<void(GtkWidget*, GtkWidget*)> casos[] = {
        [](GtkWidget*, GtkWidget*) { std::raise(SIGTERM); },
        [](GtkWidget*, GtkWidget*) { std::raise(SIGINT); },
        [](GtkWidget*, GtkWidget*) { gtk_widget_destroy(janela); },
    };
    for (const auto& responder : casos) {
        janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        // GTK sets `janela` to null when the window is destroyed, so the cleanup at the end of the
        // loop skips a window the case already destroyed.
        g_object_add_weak_pointer(G_OBJECT(janela), reinterpret_cast<gpointer*>(&janela));
        gtk_widget_show(janela);
        Cenario cenario;
        cenario.responder = responder;
        const std::optional<Segredo> resposta = pedir_respondendo(cenario);
        // Getting here after the signal cases also shows that SIGTERM and SIGINT did not take
        // their default action, which would end the test process.
        ASSERT_TRUE(cenario.respondido);
        EXPECT_FALSE(resposta.has_value());
        while (gtk_events_pending()) gtk_main_iteration();
        EXPECT_EQ(dialogo_aberto(), nullptr);
        if (janela) gtk_widget_destroy(janela);
    }
}

}  // namespace
}  // namespace certstore
