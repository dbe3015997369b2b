// The consent dialog on a real display: asked from a connection thread,
// shown on the main thread, answered by its buttons or by closing it.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <future>
#include <thread>

#include "ponte/ponte.hpp"

namespace ponte {
namespace {

using namespace std::chrono_literals;

// The test's thread stands in for the program's main thread: it owns GTK and must keep running the
// main loop, while the question is asked from a second thread that blocks until answered. Both
// waiting helpers therefore alternate between handling events and checking a deadline or the
// future.
class DialogoConsentimento : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a display the test is skipped, not failed.
        if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "sem display";
    }

    // Runs the main loop until the dialog shows up (or 10 s pass).
    GtkWidget* esperar_dialogo() {
        const auto prazo = Relogio::now() + 10s;
        while (Relogio::now() < prazo) {
            // FALSE makes the call return when no event is pending, so the deadline is still
            // checked.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            GList* janelas = gtk_window_list_toplevels();
            GtkWidget* achado = nullptr;
            for (GList* l = janelas; l; l = l->next) {
                auto* w = GTK_WIDGET(l->data);
                // The visibility test keeps a hidden dialog with the same name from being taken
                // for the new one.
                if (g_strcmp0(gtk_widget_get_name(w), "consentimento-ponte") == 0 && gtk_widget_get_visible(w))
                    achado = w;
            }
            // Only the list belongs to the caller; the windows in it do not.
            g_list_free(janelas);
            if (achado) return achado;
            std::this_thread::sleep_for(10ms);
        }
        return nullptr;
    }

    // Runs the main loop until the asking thread has its answer. A dialog
    // still open after 5 s fails the test and is answered, so nothing hangs.
    std::optional<bool> resposta(std::future<std::optional<bool>>& futuro, GtkWidget* dialogo) {
        const auto prazo = Relogio::now() + 5s;
        // The short wait also paces the loop, so it does not spin while the dialog is open.
        while (futuro.wait_for(10ms) != std::future_status::ready) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            if (dialogo && Relogio::now() > prazo) {
                ADD_FAILURE() << "o diálogo não respondeu";
                gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_NONE);
                // Cleared so that the failure is reported once and a dialog that may be gone is
                // not answered again.
                dialogo = nullptr;
            }
        }
        return futuro.get();
    }

    // The button with this label, anywhere inside the dialog.
    static GtkWidget* botao(GtkWidget* raiz, const char* rotulo) {
        // g_strcmp0 accepts the null label of a button that has none. A button with another label
        // is itself a container, so the search goes on inside it.
        if (GTK_IS_BUTTON(raiz) && g_strcmp0(gtk_button_get_label(GTK_BUTTON(raiz)), rotulo) == 0) return raiz;
        if (!GTK_IS_CONTAINER(raiz)) return nullptr;
        GList* filhos = gtk_container_get_children(GTK_CONTAINER(raiz));
        GtkWidget* achado = nullptr;
        for (GList* l = filhos; l && !achado; l = l->next) achado = botao(GTK_WIDGET(l->data), rotulo);
        g_list_free(filhos);
        return achado;
    }

    // The dialog as the user sees it, into test-results/.
    static void guardar_imagem(GtkWidget* dialogo, const char* nome) {
        // Twenty rounds of 10 ms give the window at least 200 ms to be painted before it is
        // captured.
        for (int i = 0; i < 20; ++i) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            std::this_thread::sleep_for(10ms);
        }
        GdkWindow* janela = gtk_widget_get_window(dialogo);
        GdkPixbuf* imagem = gdk_pixbuf_get_from_window(janela, 0, 0, gdk_window_get_width(janela),
                                                       gdk_window_get_height(janela));
        // A failed assertion here leaves only this helper; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(imagem);
        g_mkdir_with_parents(PONTE_RESULTADOS, 0755);
        const std::string caminho = std::string(PONTE_RESULTADOS) + "/" + nome;
        EXPECT_TRUE(gdk_pixbuf_save(imagem, caminho.c_str(), "png", nullptr, nullptr));
        g_object_unref(imagem);
    }

    std::shared_ptr<Consentimento> consentimento = consentimento_gtk();
};

TEST_F(DialogoConsentimento, PermitirNegarEFechar) {
    const std::string texto = "O site https://a.example quer usar o certificado digital de:\n\nFULANO\n\nPermitir?";
    enum class Acao { permitir, negar, fechar, tecla };
    // Closing the window and pressing the default button must both count as a refusal.
    const std::pair<Acao, bool> casos[] = {
        {Acao::permitir, true}, {Acao::negar, false}, {Acao::fechar, false}, {Acao::tecla, false}};
    for (const auto& [acao, esperado] : casos) {
        // The async policy is required: a deferred call would not start before get(), and no
        // dialog would ever appear.
        auto futuro = std::async(std::launch::async, [&] { return consentimento->pedir_consentimento(texto); });
        GtkWidget* dialogo = esperar_dialogo();
        ASSERT_TRUE(dialogo);

        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialogo)), "Corvalindo \u2014 permitir o uso do certificado digital");
        EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialogo)), nullptr);
        EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialogo)));
        gchar* mensagem = nullptr;
        GtkMessageType tipo{};
        // g_object_get hands out a copy of the text, freed below.
        g_object_get(dialogo, "text", &mensagem, "message-type", &tipo, nullptr);
        EXPECT_STREQ(mensagem, texto.c_str());
        EXPECT_EQ(tipo, GTK_MESSAGE_WARNING);
        g_free(mensagem);
        // The warning icon is drawn, from the icon theme.
        GtkWidget* imagem = nullptr;
        // This read adds a reference to the image, dropped once the icon checks are done. The icon
        // name still belongs to the image, so it must be used before that.
        g_object_get(dialogo, "image", &imagem, nullptr);
        ASSERT_TRUE(imagem && GTK_IS_IMAGE(imagem));
        EXPECT_TRUE(gtk_widget_get_mapped(imagem));
        const gchar* icone = nullptr;
        gtk_image_get_icon_name(GTK_IMAGE(imagem), &icone, nullptr);
        EXPECT_STREQ(icone, "dialog-warning");
        EXPECT_TRUE(gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icone));
        g_object_unref(imagem);
        // One picture is enough, as the dialog is the same in the four cases.
        if (acao == Acao::permitir) guardar_imagem(dialogo, "consentimento-ponte.png");
        GtkWidget* permitir = botao(dialogo, "Permitir");
        GtkWidget* negar = botao(dialogo, "Negar");
        ASSERT_TRUE(permitir && negar);
        // Keyboard focus and the default answer are on "Negar".
        EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialogo)), negar);

        switch (acao) {
            case Acao::permitir: gtk_button_clicked(GTK_BUTTON(permitir)); break;
            case Acao::negar: gtk_button_clicked(GTK_BUTTON(negar)); break;
            // gtk_window_close only queues the request; it takes effect when `resposta` runs the
            // main loop.
            case Acao::fechar: gtk_window_close(GTK_WINDOW(dialogo)); break;
            case Acao::tecla: gtk_window_activate_default(GTK_WINDOW(dialogo)); break;
        }
        // Compared as an optional, so a dialog that ends with no answer fails even where false is
        // expected.
        EXPECT_EQ(resposta(futuro, dialogo), std::optional(esperado));
    }
}

}  // namespace
}  // namespace ponte
