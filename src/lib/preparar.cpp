// The setup hook and the second-start callback: what the command line (and,
// in the PDF program, every later start) hands over goes into the three
// managed states for the page to take.
#include <gtk/gtk.h>

#include "lib/aplicativo.hpp"
#include "lib/despachar.hpp"
#include "lib/estados.hpp"
#include "ponte/ponte.hpp"
#include "sistema/linha_comando.hpp"
#include "sistema/pendentes.hpp"

namespace corvalindo_office_lib {

namespace cs = corvalindo_shell;
namespace cst = corvalindo_sistema;

namespace {

// Window "main", which the shell has created when the setup hook runs: the
// top-level window with its title. Null without a display (tests).
GtkWindow* janela_principal(const cs::BuildContext& contexto) {
    if (contexto.janelas.empty() || !gdk_display_get_default()) return nullptr;
    const std::string& titulo = contexto.janelas.front().titulo;
    GtkWindow* achada = nullptr;
    GList* janelas = gtk_window_list_toplevels();
    for (GList* l = janelas; l && !achada; l = l->next) {
        GtkWindow* w = GTK_WINDOW(l->data);
        const char* t = gtk_window_get_title(w);
        if (gtk_window_get_window_type(w) == GTK_WINDOW_TOPLEVEL && t && titulo == t) achada = w;
    }
    g_list_free(janelas);
    return achada;
}

}  // namespace

void preparar_aplicativo(cs::Aplicativo& app) {
    const std::string& identificador = app.contexto().produto.identificador;
    // PIN prompts of the certificate commands stay above window "main".
    instalar_certificados(app, certificados_da_loja(janela_principal(app.contexto())));
    if (identificador == cst::IDENTIFICADOR_PDF) ponte::iniciar_ponte(app, ponte::fonte_certstore());

    auto linha = cst::ler_linha_comando(argumentos_processo(), identificador);
    auto* arquivo = app.estado<PendingFile>();
    auto* fila = app.estado<FilaDeArquivos>();
    auto* acao = app.estado<PendingAcao>();
    if (arquivo && fila && acao) cst::guardar_primeira_partida(linha, *arquivo, *fila, *acao);
}

void tratar_segunda_instancia(cs::Aplicativo& app, std::vector<std::string> argumentos, std::string pasta) {
    // Relative paths are made absolute against the second process's folder:
    // this process started elsewhere and would open another file.
    auto linha = cst::ler_segunda_instancia(argumentos, pasta);
    auto* fila = app.estado<FilaDeArquivos>();
    auto* acao = app.estado<PendingAcao>();
    if (fila && acao) cst::guardar_segunda_partida(linha, *fila, *acao);
    app.mostrar_janela_principal();
    app.emitir("arquivos-pendentes", nullptr);
}

}  // namespace corvalindo_office_lib
